#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmar::platform {

// Memory for a downloaded package of up to hundreds of MiB. It grows without copying what it
// holds, and fills its pages in bulk rather than one fault at a time, so storing a package costs
// about what receiving it does. Running out of memory throws std::bad_alloc.
class PackageBuffer {
 public:
  PackageBuffer() = default;
  PackageBuffer(PackageBuffer&& other) noexcept;
  PackageBuffer& operator=(PackageBuffer&& other) noexcept;
  PackageBuffer(const PackageBuffer&) = delete;
  PackageBuffer& operator=(const PackageBuffer&) = delete;
  ~PackageBuffer();

  void reserve(std::size_t capacity);
  void append(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace quillmar::platform

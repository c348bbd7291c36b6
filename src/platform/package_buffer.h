#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmar::platform {

// Memory for a downloaded package of up to hundreds of MiB. It grows with the data it is given,
// without copying what it holds, and fills its pages in bulk rather than one fault at a time, so
// storing a package costs about what receiving it does. Running out of memory ends the process
// through the out-of-memory report.
class PackageBuffer {
 public:
  PackageBuffer() = default;
  PackageBuffer(PackageBuffer&& other) noexcept;
  PackageBuffer& operator=(PackageBuffer&& other) noexcept;
  PackageBuffer(const PackageBuffer&) = delete;
  PackageBuffer& operator=(const PackageBuffer&) = delete;
  ~PackageBuffer();

  // The size the sender announced. It takes no memory: it only keeps growth from passing it
  // while the data stays within it, so a package that arrives as announced gets no more room
  // than its size.
  void announce(std::uint64_t total) { announced_ = total; }
  void append(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

 private:
  // The backend's part, with the destructor: room for `capacity` bytes, keeping what is held.
  void grow(std::size_t capacity);

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::uint64_t announced_ = 0;
};

// The capacity a buffer of `capacity` grows to when it must hold `needed` bytes: at least
// double, at least the first unit, but no more than an announced total that `needed` is within.
std::size_t package_buffer_growth(std::size_t capacity, std::size_t needed,
                                  std::uint64_t announced);

}  // namespace quillmar::platform

/*
 * Moving, appending and the growth rule are shared by every backend; grow and the destructor come
 * from each backend.
 */
#include "platform/package_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quillmar::platform {
namespace {

constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;

}  // namespace

// Moving and appending are the same everywhere; only how memory is taken, grown and given back
// is the backend's.
PackageBuffer::PackageBuffer(PackageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      announced_(std::exchange(other.announced_, 0)) {}

PackageBuffer& PackageBuffer::operator=(PackageBuffer&& other) noexcept {
  if (this != &other) {
    // old takes over this buffer's memory and frees it through its destructor when the block ends.
    PackageBuffer old{std::move(*this)};
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    announced_ = std::exchange(other.announced_, 0);
  }
  return *this;
}

void PackageBuffer::append(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  // size_ never passes capacity_, so the subtraction cannot wrap; grow keeps the bytes already
  // held.
  if (bytes.size() > capacity_ - size_) {
    grow(package_buffer_growth(capacity_, size_ + bytes.size(), announced_));
  }
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

std::size_t package_buffer_growth(std::size_t capacity, std::size_t needed,
                                  std::uint64_t announced) {
  // Empty buffer needing 100 bytes, nothing announced: max(100, 0, 1 MiB) gives 1 MiB. With 300
  // KiB announced, the next line cuts that to 300 KiB.
  std::size_t next = std::max({needed, capacity * 2, kFirstCapacity});
  if (announced >= needed && announced < next) next = static_cast<std::size_t>(announced);
  return next;
}

}  // namespace quillmar::platform

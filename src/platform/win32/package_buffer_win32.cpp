// The package buffer in reserved address space: growing commits more of the reservation in
// place, so what the buffer holds is never copied until a package outgrows the reservation.
#include <algorithm>
#include <cstring>

#include "platform/out_of_memory.h"
#include "platform/package_buffer.h"
#include "platform/win32/windows_api.h"

namespace quillmar::platform {
namespace {

// Address space only; nothing of it is memory until committed.
constexpr std::size_t kReservation = std::size_t{16} << 30;
constexpr std::size_t kCommitUnit = std::size_t{64} << 10;

std::size_t round_up(std::size_t n, std::size_t unit) {
  return (n + unit - 1) / unit * unit;
}

// A reservation is made this large for the capacity it first holds; while the capacity stays
// within it, the same call on the current capacity gives its size back.
std::size_t reservation_for(std::size_t capacity) {
  return std::max(kReservation, capacity);
}

}  // namespace

PackageBuffer::~PackageBuffer() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
}

void PackageBuffer::grow(std::size_t capacity) {
  capacity = round_up(capacity, kCommitUnit);
  if (data_ != nullptr && capacity <= reservation_for(capacity_)) {
    if (VirtualAlloc(data_ + capacity_, capacity - capacity_, MEM_COMMIT, PAGE_READWRITE) ==
        nullptr) {
      report_out_of_memory(capacity);
    }
    capacity_ = capacity;
    return;
  }
  // A new reservation, large enough that growing on in it needs no further copy.
  void* base = VirtualAlloc(nullptr, reservation_for(capacity), MEM_RESERVE, PAGE_NOACCESS);
  if (base == nullptr || VirtualAlloc(base, capacity, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    if (base != nullptr) VirtualFree(base, 0, MEM_RELEASE);
    report_out_of_memory(capacity);
  }
  auto* grown = static_cast<std::uint8_t*>(base);
  if (data_ != nullptr) {
    std::memcpy(grown, data_, size_);
    VirtualFree(data_, 0, MEM_RELEASE);
  }
  data_ = grown;
  capacity_ = capacity;
}

}  // namespace quillmar::platform

#include "platform/package_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/out_of_memory.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace quillmar::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t round_up(std::size_t n, std::size_t unit) {
  return (n + unit - 1) / unit * unit;
}

// Huge pages and one populate call per growth replace a page fault per 4 KiB; both are hints,
// so a kernel without them only loses the speed.
void prepare(std::uint8_t* start, std::size_t length) {
  ::madvise(start, length, MADV_HUGEPAGE);
  ::madvise(start, length, MADV_POPULATE_WRITE);
}

}  // namespace

PackageBuffer::~PackageBuffer() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

void PackageBuffer::grow(std::size_t capacity) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  capacity = round_up(capacity, capacity >= kHugePage ? kHugePage : page);
  void* grown = data_ == nullptr ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) report_out_of_memory(capacity);
  data_ = static_cast<std::uint8_t*>(grown);
  prepare(data_ + capacity_, capacity - capacity_);
  capacity_ = capacity;
}

}  // namespace quillmar::platform

// Exhausted memory ends the process at once through the one reporter: the failing size is
// reported without allocating, nothing is cleaned up, and the exit is the fail-fast end rather
// than the start-up failure code.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "app/fatal_exit.h"
#include "platform/out_of_memory.h"

namespace {

using quillmar::platform::report_out_of_memory;

void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (void* memory = std::malloc(size)) return memory;
  report_out_of_memory(size);
}

// Over-aligned blocks come from malloc too (not every C runtime has aligned_alloc): the block
// is over-allocated and the start of the malloc block is kept just below the aligned address.
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  auto align = static_cast<std::size_t>(alignment);
  std::size_t extra = align + sizeof(void*);
  if (size > SIZE_MAX - extra) report_out_of_memory(size);
  void* block = std::malloc(size + extra);
  if (block == nullptr) report_out_of_memory(size);
  auto start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
  auto aligned = (start + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
  reinterpret_cast<void**>(aligned)[-1] = block;
  return reinterpret_cast<void*>(aligned);
}

void free_aligned(void* memory) noexcept {
  if (memory != nullptr) std::free(static_cast<void**>(memory)[-1]);
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return allocate_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocate_aligned(size, a);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  free_aligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  free_aligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  free_aligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  free_aligned(p);
}

namespace quillmar::app {

// Referenced from the process entry so the linker keeps the replacements above.
void install_out_of_memory_handler() {}

}  // namespace quillmar::app

#include "platform/package_buffer.h"

#include <algorithm>

namespace quillmar::platform {
namespace {

constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;

}  // namespace

std::size_t package_buffer_growth(std::size_t capacity, std::size_t needed,
                                  std::uint64_t announced) {
  std::size_t next = std::max({needed, capacity * 2, kFirstCapacity});
  if (announced >= needed && announced < next) next = static_cast<std::size_t>(announced);
  return next;
}

}  // namespace quillmar::platform

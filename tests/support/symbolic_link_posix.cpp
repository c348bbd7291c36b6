#include <system_error>

#include "support/symbolic_link.h"

namespace quillmar::testing {

bool make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code error;
  if (std::filesystem::is_directory(target, error)) {
    std::filesystem::create_directory_symlink(target, link);
  } else {
    std::filesystem::create_symlink(target, link);
  }
  return true;
}

bool running_under_wine() {
  return false;
}

}  // namespace quillmar::testing

#pragma once

#include <filesystem>

namespace quillmar::testing {

// Makes `link` a symbolic link to `target` (a folder link when `target` is a folder), as the
// system's own call makes one. False where the system makes none (Wine 8 answers success and
// makes nothing), so that a test checks links only where there are links.
bool make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link);

// The test program runs under Wine, where a few calls are known to behave unlike Windows.
bool running_under_wine();

}  // namespace quillmar::testing

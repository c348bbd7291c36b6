#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace quillmar::testing {

// Runs a Windows command line to its end; its exit code, or nullopt when it could not start or
// did not end within `limit` (it is then ended).
std::optional<unsigned long> run_to_end(const std::wstring& command_line,
                                        std::chrono::seconds limit = std::chrono::seconds{120});

// A path of the build machine as this program sees it: Wine maps the host's root to Z:.
std::filesystem::path host_path(const char* path);

// Waits until `path` exists, up to `limit`.
bool wait_for_file(const std::filesystem::path& path,
                   std::chrono::seconds limit = std::chrono::seconds{60});

}  // namespace quillmar::testing

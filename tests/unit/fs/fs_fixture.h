#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "plugins/fs/fs_facility.h"
#include "support/read_file.h"
#include "support/write_file.h"

namespace quillmar::plugins::fs::testing {

using quillmar::testing::read_file;
using quillmar::testing::write_file;

// The fs global scope as the access table holds it: 116 {"path": ...} entries, duplicates kept.
ScopeEntries global_fs_scope();

// An environment read from a map instead of the process.
platform::EnvironmentReader environment_of(std::map<std::string, std::string> values);

// Temporary folders for one test: a folder the home folder holds ("home"), the temp folder, the
// program's folder ("opt/bin") and a folder outside every base folder ("outside"); removed at the
// end. Where the platform takes the home and temp folders from the environment (Linux), they are
// made here and "home" is the home folder itself. Where it asks the system (Windows), "home" is a
// new folder in the user's real home folder, and the rest lies outside it, on the same drive.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& home() const { return home_; }
  // What $HOME names: home() on Linux, its parent on Windows.
  const std::filesystem::path& home_folder() const { return home_folder_; }
  // What $TEMP names.
  const std::filesystem::path& temp() const { return temp_; }
  std::filesystem::path program_folder() const { return root_ / "opt/bin"; }
  std::filesystem::path outside() const { return root_ / "outside"; }
  platform::KnownFolders folders() const;

  // `path` reached from home() with ".." names ("../outside/x" on Linux).
  std::string climbing_to(const std::filesystem::path& path) const;
  // A scope pattern for `relative` below home(), written from "$HOME".
  std::string home_pattern(std::string_view relative) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path home_folder_;
  std::filesystem::path home_;
  std::filesystem::path temp_;
  std::filesystem::path own_home_;  // made here, in the real home folder; empty on Linux
};

// A file of the system's own, outside every base folder, as a path and as a "file:" URL.
struct SystemFile {
  std::string path;
  std::string url;
};
SystemFile system_file();

// The "file:" URL of an absolute path.
std::string file_url(const std::filesystem::path& path);

// Makes `top` and a chain of `depth` folders named "d" below it, with a one-byte file "f" in every
// `file_every`-th, and with `branches` a folder "e" holding such a file beside every "d"; returns
// how many files. Made through folder handles: through paths, each level would cost its whole
// depth again.
std::uint64_t make_folder_chain(const std::filesystem::path& top, int depth, int file_every,
                                bool branches = false);

// The system's own text for a failure (platform::file_error).
std::string system_text(platform::FileErrorCode code);

// A facility over the global scope, confined to a TempHome.
class FsFixture : public ::testing::Test {
 protected:
  FsFixture();

  Result<FsAnswer> call(std::string_view command, nlohmann::json args);
  // The answer of a call that must succeed.
  nlohmann::json json_of(std::string_view command, nlohmann::json args);
  Bytes bytes_of(std::string_view command, nlohmann::json args);
  std::string error_of(std::string_view command, nlohmann::json args);

  std::string home_path(std::string_view relative) const {
    return (home.home() / relative).string();
  }

  TempHome home;
  FsFacility facility;
};

std::string text_of(const Bytes& bytes);

}  // namespace quillmar::plugins::fs::testing

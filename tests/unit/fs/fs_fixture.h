#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/known_folders.h"
#include "plugins/fs/fs_facility.h"

namespace quillmar::plugins::fs::testing {

// The fs global scope as the access table holds it: 116 {"path": ...} entries, duplicates kept.
ScopeEntries global_fs_scope();

// An environment read from a map instead of the process.
platform::EnvironmentReader environment_of(std::map<std::string, std::string> values);

// A temporary folder holding a home folder ("home"), a temp folder ("tmp"), the program's folder
// ("opt/bin") and a folder outside every base folder ("outside"); removed at the end.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path outside() const { return root_ / "outside"; }
  platform::KnownFolders folders() const;

  static void write(const std::filesystem::path& path, std::string_view contents);
  static std::string contents(const std::filesystem::path& path);

 private:
  std::filesystem::path root_;
};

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

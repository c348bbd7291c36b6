/*
 * Builds the scaffolding the fs tests run on: a throwaway folder tree whose known folders are
 * resolved from a made-up environment, an FsFacility granted the global scope over that tree, and
 * helpers that call commands and unwrap their answers. TempHome must exist before the facility,
 * because the facility's KnownFolders come from home.folders(). Every command goes through call(),
 * which wraps the JSON arguments in an FsRequest. make_folder_chain builds deep trees through
 * directory handles, so each new level costs one step.
 */
#include "unit/fs/fs_fixture.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/read_file.h"
#include "support/temp_dir.h"

namespace quillmar::plugins::fs::testing {

namespace stdfs = std::filesystem;

// Duplicates come from two passes. The first pass adds each of the 5 app folders bare and with
// each suffix: 5 × 2 × 2 = 20. The second adds each of the 24 single folders the same way: 24 × 2
// × 2 = 96. The app folders reappear in the second pass, for a total of 116 entries.
ScopeEntries global_fs_scope() {
  const std::vector<std::string> app = {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE",
                                        "$APPLOG"};
  const std::vector<std::string> single = {
      "$APPCACHE", "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPLOG",   "$AUDIO",
      "$CACHE",    "$CONFIG",    "$DATA",    "$DESKTOP",      "$DOCUMENT", "$DOWNLOAD",
      "$EXE",      "$FONT",      "$HOME",    "$LOCALDATA",    "$LOG",      "$PICTURE",
      "$PUBLIC",   "$RESOURCE",  "$RUNTIME", "$TEMP",         "$TEMPLATE", "$VIDEO"};
  ScopeEntries scope;
  auto add = [&](const std::string& path) { scope.allow.push_back({{"path", path}}); };
  for (const auto& suffix : {"/*", "/**"}) {
    for (const auto& folder : app) {
      add(folder);
      add(folder + suffix);
    }
  }
  for (const auto& folder : single) {
    for (const auto& suffix : {"/*", "/**"}) {
      add(folder);
      add(folder + suffix);
    }
  }
  return scope;
}

// Any name missing from the map reads as unset. The map is moved into the lambda, so the reader
// owns its values.
platform::EnvironmentReader environment_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

namespace {

// Only HOME and TMPDIR are set, both under root, so a platform that reads them places the home and
// temp folders inside root. The identifier and program path are fixed.
platform::KnownFolders folders_in(const stdfs::path& root) {
  return platform::KnownFolders(
      {"com.quillmar.app", "quillmar", root / "opt/bin/quillmar"},
      environment_of({{"HOME", (root / "home").string()}, {"TMPDIR", (root / "tmp").string()}}));
}

stdfs::path resolved(const platform::KnownFolders& folders, platform::KnownFolder folder) {
  auto path = folders.resolve(folder);
  if (!path) throw std::runtime_error(path.error().message());
  return *path;
}

}  // namespace

TempHome::TempHome() {
  stdfs::path temp = stdfs::temp_directory_path();
  // Resolving home against a probe root shows whether the platform takes it from HOME. If it does,
  // the result is exactly temp/probe/home.
  stdfs::path real_home = resolved(folders_in(temp / "probe"), platform::KnownFolder::home);
  // Where the home folder is the system's (Windows), the temp folder lies inside it: the root
  // then goes to the drive's root, outside every base folder.
  const bool own_folders = real_home == temp / "probe/home";
  root_ =
      quillmar::testing::make_unique_folder(own_folders ? temp : temp.root_path(), "quillmar-fs-");
  // Creates the four folders; "opt/bin" matches the program path that folders_in passes.
  for (const char* folder : {"home", "tmp", "opt/bin", "outside"}) {
    stdfs::create_directories(root_ / folder);
  }
  home_folder_ = resolved(folders(), platform::KnownFolder::home);
  temp_ = resolved(folders(), platform::KnownFolder::temp);
  home_ = home_folder_;
  // When home is the system's own, tests get a fresh folder inside it rather than the home folder
  // itself. The destructor then removes only what was made here.
  if (!own_folders) {
    own_home_ = quillmar::testing::make_unique_folder(home_folder_, "quillmar-fs-");
    home_ = own_home_;
  }
}

// Errors are swallowed so the destructor does not throw. own_home_ is removed only when it was
// made.
TempHome::~TempHome() {
  std::error_code ignored;
  stdfs::remove_all(root_, ignored);
  if (!own_home_.empty()) stdfs::remove_all(own_home_, ignored);
}

platform::KnownFolders TempHome::folders() const {
  return folders_in(root_);
}

// lexically_relative yields ".." steps when the path lies outside home_. Joining that back onto
// home_ keeps the climb in the string instead of resolving it.
std::string TempHome::climbing_to(const stdfs::path& path) const {
  return (home_ / path.lexically_relative(home_)).string();
}

// When home_ equals home_folder_, the relative part is "."; "./a/b" normalizes to "a/b", giving
// "$HOME/a/b". Otherwise the made folder's name comes first.
std::string TempHome::home_pattern(std::string_view relative) const {
  stdfs::path below = home_.lexically_relative(home_folder_) / relative;
  return "$HOME/" + below.lexically_normal().generic_string();
}

SystemFile system_file() {
  if (platform::native_path_rules().backslash_separates) {
    return {"C:\\windows\\win.ini", "file:///C:/windows/win.ini"};
  }
  return {"/etc/passwd", "file:///etc/passwd"};
}

std::string file_url(const stdfs::path& path) {
  std::string generic = path.generic_string();
  return generic.starts_with('/') ? "file://" + generic : "file:///" + generic;
}

namespace {

// Creates the child and opens it as a handle, so the next level is made relative to that handle
// instead of through a full path.
platform::Directory made_folder(const platform::Directory& parent, const char* name) {
  if (!parent.make_directory(name, 0777)) throw std::runtime_error("no folder made");
  auto inner = parent.open_directory(name);
  if (!inner) throw std::runtime_error(inner.error().text);
  return std::move(*inner);
}

// create_new makes the open fail rather than overwrite an existing "f".
void make_byte_file(const platform::Directory& folder) {
  const std::uint8_t byte = 'x';
  auto file = folder.open_file("f", {.write = true, .creation = platform::Creation::create_new});
  if (!file || !file->write_all({&byte, 1})) throw std::runtime_error("no file made");
}

}  // namespace

// Each level first adds the branch "e" when asked, then moves the handle down into the new "d". A
// file goes only into levels divisible by file_every. For example, depth 500 with file_every 100
// puts files at levels 100, 200, …, 500: five files.
std::uint64_t make_folder_chain(const stdfs::path& top, int depth, int file_every, bool branches) {
  stdfs::create_directory(top);
  auto folder = platform::Directory::open(top.string());
  if (!folder) throw std::runtime_error(folder.error().text);
  std::uint64_t files = 0;
  for (int level = 1; level <= depth; ++level) {
    if (branches) {
      make_byte_file(made_folder(*folder, "e"));
      ++files;
    }
    folder = made_folder(*folder, "d");
    if (level % file_every != 0) continue;
    make_byte_file(*folder);
    ++files;
  }
  return files;
}

std::string system_text(platform::FileErrorCode code) {
  return platform::file_error(code).text;
}

// The scope is supplied as a function returning the global scope. home is declared before
// facility, so home.folders() is ready here.
FsFixture::FsFixture() : facility(FsSettings{}, home.folders(), [] { return global_fs_scope(); }) {}

Result<FsAnswer> FsFixture::call(std::string_view command, nlohmann::json args) {
  FsRequest request;
  request.args = std::move(args);
  return facility.invoke(command, request);
}

// Failures are recorded with ADD_FAILURE instead of aborting, so the test keeps going; null is
// then returned in place of an answer.
nlohmann::json FsFixture::json_of(std::string_view command, nlohmann::json args) {
  auto answer = call(command, std::move(args));
  if (!answer) {
    ADD_FAILURE() << command << ": " << answer.error().debug();
    return nullptr;
  }
  if (!std::holds_alternative<nlohmann::json>(*answer)) {
    ADD_FAILURE() << command << " answered bytes";
    return nullptr;
  }
  return std::get<nlohmann::json>(*answer);
}

Bytes FsFixture::bytes_of(std::string_view command, nlohmann::json args) {
  auto answer = call(command, std::move(args));
  if (!answer) {
    ADD_FAILURE() << command << ": " << answer.error().debug();
    return {};
  }
  if (!std::holds_alternative<Bytes>(*answer)) {
    ADD_FAILURE() << command << " answered JSON";
    return {};
  }
  return std::get<Bytes>(*answer);
}

// A success counts as a test failure here. On the expected failure, the error message is returned
// for comparison.
std::string FsFixture::error_of(std::string_view command, nlohmann::json args) {
  auto answer = call(command, std::move(args));
  if (answer) {
    ADD_FAILURE() << command << " succeeded";
    return {};
  }
  return answer.error().message();
}

std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace quillmar::plugins::fs::testing

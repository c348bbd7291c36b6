/*
 * Registers the "path" plugin, whose commands work on path text through std::filesystem on the
 * main thread. Each command reads its arguments from the invocation's JSON, either a single "path"
 * text or a "paths" list. Results go through normal_text, so every answer has the same lexical
 * form, and each command returns a JSON text, a boolean or a path error. Only resolve and
 * resolve_directory look outside the arguments: resolve reads the current directory, and
 * resolve_directory reads the platform's known folders.
 */
#include <filesystem>

#include "context/application_context.h"
#include "framework/builtin/builtin_groups.h"
#include "framework/command_table.h"
#include "framework/invalid_args.h"
#include "platform/known_folders.h"

namespace quillmar::framework {
namespace {

namespace fs = std::filesystem;

// Any error from text_argument is passed on unchanged.
Result<fs::path> path_argument(const Invocation& call) {
  auto text = text_argument(call, "path");
  if (!text) return std::unexpected(text.error());
  return fs::path{*text};
}

// A missing key, a non-array value or any non-text element all get the same "a list of texts"
// error. An empty array is accepted and gives an empty list.
Result<std::vector<std::string>> paths_argument(const Invocation& call) {
  const auto& args = call.args();
  auto found = args.find("paths");
  if (found == args.end() || !found->is_array()) {
    return invalid_args({"paths", call.command, "a list of texts"});
  }
  std::vector<std::string> paths;
  for (const auto& item : *found) {
    if (!item.is_string()) {
      return invalid_args({"paths", call.command, "a list of texts"});
    }
    paths.push_back(item.get<std::string>());
  }
  return paths;
}

// lexically_normal folds "." and ".." without touching the disk. For example, "a/./b/../c/"
// becomes "a/c/", and the trailing separator is then dropped to give "a/c". The size check keeps a
// lone root "/" as it is, and an empty result such as from "" becomes ".".
std::string normal_text(const fs::path& path) {
  auto normal = path.lexically_normal().string();
  if (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return normal.empty() ? "." : normal;
}

Result<nlohmann::json> join(const Invocation& call) {
  auto paths = paths_argument(call);
  if (!paths) return std::unexpected(paths.error());
  fs::path joined;
  // operator/= replaces what has been built so far when a part is absolute, so ["a", "/b", "c"]
  // gives "/b/c". An empty list gives ".".
  for (const auto& part : *paths) joined /= part;
  return normal_text(joined);
}

Result<nlohmann::json> resolve(const Invocation& call) {
  auto paths = paths_argument(call);
  if (!paths) return std::unexpected(paths.error());
  std::error_code error;
  // Parts are added after the current working directory, so relative parts land under it and an
  // absolute part starts over from itself.
  fs::path resolved = fs::current_path(error);
  for (const auto& part : *paths) resolved /= part;
  return normal_text(resolved);
}

Result<nlohmann::json> normalize(const Invocation& call) {
  auto path = path_argument(call);
  if (!path) return std::unexpected(path.error());
  return normal_text(*path);
}

Result<nlohmann::json> basename(const Invocation& call) {
  auto path = path_argument(call);
  if (!path) return std::unexpected(path.error());
  // The name is taken after normalizing, so "dir/file.txt/" gives "file.txt" instead of the empty
  // filename that a trailing separator would give. ".", ".." and a bare root have no name and
  // fail.
  auto name = fs::path{normal_text(*path)}.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return fail(ErrorKind::path, "the path has no base name");
  }
  const auto& args = call.args();
  if (auto ext = args.find("ext"); ext != args.end() && ext->is_string()) {
    auto suffix = ext->get<std::string>();
    // The suffix is cut only when the name is strictly longer than it: "a.txt" with ext ".txt"
    // gives "a", but ".txt" with ext ".txt" stays ".txt". An "ext" that is not text is ignored.
    if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix)) {
      name.resize(name.size() - suffix.size());
    }
  }
  return name;
}

Result<nlohmann::json> dirname(const Invocation& call) {
  auto path = path_argument(call);
  if (!path) return std::unexpected(path.error());
  // parent_path of a bare name such as "a" is empty, so it fails. "/a" gives "/", and "a/b/"
  // normalizes to "a/b" and gives "a".
  auto parent = fs::path{normal_text(*path)}.parent_path();
  if (parent.empty()) return fail(ErrorKind::path, "the path has no parent folder");
  return parent.string();
}

Result<nlohmann::json> extname(const Invocation& call) {
  auto path = path_argument(call);
  if (!path) return std::unexpected(path.error());
  auto extension = fs::path{normal_text(*path)}.extension().string();
  // extension() includes the dot. "file." has the extension "." of size 1 and fails, as does
  // ".bashrc", whose extension is empty. Otherwise the dot is removed, so "x.tar.gz" gives "gz".
  if (extension.size() <= 1) return fail(ErrorKind::path, "the path has no extension");
  return extension.substr(1);
}

Result<nlohmann::json> is_absolute(const Invocation& call) {
  auto path = path_argument(call);
  if (!path) return std::unexpected(path.error());
  // Checks the raw argument, not its normalized form, using the host platform's rules for absolute
  // paths.
  return path->is_absolute();
}

std::optional<std::int64_t> integer_member(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return std::nullopt;
  auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

Result<nlohmann::json> resolve_directory(const Invocation& call) {
  const auto& args = call.args();
  auto directory = integer_member(args, "directory");
  // The integer is mapped by platform::folder_from_base_directory. An absent or unmapped value
  // answers invalid args naming "directory".
  auto folder = directory ? platform::folder_from_base_directory(*directory) : std::nullopt;
  if (!folder) return invalid_args({"directory", "resolve_directory"});
  const auto& context = call.handle.context();
  // A new KnownFolders is built on every call from the app's config identifier, its package name
  // and the process environment.
  platform::KnownFolders folders(
      {context.config.identifier, std::string{context.package.package_name}, {}},
      platform::process_environment());
  auto base = folders.resolve(*folder);
  if (!base) return std::unexpected(base.error());
  fs::path resolved = *base;
  auto path = text_argument(call, "path");
  // A missing, non-text or empty "path" leaves the base folder as the answer.
  if (path && !path->empty()) resolved /= *path;
  return normal_text(resolved);
}

}  // namespace

// Every entry runs on the main thread, so each handler finishes inside the call that dispatches
// it.
Plugin path_group() {
  return framework_plugin(PluginBuilder("path").command_handler(command_table({
      {"join", RunsOn::main_thread, join},
      {"resolve", RunsOn::main_thread, resolve},
      {"normalize", RunsOn::main_thread, normalize},
      {"basename", RunsOn::main_thread, basename},
      {"dirname", RunsOn::main_thread, dirname},
      {"extname", RunsOn::main_thread, extname},
      {"is_absolute", RunsOn::main_thread, is_absolute},
      {"resolve_directory", RunsOn::main_thread, resolve_directory},
  })));
}

}  // namespace quillmar::framework

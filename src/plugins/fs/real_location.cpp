/*
 * Finds where a path really is by climbing from the path to the nearest ancestor that opens as a
 * folder, then joining that handle's reported location with the names climbed past. The climb
 * stops at a root.
 */
#include "plugins/fs/real_location.h"

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "plugins/fs/path_resolution.h"

namespace quillmar::plugins::fs {

namespace stdfs = std::filesystem;

std::optional<stdfs::path> real_location(const stdfs::path& path) {
  stdfs::path rest;
  for (stdfs::path ancestor = path;; ancestor = ancestor.parent_path()) {
    if (auto opened = platform::Directory::open(platform::utf8_from_path(ancestor))) {
      auto real = opened->real_path();
      if (!real) return std::nullopt;
      stdfs::path found = platform::path_from_utf8(*real);
      return rest.empty() ? found : found / rest;
    }
    // Above a network share is no folder of it.
    if (is_root(ancestor)) return std::nullopt;
    // Names are prepended, so they keep their order: for /a/b/c where only /a opens, rest goes
    // "c", then "b/c", and the answer is real(/a)/b/c.
    rest = rest.empty() ? ancestor.filename() : ancestor.filename() / rest;
  }
}

}  // namespace quillmar::plugins::fs

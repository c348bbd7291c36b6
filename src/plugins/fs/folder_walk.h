#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace quillmar::plugins::fs {

// What a walk does with what it meets.
struct FolderVisitor {
  // An entry that is not a folder (a file, a link, anything else), in the folder holding it.
  std::function<platform::FileResult<void>(const platform::Directory& folder,
                                           const platform::DirectoryEntry& entry)>
      entry;
  // A folder below the root whose entries have all been visited, by its name in `folder`.
  std::function<platform::FileResult<void>(const platform::Directory& folder,
                                           const std::string& name)>
      leave;
};

// Visits everything below `root`, depth first, in the order the system lists each folder: an
// entry as it comes, a folder's own entries before the folder is left. Links are visited as
// entries, never followed. The first failure ends the walk and is returned.
//
// A page can build a tree far deeper than a thread's stack or the process's descriptors allow,
// so the walk keeps its own stack in memory and holds a bounded number of folders open. A folder
// that was let go is opened again by its name below the nearest folder still held, never by a
// path, so the walk stays in the tree it was given.
platform::FileResult<void> walk_folder(const platform::Directory& root, const FolderVisitor& visit);

}  // namespace quillmar::plugins::fs

#include "plugins/fs/folder_walk.h"

#include <bit>
#include <cstddef>
#include <vector>

namespace quillmar::plugins::fs {
namespace {

using platform::Directory;
using platform::DirectoryEntry;
using platform::FileResult;

// The first levels below the root stay open while the walk is below them: a usual tree is
// walked without opening anything twice.
constexpr std::size_t kShallowLevels = 32;

// Whether the walk holds `level` open while it is at `top`. Deeper than the shallow levels, it
// holds the levels whose number (counted from there) is the top's number with some of its
// lowest one bits cleared: at most one per bit, so 64 more at the very most. Going down drops
// only what the new top no longer needs; going up from a top with n trailing zero bits opens
// 2^n - 1 levels again, from the nearest level held, about (depth / 2) * log2(depth) over a
// whole chain.
bool held_at(std::size_t level, std::size_t top) {
  if (level <= kShallowLevels) return true;
  std::size_t below = level - kShallowLevels;
  std::size_t at = top - kShallowLevels;
  if (below > at) return false;
  int low = std::countr_zero(below);
  return (below >> low) == (at >> low);
}

// One folder on the way down: its entries, read once, and how far the walk is through them.
struct Level {
  std::string name;  // in the folder above; empty for the root
  Directory folder;  // empty while let go, and for the root, which the caller holds
  std::vector<DirectoryEntry> entries;
  std::size_t next = 0;
};

// The folders from the root down to the one being walked.
class FolderStack {
 public:
  explicit FolderStack(const Directory& root) : root_(root) {}

  std::size_t depth() const { return levels_.size(); }
  Level& top() { return levels_.back(); }

  // Enters `folder`, reading its entries; `folder` is empty for the root.
  FileResult<void> push(std::string name, Directory folder) {
    auto entries = (levels_.empty() ? root_ : folder).entries();
    if (!entries) return std::unexpected(entries.error());
    levels_.push_back({std::move(name), std::move(folder), std::move(*entries)});
    std::size_t top = levels_.size() - 1;
    if (top == 0) return {};
    std::erase_if(held_, [&](std::size_t level) {
      if (held_at(level, top)) return false;
      levels_[level].folder = Directory();
      return true;
    });
    held_.push_back(top);
    return {};
  }

  // Leaves the folder being walked; returns its name.
  std::string pop() {
    if (!held_.empty() && held_.back() == levels_.size() - 1) held_.pop_back();
    std::string name = std::move(levels_.back().name);
    levels_.pop_back();
    return name;
  }

  // The folder being walked, opened again if it was let go: by name below the deepest level
  // held, level by level, as on the way down.
  FileResult<const Directory*> current() {
    std::size_t top = levels_.size() - 1;
    if (top > 0 && !levels_[top].folder) {
      // A level passed on the way is let go when the way is done: where removal waits for a
      // folder's last handle, one left open would keep the folder above from being removed.
      Directory passed;
      for (std::size_t at = held_.empty() ? 1 : held_.back() + 1; at <= top; ++at) {
        const Directory& above = at == 1 || levels_[at - 1].folder ? folder_of(at - 1) : passed;
        auto opened = above.open_directory(levels_[at].name);
        if (!opened) return std::unexpected(opened.error());
        if (held_at(at, top)) {
          levels_[at].folder = std::move(*opened);
          held_.push_back(at);
        } else {
          passed = std::move(*opened);
        }
      }
    }
    return &folder_of(top);
  }

 private:
  const Directory& folder_of(std::size_t level) const {
    return level == 0 ? root_ : levels_[level].folder;
  }

  const Directory& root_;
  std::vector<Level> levels_;
  std::vector<std::size_t> held_;  // levels whose folder is open, shallowest first
};

}  // namespace

FileResult<void> walk_folder(const Directory& root, const FolderVisitor& visit) {
  FolderStack stack(root);
  if (auto entered = stack.push({}, Directory()); !entered) return entered;
  while (stack.depth() > 0) {
    Level& level = stack.top();
    if (level.next == level.entries.size()) {
      std::string name = stack.pop();
      if (stack.depth() == 0) break;
      auto folder = stack.current();
      if (!folder) return std::unexpected(folder.error());
      if (auto left = visit.leave(**folder, name); !left) return left;
      continue;
    }
    DirectoryEntry entry = std::move(level.entries[level.next++]);
    auto folder = stack.current();
    if (!folder) return std::unexpected(folder.error());
    if (entry.kind != platform::EntryKind::directory) {
      if (auto visited = visit.entry(**folder, entry); !visited) return visited;
      continue;
    }
    auto inner = (*folder)->open_directory(entry.name);
    if (!inner) return std::unexpected(inner.error());
    if (auto entered = stack.push(std::move(entry.name), std::move(*inner)); !entered) {
      return entered;
    }
  }
  return {};
}

}  // namespace quillmar::plugins::fs

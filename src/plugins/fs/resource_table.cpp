/*
 * Hands out numeric ids for shared resources, all under one mutex: add picks a free id, find looks
 * one up, and close removes it. A missing id yields a null pointer from find and the invalid error
 * from close.
 */
#include "plugins/fs/resource_table.h"

#include <utility>

namespace quillmar::plugins::fs {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  while (next_ == 0 || resources_.contains(next_)) ++next_;
  ResourceId id = next_++;
  resources_.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> ResourceTable::find(ResourceId id) const {
  std::lock_guard lock(mutex_);
  auto found = resources_.find(id);
  return found == resources_.end() ? nullptr : found->second;
}

Result<void> ResourceTable::close(ResourceId id) {
  std::shared_ptr<Resource> released;
  {
    std::lock_guard lock(mutex_);
    auto found = resources_.find(id);
    // An unknown id fails, so closing the same id twice reports the second close as invalid.
    if (found == resources_.end()) return std::unexpected(invalid(id));
    released = std::move(found->second);
    resources_.erase(found);
  }
  return {};  // `released` ends outside the lock, so closing a file never blocks the table
}

Error ResourceTable::invalid(ResourceId id) {
  return Error("Resource", "resource id " + std::to_string(id) + " is invalid");
}

}  // namespace quillmar::plugins::fs

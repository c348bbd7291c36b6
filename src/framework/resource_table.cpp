/*
 * Hands out ids from a counter under one mutex and maps them to shared resources; get casts, and
 * close removes the entry before calling Resource::close.
 */
#include "framework/resource_table.h"

#include <utility>

namespace quillmar::framework {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // Post-increment makes the first id 1, and an id freed by close is never reused.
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
  std::shared_ptr<Resource> closed;
  {
    std::lock_guard lock(mutex_);
    auto found = resources_.find(id);
    if (found == resources_.end()) return std::unexpected(invalid_resource(id));
    // Commands still holding the pointer keep the object alive after its id is gone.
    closed = std::move(found->second);
    resources_.erase(found);
  }
  // Outside the lock, so closing a file never holds up the other resources.
  if (closed) closed->close();
  return {};
}

Error invalid_resource(ResourceId id) {
  return Error(ErrorKind::resource, "resource id " + std::to_string(id) + " is invalid");
}

}  // namespace quillmar::framework

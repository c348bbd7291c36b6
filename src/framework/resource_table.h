#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/error.h"

namespace quillmar::framework {

// Numbers count up from 1 and are never handed out twice in one run.
using ResourceId = std::uint64_t;

// A native object the page holds by number: an open file, a line reader, downloaded bytes.
class Resource {
 public:
  virtual ~Resource() = default;
  // Called once when the page closes the resource. What the resource holds is released when
  // the last command using it lets go; override to end work at once instead.
  virtual void close() {}
};

// "resource id N is invalid".
Error invalid_resource(ResourceId id);

// The page's resources, shared by every plugin; managed by the framework and safe to use from
// several threads.
class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);

  // The resource of `id` as a T; "resource id N is invalid" when there is none of that kind.
  template <class T>
  Result<std::shared_ptr<T>> get(ResourceId id) const {
    auto typed = std::dynamic_pointer_cast<T>(find(id));
    if (!typed) return std::unexpected(invalid_resource(id));
    return typed;
  }

  // Removes the resource and closes it; "resource id N is invalid" when there is none.
  Result<void> close(ResourceId id);

 private:
  std::shared_ptr<Resource> find(ResourceId id) const;

  mutable std::mutex mutex_;
  ResourceId next_ = 1;
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
};

}  // namespace quillmar::framework

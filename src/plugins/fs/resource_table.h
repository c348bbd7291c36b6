#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/error.h"

namespace quillmar::plugins::fs {

using ResourceId = std::uint32_t;

// A native object the page holds by number: an open file, a line reader.
class Resource {
 public:
  virtual ~Resource() = default;
};

// The page's resources, keyed by number; safe to use from several threads. A resource stays
// alive while a command still uses it, even when the page closes it meanwhile.
class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);

  template <class T>
  Result<std::shared_ptr<T>> get(ResourceId id) const {
    auto found = find(id);
    auto typed = std::dynamic_pointer_cast<T>(found);
    if (!typed) return std::unexpected(invalid(id));
    return typed;
  }

  Result<void> close(ResourceId id);

 private:
  std::shared_ptr<Resource> find(ResourceId id) const;
  static Error invalid(ResourceId id);

  mutable std::mutex mutex_;
  ResourceId next_ = 1;
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
};

}  // namespace quillmar::plugins::fs

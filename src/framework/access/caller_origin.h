#pragma once

#include <string>

namespace quillmar::framework {

// Who is calling, as the framework classifies the calling page's address.
enum class Caller { local, remote };

struct CallerOrigin {
  Caller kind = Caller::remote;
  std::string address;  // the calling page's full address (what remote patterns are tested on)
};

}  // namespace quillmar::framework

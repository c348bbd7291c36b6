#pragma once

#include <string>

#include "base/error.h"

namespace quillmar::platform {

// Opens an address in the user's default application for its scheme (browser, mail, telephony).
Result<void> open_in_default_application(const std::string& address);

}  // namespace quillmar::platform

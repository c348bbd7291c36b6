#pragma once

#include <string>

namespace quillmar::framework {

// A fresh random token for the page bridge script to send with its requests: 32 hexadecimal
// digits, from the system's secure random source.
std::string new_bridge_token();

}  // namespace quillmar::framework

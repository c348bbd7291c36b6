#pragma once

#include <cstdint>
#include <string>

namespace quillmar::platform::win32 {

// The system's own text for an error code of GetLastError() or an HRESULT, in UTF-8, with the
// code after it; never empty.
std::string system_error_text(std::uint32_t code);

}  // namespace quillmar::platform::win32

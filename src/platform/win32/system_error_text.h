#pragma once

// Texts for Windows error codes, in the forms error messages show them.

#include <cstdint>
#include <string>

namespace quillmar::platform::win32 {

// The system's own text for an error code of GetLastError() or an HRESULT, in UTF-8, with the
// code after it; never empty.
std::string system_error_text(std::uint32_t code);

// The system's sentence for an error code, without the trailing period and line break, and
// "system error 87" when the system has none.
std::string system_sentence(std::uint32_t code);

// "0x80070002" for an HRESULT.
std::string hresult_text(std::int32_t result);

// "error 126" for a code of GetLastError().
std::string error_number(std::uint32_t code);

}  // namespace quillmar::platform::win32

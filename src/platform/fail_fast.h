#pragma once

#include <string_view>

namespace quillmar::platform {

// Writes `text` to standard error without allocating and ends the process at once, with no
// clean-up and no handler run: the end of a process that cannot go on. The system records the
// end as such (an abort on POSIX; fail-fast with code 7 on Windows).
[[noreturn]] void report_and_fail_fast(std::string_view text) noexcept;

}  // namespace quillmar::platform

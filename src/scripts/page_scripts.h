#pragma once

#include <string_view>

// The JavaScript texts the framework injects into pages, embedded at build time from the .js
// files beside this header (one symbol per file, named after it).
namespace quillmar::scripts {

extern const std::string_view bridge;
extern const std::string_view global_interface;
extern const std::string_view shell_links;
extern const std::string_view dialog_alert;

}  // namespace quillmar::scripts

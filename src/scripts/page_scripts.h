#pragma once

#include <string_view>

// The JavaScript texts the framework injects into pages, embedded at build time from the .js
// files beside this header (one symbol per file, named after it).
namespace quillmar::scripts {}

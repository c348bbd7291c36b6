#pragma once

#include "framework/resource_table.h"

namespace quillmar::plugins::fs {

// Open files and line readers live in the framework's table, so the page closes them with
// "plugin:resources|close" as well as with the plugin's own "close".
using framework::Resource;
using framework::ResourceId;
using framework::ResourceTable;

}  // namespace quillmar::plugins::fs

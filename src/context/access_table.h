#pragma once

// Placeholder until the access table records land.
namespace quillmar::context {

struct AccessEntry {};
struct AccessTable {};

}  // namespace quillmar::context

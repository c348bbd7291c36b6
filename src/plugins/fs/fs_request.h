#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quillmar::plugins::fs {

using Bytes = std::vector<std::uint8_t>;

// One call of a file command as the bridge delivers it.
struct FsRequest {
  nlohmann::json args = nlohmann::json::object();  // the argument object
  std::span<const std::uint8_t> body;              // raw request body (write_file, write_text_file)
  std::map<std::string, std::string> headers;  // call option headers; names compared ignoring case
};

// A command's answer: JSON, or raw bytes for the read commands.
using FsAnswer = std::variant<nlohmann::json, Bytes>;

}  // namespace quillmar::plugins::fs

#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "context/access_table.h"
#include "framework/application_handle.h"
#include "platform/http_headers.h"

namespace quillmar::framework {

using Bytes = std::vector<std::uint8_t>;

// Request headers as the engine delivered them; names are lower case.
using Headers = platform::HttpHeaders;
using platform::find_header;

// What a page sent with a command: a JSON argument value or raw bytes.
using InvokeBody = std::variant<nlohmann::json, Bytes>;

// One admitted command call as a plugin's handler receives it.
struct Invocation {
  std::string command;  // the name after "|"
  InvokeBody body;
  Headers headers;
  std::string window_label;
  std::string webview_label;
  std::vector<context::AccessEntry> access;  // the entries that admitted the call
  ApplicationHandle handle;

  // The JSON arguments; an empty object when the body is raw bytes.
  const nlohmann::json& args() const;
  // The raw body; empty when the body is JSON.
  const Bytes& raw() const;
  std::optional<std::string_view> header(std::string_view name) const {
    return find_header(headers, name);
  }
};

}  // namespace quillmar::framework

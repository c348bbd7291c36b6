/*
 * Translates between bridge HTTP messages and commands. Parsing checks the method and takes the
 * percent-decoded key from the path after the bridge base address. It reads the body as JSON or
 * raw bytes according to the media type and lowercases header names. Encoding turns a failed
 * result into 400 with the message as a JSON string, and a success into a JSON or byte body. The
 * preflight and CORS helpers give the headers a page needs to read these answers.
 */
#include "framework/bridge_protocol.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/percent_decode.h"
#include "framework/page_callback.h"
#include "framework/page_json.h"
#include "platform/bridge_cors.h"

namespace quillmar::framework {
namespace {

constexpr std::string_view kJsonType = "application/json";
constexpr std::string_view kBytesType = "application/octet-stream";

// The command key from "<bridge base address><key>[?query]".
Result<std::string> command_key(std::string_view uri) {
  const std::string prefix{platform::bridge_base_address()};
  if (!uri.starts_with(prefix)) {
    return fail(ErrorKind::bridge, "invalid bridge address: expected " + prefix);
  }
  auto encoded = uri.substr(prefix.size());
  // Query and fragment are cut before decoding, so a path of "a%20b?x=1" leaves the encoded text
  // "a%20b".
  encoded = encoded.substr(0, encoded.find_first_of("?#"));
  // An address that is only the base, or the base followed directly by '?', has no key.
  if (encoded.empty()) return fail(ErrorKind::bridge, "missing command key in the bridge address");
  auto key = base::percent_decode_strict(encoded);
  if (!key) return fail(ErrorKind::bridge, "invalid percent-encoding in the command key");
  return *key;
}

// Drops parameters and trailing spaces and lowercases the rest, so "Application/JSON ;
// charset=utf-8" becomes "application/json".
std::string media_type(std::string_view content_type) {
  auto type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) {
    type.remove_suffix(1);
  }
  std::string lowered{type};
  std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return lowered;
}

Result<InvokeBody> read_body(const platform::BridgeHttpRequest& request) {
  // Transport failures are reported before the content type is looked at.
  if (request.body_too_large) {
    return fail(ErrorKind::bridge, "the request body is larger than " +
                                       std::to_string(platform::kMaxBridgeBody) + " bytes");
  }
  if (!request.body_error.empty()) {
    return fail(ErrorKind::bridge, "the request body could not be read: " + request.body_error);
  }
  auto content_type = find_header(request.headers, "content-type");
  auto type = content_type ? media_type(*content_type) : std::string{};
  // A byte body is passed on unparsed, whatever its length, including an empty one.
  if (type == kBytesType) return InvokeBody{request.body};
  // A missing Content-Type is accepted only with an empty body, and any other type, such as
  // text/plain, is rejected.
  if (type != kJsonType && !(type.empty() && request.body.empty())) {
    return fail(ErrorKind::bridge, "unsupported Content-Type `" +
                                       std::string{content_type.value_or("")} +
                                       "`: send application/json or application/octet-stream");
  }
  // An empty JSON body counts as an empty object, so a command without arguments can send nothing.
  if (request.body.empty()) return InvokeBody{nlohmann::json::object()};
  auto value =
      parse_page_json({reinterpret_cast<const char*>(request.body.data()), request.body.size()});
  if (value) return InvokeBody{std::move(*value)};
  // Nesting that is too deep gets its own message, and every other parse fault shares one message.
  if (value.error() == PageJsonFault::too_deep) {
    return fail(ErrorKind::bridge, "the request body is nested deeper than " +
                                       std::to_string(kMaxPageJsonDepth) + " levels");
  }
  return fail(ErrorKind::bridge, "the request body is not valid JSON");
}

std::vector<std::uint8_t> text_bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

Result<BridgeCommand> parse_bridge_request(const platform::BridgeHttpRequest& request) {
  if (request.method != "POST") {
    return fail(ErrorKind::bridge,
                "unsupported method `" + request.method + "`: commands are sent with POST");
  }
  auto key = command_key(request.uri);
  // A bad method or key fails the whole request, but a bad body does not: it travels inside the
  // command as an error.
  if (!key) return std::unexpected(key.error());
  auto body = read_body(request);
  Headers headers;
  // Header names are lowercased so later lookups can compare exactly, and values are kept as sent.
  headers.reserve(request.headers.size());
  for (const auto& [name, value] : request.headers) {
    std::string lowered = name;
    std::ranges::transform(lowered, lowered.begin(),
                           [](unsigned char c) { return std::tolower(c); });
    headers.emplace_back(std::move(lowered), value);
  }
  return BridgeCommand{std::move(*key), std::move(body), std::move(headers)};
}

platform::BridgeHttpResponse encode_bridge_answer(const InvokeResult& result) {
  platform::BridgeHttpResponse response;
  if (!result) {
    response.status = 400;
    response.content_type = kJsonType;
    // The error message is encoded as a JSON string, so the page reads it with the same parser as
    // a successful answer.
    response.body = text_bytes(to_page_json(result.error().message()));
    return response;
  }
  // A byte vector in the result is sent raw; otherwise the result is read as JSON.
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&*result)) {
    response.content_type = kBytesType;
    response.body = *bytes;
  } else {
    response.content_type = kJsonType;
    response.body = text_bytes(to_page_json(std::get<nlohmann::json>(*result)));
  }
  return response;
}

platform::BridgeHttpResponse preflight_answer() {
  platform::BridgeHttpResponse response;
  response.status = 204;
  // Allows POST with any request header and lets the engine cache this answer for 86400 seconds,
  // which is one day.
  response.headers = {{"Access-Control-Allow-Methods", "POST"},
                      {"Access-Control-Allow-Headers", "*"},
                      {"Access-Control-Max-Age", "86400"}};
  return response;
}

void add_cors_headers(platform::BridgeHttpResponse& response,
                      const platform::BridgeHttpRequest& request) {
  // Only the request headers are used, to echo the caller's origin.
  platform::add_bridge_cors_headers(response, request.headers);
}

}  // namespace quillmar::framework

/*
 * Tests how the bridge turns a page's HTTP request into a command key and body, and how a
 * command's answer becomes an HTTP response. parse_bridge_request returns an error for faults in
 * the method or the address. A body fault is instead stored inside the parsed request, so the
 * router can report it only after the access test. The body is read as JSON or as raw bytes
 * depending on Content-Type, with limits on size and on nesting depth. encode_bridge_answer and
 * add_cors_headers build the reply.
 */
#include "framework/bridge_protocol.h"

#include <gtest/gtest.h>

#include "support/result_matchers.h"

namespace quillmar::framework {
namespace {

// Every request built here carries an Origin header, but a Content-Type header is added only when
// type is non-empty, so passing "" tests the untyped case.
platform::BridgeHttpRequest request(std::string method, std::string uri, std::string type,
                                    std::string body) {
  platform::BridgeHttpRequest r;
  r.method = std::move(method);
  r.uri = std::move(uri);
  if (!type.empty()) r.headers.emplace_back("Content-Type", type);
  r.headers.emplace_back("Origin", "https://app.quillmar.com");
  // The body is copied byte for byte, so embedded zero bytes survive.
  r.body.assign(body.begin(), body.end());
  return r;
}

// The platform's own address: the same cases hold for every backend.
const std::string kBase{platform::bridge_base_address()};

TEST(BridgeProtocol, MalformedRequestsGetAClearError) {
  struct Case {
    const char* name;
    platform::BridgeHttpRequest req;
    std::string error;
  };
  auto too_large = request("POST", kBase + "x", "application/octet-stream", "");
  too_large.body_too_large = true;
  auto unreadable = request("POST", kBase + "x", "application/json", "");
  unreadable.body_error = "connection reset";
  // nested(n) wraps n - 1 empty arrays inside the payload of an object, giving n levels:
  // nested(257) is the object plus 256 arrays, one past the limit of 256. levels must be at least
  // 1.
  auto nested = [](std::size_t levels) {
    return "{\"event\":\"e\",\"payload\":" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  // The depth cases show that depth is reported ahead of syntax: even an unterminated body of
  // 100,000 brackets is "too deep", while a shallow malformed body is "not valid JSON".
  std::vector<Case> cases = {
      {"GET", request("GET", kBase + "x", "", ""),
       "unsupported method `GET`: commands are sent with POST"},
      {"not JSON", request("POST", kBase + "x", "application/json", "{\"a\":"),
       "the request body is not valid JSON"},
      {"missing key", request("POST", kBase, "application/json", "{}"),
       "missing command key in the bridge address"},
      {"only a query", request("POST", kBase + "?a=1", "application/json", "{}"),
       "missing command key in the bridge address"},
      {"bad percent-encoding", request("POST", kBase + "plugin%3Afs%7", "application/json", "{}"),
       "invalid percent-encoding in the command key"},
      {"other host", request("POST", "quillmar-ipc://evil/x", "application/json", "{}"),
       "invalid bridge address: expected " + kBase},
      {"text body", request("POST", kBase + "x", "text/plain;charset=UTF-8", "hi"),
       "unsupported Content-Type `text/plain;charset=UTF-8`: send application/json or "
       "application/octet-stream"},
      {"too large", too_large, "the request body is larger than 268435456 bytes"},
      {"unreadable", unreadable, "the request body could not be read: connection reset"},
      {"one level too deep", request("POST", kBase + "x", "application/json", nested(257)),
       "the request body is nested deeper than 256 levels"},
      {"100,000 levels", request("POST", kBase + "x", "application/json", nested(100'000)),
       "the request body is nested deeper than 256 levels"},
      {"too deep and unterminated",
       request("POST", kBase + "x", "application/json", std::string(100'000, '[')),
       "the request body is nested deeper than 256 levels"},
      {"not JSON within the limit", request("POST", kBase + "x", "application/json", "[[1],"),
       "the request body is not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_bridge_request(c.req);
    // Address faults end the request; body faults wait for the access test.
    auto message = !parsed         ? parsed.error().message()
                   : !parsed->body ? parsed->body.error().message()
                                   : std::string{"no error"};
    // A request that parses cleanly yields "no error", which never equals an expected message, so
    // a wrongly accepted case fails with readable output.
    EXPECT_EQ(message, c.error);
  }
}

TEST(BridgeProtocol, ReadsTheKeyAndAJsonOrRawBody) {
  // Percent-decoding the address path gives the key, turning %3A and %7C into ':' and '|'. A JSON
  // Content-Type with a charset parameter is still accepted.
  auto json = parse_bridge_request(request("POST", kBase + "plugin%3Afs%7Cread_file",
                                           "application/json; charset=utf-8", "{\"path\":\"/a\"}"));
  ASSERT_THAT(json, IsOk());
  EXPECT_EQ(json->key, "plugin:fs|read_file");
  EXPECT_EQ(std::get<nlohmann::json>(*json->body), nlohmann::json({{"path", "/a"}}));
  // The lookup of "origin" finds the header sent as "Origin", so header names are matched without
  // regard to case.
  EXPECT_EQ(find_header(json->headers, "origin"), "https://app.quillmar.com");

  // A std::string given an explicit length of 3 keeps the leading zero byte, which would end a
  // plain C-string literal.
  auto raw =
      parse_bridge_request(request("POST", kBase + "plugin%3Afs%7Cwrite_file",
                                   "application/octet-stream", std::string("\0\x01\xff", 3)));
  ASSERT_TRUE(raw);
  EXPECT_EQ(std::get<Bytes>(*raw->body), (Bytes{0, 1, 255}));

  // Exactly 256 nested arrays is the deepest body accepted, and it round-trips through dump
  // unchanged.
  std::string deepest = std::string(256, '[') + std::string(256, ']');
  auto at_limit = parse_bridge_request(request("POST", kBase + "x", "application/json", deepest));
  ASSERT_THAT(at_limit, IsOk());
  EXPECT_EQ(std::get<nlohmann::json>(*at_limit->body).dump(), deepest);

  // With no Content-Type and no body, the body reads as an empty JSON object.
  auto empty = parse_bridge_request(request("POST", kBase + "x", "", ""));
  ASSERT_TRUE(empty);
  EXPECT_EQ(std::get<nlohmann::json>(*empty->body), nlohmann::json::object());
}

TEST(BridgeProtocol, EncodesAnswersAndErrorsForThePage) {
  auto ok = encode_bridge_answer(InvokeAnswer{nlohmann::json({{"a", "é"}})});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.content_type, "application/json");
  EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), "{\"a\":\"\\u00e9\"}");

  auto bytes = encode_bridge_answer(InvokeAnswer{Bytes{1, 2}});
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  EXPECT_EQ(bytes.body, (Bytes{1, 2}));

  auto error =
      encode_bridge_answer(fail(ErrorKind::acl, "Command plugin:fs|stat not allowed by ACL"));
  // An error answer uses status 400 and carries the message as a JSON string.
  EXPECT_EQ(error.status, 400);
  EXPECT_EQ(std::string(error.body.begin(), error.body.end()),
            "\"Command plugin:fs|stat not allowed by ACL\"");

  auto broken = encode_bridge_answer(InvokeAnswer{nlohmann::json(std::string("a\xff"))});
  // Text that is not valid UTF-8 does not fail the encoding; the bad byte becomes the replacement
  // character U+FFFD.
  EXPECT_EQ(std::string(broken.body.begin(), broken.body.end()), "\"a\\ufffd\"");
}

TEST(BridgeProtocol, CorsHeadersEchoTheCallersOrigin) {
  platform::BridgeHttpResponse response;
  add_cors_headers(response, request("POST", kBase + "x", "", ""));
  // The allowed origin is copied from the request's Origin header.
  EXPECT_EQ(find_header(response.headers, "access-control-allow-origin"),
            "https://app.quillmar.com");
}

}  // namespace
}  // namespace quillmar::framework

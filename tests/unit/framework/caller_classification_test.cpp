/*
 * Checks that classify_caller takes a caller's address from the origin the web engine reports, not
 * from the top-level page address. Every case expects the remote kind; only the address differs
 * between cases.
 */
#include "framework/caller_classification.h"

#include <gtest/gtest.h>

namespace quillmar::framework {
namespace {

TEST(CallerClassification, TheEngineReportedOriginDecidesTheCallersAddress) {
  struct Case {
    const char* name;
    std::optional<std::string_view> origin;
    std::string_view top;
    std::string address;
  } cases[] = {
      {"top page", "https://app.quillmar.com", "https://app.quillmar.com/chat?x=1#y",
       "https://app.quillmar.com/chat?x=1#y"},
      {"same-origin frame", "https://app.quillmar.com", "https://app.quillmar.com/",
       "https://app.quillmar.com/"},
      {"frame of another origin", "https://ads.example", "https://app.quillmar.com/",
       "https://ads.example/"},
      {"frame of the service inside another page", "https://app.quillmar.com",
       "https://evil.example/", "https://app.quillmar.com/"},
      {"other port is another origin", "https://app.quillmar.com:8443", "https://app.quillmar.com/",
       "https://app.quillmar.com:8443/"},
      {"opaque origin", "null", "https://app.quillmar.com/", ""},
      {"no origin", std::nullopt, "https://app.quillmar.com/", ""},
      {"garbage", "not a url", "https://app.quillmar.com/", ""},
      {"host named like a scheme", "https://quillmar-ipc.evil.example",
       "https://quillmar-ipc.evil.example/", "https://quillmar-ipc.evil.example/"},
  };
  // The full top address, with its path, query and fragment, is used only when the origin matches
  // the top's origin. Otherwise the address is the origin plus "/", and a different port counts as
  // a different origin. An opaque, absent or unparsable origin gives an empty address.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto caller = classify_caller(c.origin, c.top);
    EXPECT_EQ(caller.kind, context::Caller::remote);
    EXPECT_EQ(caller.address, c.address);
  }
}

}  // namespace
}  // namespace quillmar::framework

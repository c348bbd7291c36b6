/*
 * Runs the client from make_http_client against a local HttpsTestServer. Its routes send chunked,
 * sized, empty, missing, redirecting, cut-short and stalling replies. The get helper builds a
 * client that trusts the server's root, collects the head and each body chunk through a
 * ResponseHandler, and returns them or the client's error. Death tests run a request in a child
 * while RefusedLibraryCall makes one libcurl call fail. Proxy tests set variables through
 * ScopedEnvironment and compare the targets a ConnectProxy saw; proxy_from_environment is also
 * checked alone with a lookup over a map.
 */
#include "platform/http_client.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <map>

#include "support/connect_proxy.h"
#include "support/https_test_server.h"
#include "support/refused_library_call.h"
#include "support/result_matchers.h"

namespace quillmar::platform {
namespace {

using namespace std::chrono_literals;

// Sets (or, with nullopt, removes) environment variables for one test and puts them back.
class ScopedEnvironment {
 public:
  // Saves each variable's prior value before setting it. If a name appears twice, emplace keeps
  // the first saved value, so the destructor restores the state from before construction.
  ScopedEnvironment(
      std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
    for (const auto& [name, value] : vars) {
      saved_.emplace(name, process_environment(name));
      set(name, value);
    }
  }
  // Restores every saved variable in the map's name order, unsetting the ones that had no value.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) set(name.c_str(), value);
  }

 private:
  // A value overwrites any existing variable of that name, and nullopt removes it.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Values from before construction, with nullopt where the variable was unset.
  std::map<std::string, std::optional<std::string>> saved_;
};

// What the handler saw: the head, each chunk's size in arrival order, and the bytes joined into
// one body.
struct Received {
  std::optional<HttpResponseHead> head;
  std::vector<std::size_t> chunks;
  std::string body;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // The server is built with a callback that installs this fixture's routes. The handlers capture
  // this so they can pause through server_.
  HttpClientTest() : server_([this](httplib::Server& routes) { add_routes(routes); }) {}

  void add_routes(httplib::Server& routes) {
    routes.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [this](std::size_t, httplib::DataSink& sink) {
                                         // Three writes with a pause after each, so the client
                                         // receives chunks of 1000, 1000 and 500 bytes.
                                         for (std::size_t size : {1000, 1000, 500}) {
                                           sink.write(std::string(size, 'x').data(), size);
                                           server_.linger(30ms);
                                         }
                                         sink.done();
                                         return true;
                                       });
    });
    routes.Get("/sized", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(2500, "application/octet-stream",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The provider is called at each offset. Offsets 0 and 1000 get
                                 // 1000 bytes and offset 2000 gets 500, which makes the 2500 bytes
                                 // announced.
                                 std::size_t size = offset < 2000 ? 1000 : 500;
                                 sink.write(std::string(size, 'y').data(), size);
                                 server_.linger(30ms);
                                 return true;
                               });
    });
    // Echoes the two request headers joined by a bar, so a test can see what the client sent.
    routes.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("User-Agent") + "|" + req.get_header_value("Accept"),
                      "text/plain");
    });
    routes.Get("/no-content",
               [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nothing here", "text/plain");
    });
    routes.Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
      // Points at plain http on the same port, which the client must not follow.
      res.set_redirect("http://127.0.0.1:" + std::to_string(server_.port()) + "/headers");
    });
    routes.Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
      // Points at the https address of the same server, which the client follows.
      res.set_redirect(server_.url("/headers"));
    });
    // The header block announces 100 bytes and the connection closes before the first.
    for (int status : {200, 404}) {
      routes.Get("/cut-short-" + std::to_string(status),
                 [status](const httplib::Request&, httplib::Response& res) {
                   res.status = status;
                   // Announces 100 bytes, then returns false at once, so the connection ends
                   // before the first body byte.
                   res.set_content_provider(
                       100, "application/json",
                       [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                 });
    }
    routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(10000, "application/octet-stream",
                               [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 sink.write(std::string(100, 'z').data(), 100);
                                 // Sends 100 of the 10000 announced bytes, then pauses far beyond
                                 // the one-second stall_limit of get.
                                 server_.linger(20s);
                                 return false;
                               });
    });
  }

  // Builds a new client on each call. With trust_test_root false, extra_root_pem is empty and the
  // test server's root is not added. A one-second stall_limit bounds how long a body may stall.
  Result<Received> get(const std::string& path, bool trust_test_root = true,
                       std::vector<HttpHeader> headers = {}) {
    auto client = make_http_client(
        {.extra_root_pem = trust_test_root ? server_.root_pem() : "", .stall_limit = 1s});
    Received received;
    // The head callback stores the head and asks for the body. The chunk callback records each
    // chunk's size and appends its bytes.
    ResponseHandler handler{[&](const HttpResponseHead& head) -> Result<BodyDecision> {
                              received.head = head;
                              return BodyDecision::read;
                            },
                            [&](std::span<const std::uint8_t> chunk) -> Result<void> {
                              received.chunks.push_back(chunk.size());
                              received.body.append(chunk.begin(), chunk.end());
                              return {};
                            }};
    auto head =
        client->get({server_.url(path), std::move(headers), "quillmar-updater/1.0.1"}, handler);
    // A client error is passed on unchanged, and whatever the handler collected is dropped.
    if (!head) return std::unexpected(head.error());
    // The head the handler saw and the head the client returned must agree on the status.
    EXPECT_EQ(received.head->status, head->status);
    return received;
  }

  testing::HttpsTestServer server_;
};

TEST_F(HttpClientTest, DeliversTheBodyChunkByChunkAsItArrives) {
  auto chunked = get("/chunked");
  ASSERT_THAT(chunked, IsOk());
  // Each server write arrives as its own chunk, and no header announces a length.
  EXPECT_EQ(chunked->chunks, (std::vector<std::size_t>{1000, 1000, 500}));
  EXPECT_FALSE(chunked->head->header("Content-Length"));

  auto sized = get("/sized");
  ASSERT_THAT(sized, IsOk());
  EXPECT_EQ(sized->chunks, (std::vector<std::size_t>{1000, 1000, 500}));
  // The lowercase name finds the server's Content-Length header, so header lookup ignores case.
  EXPECT_EQ(sized->head->header("content-length"), "2500");
  EXPECT_EQ(sized->head->reason, "OK");
}

TEST_F(HttpClientTest, SendsUserAgentAndHeaders) {
  // Extra headers are sent alongside the user agent.
  auto r = get("/headers", true, {{"Accept", "application/json"}});
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->body, "quillmar-updater/1.0.1|application/json");
}

TEST_F(HttpClientTest, ReportsStatusesOutsideSuccess) {
  // Both a 204 and a 404 come back as heads, not as errors, and the 204 delivers no chunks.
  auto empty = get("/no-content");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->head->status, 204);
  EXPECT_TRUE(empty->chunks.empty());

  auto missing = get("/missing");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->head->status, 404);
  EXPECT_EQ(missing->head->reason, "Not Found");
}

TEST_F(HttpClientTest, FollowsRedirectsOnlyToHttps) {
  auto secure = get("/to-https");
  ASSERT_THAT(secure, IsOk());
  EXPECT_EQ(secure->head->status, 200);

  // Following the redirect to http fails with libcurl's protocol refusal, so http is not among the
  // protocols allowed for redirects.
  auto downgrade = get("/to-http");
  EXPECT_THAT(downgrade,
              FailsWith(ErrorKind::network,
                        "error sending request for url (" + server_.url("/to-http") +
                            "): Protocol \"http\" not supported or disabled in libcurl"));
}

TEST_F(HttpClientTest, TrustsNoRootBeyondTheCompiledInOnesAndTheGivenOne) {
  // Without the test server's root, certificate checking fails and the error is of network kind.
  auto r = get("/headers", false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::network);
  EXPECT_NE(r.error().message().find("SSL certificate problem"), std::string::npos)
      << r.error().message();
}

TEST_F(HttpClientTest, HandsTheHeadOverBeforeABodyThatBreaksOffAtOnce) {
  // The head arrives before the body fails, for a success status and an error status alike.
  for (int status : {200, 404}) {
    SCOPED_TRACE(status);
    const std::string url = server_.url("/cut-short-" + std::to_string(status));
    // A longer stall_limit, so the failure comes from the closed connection rather than the stall
    // check.
    auto client = make_http_client({.extra_root_pem = server_.root_pem(), .stall_limit = 5s});
    std::optional<HttpResponseHead> seen;
    std::size_t chunks = 0;
    ResponseHandler handler{[&](const HttpResponseHead& head) -> Result<BodyDecision> {
                              seen = head;
                              return BodyDecision::read;
                            },
                            [&](std::span<const std::uint8_t>) -> Result<void> {
                              ++chunks;
                              return {};
                            }};
    auto r = client->get({url, {}, "ua"}, handler);
    ASSERT_TRUE(seen) << "the head was not handed over";
    EXPECT_EQ(seen->status, status);
    EXPECT_EQ(seen->header("Content-Length"), "100");
    // No chunk is delivered, and the error names the 100 bytes that never came.
    EXPECT_EQ(chunks, 0u);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().debug(), "Network(\"error sending request for url (" + url +
                                     "): transfer closed with 100 bytes remaining to read\")");
  }
}

TEST_F(HttpClientTest, AStalledBodyFailsInsteadOfHanging) {
  auto started = std::chrono::steady_clock::now();
  // The stall route pauses for 20 seconds. With a one-second stall_limit the request must fail
  // well under 15.
  auto r = get("/stall");
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("Operation too slow"), std::string::npos)
      << r.error().message();
  // The bound leaves room for slow machines but stays far below the server's pause.
  EXPECT_LT(took, 15s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
}

TEST_F(HttpClientTest, AnErrorOfTheHandlerEndsTheRequestWithIt) {
  auto client = make_http_client({.extra_root_pem = server_.root_pem(), .stall_limit = 1s});
  int chunks = 0;
  ResponseHandler handler{
      [](const HttpResponseHead&) -> Result<BodyDecision> { return BodyDecision::read; },
      [&](std::span<const std::uint8_t>) -> Result<void> {
        ++chunks;
        // The first chunk's error stops the transfer, so the later chunks of the chunked route
        // never reach the handler.
        return fail(ErrorKind::io, "standard output is closed");
      }};
  auto r = client->get({server_.url("/chunked"), {}, "ua"}, handler);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().debug(), "Io(\"standard output is closed\")");
  // Only one of the three chunks was handed over.
  EXPECT_EQ(chunks, 1);
}

// A libcurl that refuses a setting (built without it, or unable to start) must not run the
// request without it: the restrictions on protocols and roots hang on these.
TEST_F(HttpClientTest, ARefusedLibrarySettingEndsTheRequestWithTheRefusal) {
  // The threadsafe style starts each death test's child by re-running the test binary instead of
  // forking the running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::string call;
    std::string detail;
  };
  // RefusedLibraryCall takes the option's numeric value as text.
  auto option = [](CURLoption o) { return std::to_string(static_cast<int>(o)); };
  const std::string unknown = "(An unknown option was passed in to libcurl)";
  // The child prints what the request gave and ends.
  auto request = [this] {
    // Runs in the child. It prints the outcome to stderr, where EXPECT_EXIT matches it, and _Exit
    // ends with status 0 without running destructors.
    auto r = get("/headers");
    std::fprintf(stderr, "%s\n", r ? "answered" : r.error().debug().c_str());
    std::_Exit(0);
  };
  // A refusal of any of these three options must end the request rather than let it run without
  // that setting.
  const Case cases[] = {
      {option(CURLOPT_PROTOCOLS_STR),
       "libcurl refused the option CURLOPT_PROTOCOLS_STR " + unknown},
      {option(CURLOPT_REDIR_PROTOCOLS_STR),
       "libcurl refused the option CURLOPT_REDIR_PROTOCOLS_STR " + unknown},
      {option(CURLOPT_CAINFO_BLOB), "libcurl refused the option CURLOPT_CAINFO_BLOB " + unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    // Scoped to one loop pass, so each case refuses only its own call.
    testing::RefusedLibraryCall refused{c.call};
    // The child's own server has a port of its own.
    const std::string expected =
        "^" + testing::literally("Network(\"error sending request for url (https://127.0.0.1:") +
        "[0-9]+" + testing::literally("/headers): " + c.detail + "\")\n") + "$";
    // The exit code is always 0 from the lambda's _Exit, so only the printed error tells the cases
    // apart.
    EXPECT_EXIT(request(), ::testing::ExitedWithCode(0), expected);
  }
  // When libcurl's global start-up fails, the message has its own form, without a url.
  testing::RefusedLibraryCall refused{"curl_global_init"};
  EXPECT_EXIT(
      request(), ::testing::ExitedWithCode(0),
      testing::exactly("Network(\"could not initialise libcurl: Failed initialization\")\n"));
}

// Emptying the library's own root bundle or folder is moot where it was built without one
// (Schannel has no CA folder); handing over the roots is not.
TEST_F(HttpClientTest, OnlyClearingAFeatureBuiltOutIsNoRefusal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    CURLoption option;
    const char* as;
    std::string outcome;
  };
  auto request = [this] {
    auto r = get("/headers");
    std::fprintf(stderr, "%s\n", r ? "answered" : r.error().debug().c_str());
    std::_Exit(0);
  };
  const std::string not_built_in =
      "(A requested feature, protocol or option was not found built-in in this libcurl due to a "
      "build-time decision.)";
  // Path and file options refused as :not-built-in still let the request answer. The same refusal
  // for either root blob ends it, and so does an empty suffix on CAPATH.
  const Case cases[] = {
      {CURLOPT_CAPATH, ":not-built-in", "answered"},
      {CURLOPT_PROXY_CAPATH, ":not-built-in", "answered"},
      {CURLOPT_CAINFO, ":not-built-in", "answered"},
      {CURLOPT_CAPATH, "",
       "libcurl refused the option CURLOPT_CAPATH " +
           std::string{"(An unknown option was passed in to libcurl)"}},
      {CURLOPT_CAINFO_BLOB, ":not-built-in",
       "libcurl refused the option CURLOPT_CAINFO_BLOB " + not_built_in},
      {CURLOPT_PROXY_CAINFO_BLOB, ":not-built-in",
       "libcurl refused the option CURLOPT_PROXY_CAINFO_BLOB " + not_built_in},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome);
    // The name given to RefusedLibraryCall is the option's number followed by the case's suffix.
    testing::RefusedLibraryCall refused{std::to_string(static_cast<int>(c.option)) + c.as};
    // An answered case must print exactly that word. A refused case matches the error text with
    // any port.
    const std::string expected =
        c.outcome == "answered"
            ? testing::exactly("answered\n")
            : "^" +
                  testing::literally(
                      "Network(\"error sending request for url (https://127.0.0.1:") +
                  "[0-9]+" + testing::literally("/headers): " + c.outcome + "\")\n") + "$";
    EXPECT_EXIT(request(), ::testing::ExitedWithCode(0), expected);
  }
}

TEST_F(HttpClientTest, GoesThroughTheProxyOfTheEnvironmentExceptForNoProxyHosts) {
  struct Case {
    const char* name;
    const char* proxy_variable;
    std::optional<std::string> no_proxy;
    bool proxied;
  };
  const Case cases[] = {
      {"HTTPS_PROXY", "HTTPS_PROXY", std::nullopt, true},
      {"https_proxy", "https_proxy", std::nullopt, true},
      {"ALL_PROXY", "ALL_PROXY", std::nullopt, true},
      {"NO_PROXY names the host", "HTTPS_PROXY", "127.0.0.1", false},
      {"NO_PROXY names another host", "HTTPS_PROXY", "example.test", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ConnectProxy proxy;
    // Clears every proxy variable for this pass and sets NO_PROXY from the case. The proxy
    // variable set next is among the saved ones, so it is restored too and cannot leak into the
    // next case.
    ScopedEnvironment environment{{"https_proxy", std::nullopt}, {"HTTPS_PROXY", std::nullopt},
                                  {"all_proxy", std::nullopt},   {"ALL_PROXY", std::nullopt},
                                  {"no_proxy", std::nullopt},    {"NO_PROXY", c.no_proxy}};
    ::setenv(c.proxy_variable, proxy.url().c_str(), 1);
    auto r = get("/headers");
    ASSERT_THAT(r, IsOk());
    EXPECT_EQ(r->head->status, 200);
    const auto expected =
        c.proxied ? std::vector<std::string>{"127.0.0.1:" + std::to_string(server_.port())}
                  : std::vector<std::string>{};
    // A proxied request shows one tunnel target, the server's host and port. A bypassed request
    // shows none.
    EXPECT_EQ(proxy.targets(), expected);
  }
}

TEST(ProxyChoiceTest, PicksTheVariableForTheScheme) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* scheme;
    std::string proxy, no_proxy;
  };
  // Lowercase names win over uppercase, and an empty value counts as unset. ALL_PROXY is the
  // fallback, and no_proxy is reported only when a proxy was chosen.
  const Case cases[] = {
      {"nothing set", {}, "https", "", ""},
      {"https for https",
       {{"HTTPS_PROXY", "http://p:1"}, {"HTTP_PROXY", "http://q:2"}},
       "https",
       "http://p:1",
       ""},
      {"http for http",
       {{"HTTPS_PROXY", "http://p:1"}, {"HTTP_PROXY", "http://q:2"}},
       "http",
       "http://q:2",
       ""},
      {"lower case first",
       {{"https_proxy", "http://l:1"}, {"HTTPS_PROXY", "http://u:1"}},
       "https",
       "http://l:1",
       ""},
      {"all as fallback",
       {{"ALL_PROXY", "socks5://a:1"}, {"NO_PROXY", "x.test"}},
       "https",
       "socks5://a:1",
       "x.test"},
      {"empty counts as unset",
       {{"https_proxy", ""}, {"HTTPS_PROXY", "http://u:1"}},
       "https",
       "http://u:1",
       ""},
      {"no_proxy without proxy", {{"NO_PROXY", "x.test"}}, "https", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup reads only the case's map, so the process environment has no effect on the
    // result.
    auto choice =
        proxy_from_environment(c.scheme, [&](const char* name) -> std::optional<std::string> {
          auto it = c.environment.find(name);
          if (it == c.environment.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(choice.proxy, c.proxy);
    EXPECT_EQ(choice.no_proxy, c.no_proxy);
  }
}

}  // namespace
}  // namespace quillmar::platform

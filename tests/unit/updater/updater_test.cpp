/*
 * Drives the updater plugin end to end against a local HTTPS test server. Each test maps request
 * paths to canned Reply values with answer(), builds an Updater from settings() and environment(),
 * then calls check() to fetch a manifest and download_and_install() to fetch, verify and start a
 * package. The environment swaps the process hooks for recorders, so the before-exit hook, the
 * launch and the exit land in RecordingLauncher::events and exit_codes_, and the test run keeps
 * going. Minisign keys are made once per suite and shared by every test. Each test gets its own
 * temp_ folder, which is also the updater's temporary folder; update_folders() scans it to see
 * what an install left behind.
 */
#include "plugins/updater/updater.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "plugins/updater/install_plan.h"
#include "support/https_test_server.h"
#include "support/result_matchers.h"
#include "support/temp_dir.h"
#include "test_tools.h"

namespace quillmar::plugins::updater {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::TempDir;
namespace fs = std::filesystem;

// One canned answer of the test server.
struct Reply {
  // In the plain path serve() sends status 204 with no body, even if body is set; the other paths
  // send the body whatever the status.
  int status = 200;
  std::string body;
  std::vector<std::size_t> chunks = {};  // sent chunked, in these sizes, when not empty
  // Announced beyond the body; after the body the connection closes, or with `stall` stays open
  // without another byte.
  std::size_t missing = 0;
  bool stall = false;
};

// Stands in for the platform launcher. It records each launch with its arguments and writes
// "launch" into events, the same log that the fixture's before_exit and exit_process hooks write
// to, so a test can check the order of the three steps.
class RecordingLauncher final : public platform::Launcher {
 public:
  Result<void> launch(const std::string& file, std::span<const std::string> arguments) override {
    launches.push_back({file, {arguments.begin(), arguments.end()}});
    events.push_back("launch");
    return fail(ErrorKind::io, "the shell refused");  // the updater must exit all the same
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> launches;
  std::vector<std::string> events;
};

class UpdaterTest : public ::testing::Test {
 protected:
  // Every GET reaches serve() whatever its path, so which paths exist is decided only by replies_
  // at the time of the request.
  UpdaterTest()
      : server_([this](httplib::Server& routes) {
          routes.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            serve(req, res);
          });
        }) {}

  // Keys are generated once for the whole suite; TearDownTestSuite deletes them in reverse order
  // of creation.
  static void SetUpTestSuite() {
    keys_folder_ = new TempDir;
    keys_ = new testing::MinisignKeys(testing::make_minisign_keys(keys_folder_->path()));
  }
  static void TearDownTestSuite() {
    delete keys_;
    delete keys_folder_;
  }

  // Logs the request's Accept and User-Agent headers and looks up the path while holding mutex_,
  // then answers outside the lock; an unknown path gets 404 with an empty body. There are three
  // reply shapes: with missing set, a declared length longer than the body; with no chunks, a
  // plain body; otherwise a chunked body.
  void serve(const httplib::Request& req, httplib::Response& res) {
    Reply reply;
    {
      std::lock_guard lock(mutex_);
      accept_headers_.push_back(req.get_header_value("Accept"));
      user_agents_.push_back(req.get_header_value("User-Agent"));
      auto it = replies_.find(req.path);
      if (it == replies_.end()) {
        res.status = 404;
        return;
      }
      // Copied rather than referenced, so answer() may replace the entry while this reply is still
      // being sent.
      reply = it->second;
    }
    res.status = reply.status;
    if (reply.missing != 0) {
      // Example: body {"version": (11 bytes) with missing 100 declares 111 bytes, so the client
      // reads 11 bytes and then sees the transfer closed with 100 bytes remaining.
      res.set_content_provider(reply.body.size() + reply.missing, "application/octet-stream",
                               [this, reply](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 sink.write(reply.body.data(), reply.body.size());
                                 // With stall the connection stays silent long enough for the
                                 // client's stall limit (one second in the broken-body test) to
                                 // trip before it closes.
                                 if (reply.stall) server_.linger(30s);
                                 // Returning false ends the provider, so the declared length is
                                 // never reached.
                                 return false;
                               });
      return;
    }
    if (reply.chunks.empty()) {
      if (reply.status != 204) res.set_content(reply.body, "application/octet-stream");
      return;
    }
    res.set_chunked_content_provider("application/octet-stream",
                                     [this, reply](std::size_t, httplib::DataSink& sink) {
                                       // The sizes must sum to at most body.size(). Example:
                                       // {1000, 1000, 500} over a 2500-byte package writes the
                                       // whole body in three pieces, with a 20 ms pause after each
                                       // so the client sees separate reads.
                                       std::size_t at = 0;
                                       for (std::size_t size : reply.chunks) {
                                         sink.write(reply.body.data() + at, size);
                                         at += size;
                                         server_.linger(20ms);
                                       }
                                       sink.done();
                                       return true;
                                     });
  }

  // Replaces any earlier Reply for the same path; the looped tests rely on this to change a path
  // between cases.
  void answer(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }

  // A package signed by the real minisign, and the manifest that offers it.
  std::string signed_package(const std::string& bytes, bool legacy = false) {
    // package.bin is overwritten on each call. Being a file, it is skipped by update_folders(),
    // which counts only directories. The result is the base64 of the signature made over exactly
    // these bytes; legacy asks for minisign's older signature form.
    const fs::path file = temp_ / "package.bin";
    testing::write_file(file, bytes);
    return testing::base64(testing::minisign_sign(*keys_, file, legacy));
  }

  // Sets up both halves of an offer: a manifest at /latest.json that names the version, the
  // /package address and a signature over bytes, and the package itself, optionally sent in
  // chunks.
  void offer_package(const std::string& version, const std::string& bytes,
                     std::vector<std::size_t> chunks = {}) {
    answer("/latest.json", {200, json{{"version", version},
                                      {"url", server_.url("/package")},
                                      {"signature", signed_package(bytes)}}
                                     .dump()});
    answer("/package", {200, bytes, std::move(chunks)});
  }

  // With no endpoints given, the only endpoint is this server's /latest.json. pubkey always comes
  // from the suite keys, so signatures from signed_package verify.
  UpdaterSettings settings(std::vector<std::string> endpoints = {}) {
    UpdaterSettings s;
    s.endpoints = endpoints.empty() ? std::vector<std::string>{server_.url("/latest.json")}
                                    : std::move(endpoints);
    s.pubkey = keys_->pubkey_setting();
    return s;
  }

  // The running version is fixed at 1.0.1, so a manifest offering 1.0.2 is newer. SYSTEMROOT is
  // the only variable answered, and only once a test sets system_root_. stall_limit_ is read when
  // the http_client lambda runs, so a test must set it before the updater asks for a client.
  UpdaterEnvironment environment(std::vector<std::string> arguments = {"/opt/quillmar/quillmar"}) {
    UpdaterEnvironment e;
    e.product_name = "Quillmar Ai";
    e.running_version = "1.0.1";
    e.arguments = std::move(arguments);
    e.program_path = [] { return Result<fs::path>{"/opt/quillmar/quillmar"}; };
    e.before_exit = [this] { launcher_->events.push_back("before exit"); };
    e.http_client = [this] {
      return platform::make_http_client(
          {.extra_root_pem = server_.root_pem(), .stall_limit = stall_limit_});
    };
    e.launcher = launcher_;
    e.environment_variable = [this](const char* name) -> std::optional<std::string> {
      if (std::string_view{name} == "SYSTEMROOT") return system_root_;
      return std::nullopt;
    };
    e.temporary_folder = [this] { return Result<fs::path>{temp_.path()}; };
    // Records the code instead of ending the process, so the test can inspect the outcome after an
    // install.
    e.exit_process = [this](int code) {
      exit_codes_.push_back(code);
      launcher_->events.push_back("exit");
    };
    return e;
  }

  // Expects building to succeed. Tests of build failures call Updater::build directly.
  Updater build(UpdaterSettings s, UpdaterEnvironment e) {
    auto updater = Updater::build(std::move(s), std::move(e));
    EXPECT_THAT(updater, IsOk());
    return std::move(*updater);
  }
  Updater build() { return build(settings(), environment()); }

  // Each chunk callback stores the chunk size and the total, which is nullopt when the reply gave
  // no length, as with chunked replies; completions counts calls of the finish callback.
  struct Progress {
    std::vector<std::pair<std::size_t, std::optional<std::uint64_t>>> chunks;
    int completions = 0;
  };
  Result<void> download_and_install(const Updater& updater, const UpdateOffer& offer,
                                    Progress& progress) {
    return updater.download_and_install(
        offer,
        [&](std::size_t chunk, std::optional<std::uint64_t> total) -> Result<void> {
          progress.chunks.emplace_back(chunk, total);
          return {};
        },
        [&]() -> Result<void> {
          ++progress.completions;
          return {};
        });
  }

  // Only directories directly inside temp_ count, since the updater makes its per-update folder
  // there.
  std::vector<fs::path> update_folders() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
      if (entry.is_directory()) out.push_back(entry.path());
    }
    return out;
  }

  // Owned by the suite through SetUpTestSuite and TearDownTestSuite, not by any single test.
  static inline TempDir* keys_folder_ = nullptr;
  static inline testing::MinisignKeys* keys_ = nullptr;
  // Per test, and also handed to the updater as its temporary folder.
  TempDir temp_;
  std::shared_ptr<RecordingLauncher> launcher_ = std::make_shared<RecordingLauncher>();
  // Stays empty unless a test sets it, and SYSTEMROOT lookups return it.
  std::optional<std::string> system_root_;
  std::chrono::seconds stall_limit_ = 5s;
  std::vector<int> exit_codes_;
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> accept_headers_;
  std::vector<std::string> user_agents_;
  // Declared last, so it is built after mutex_ and replies_, which its handler uses, and destroyed
  // before them.
  testing::HttpsTestServer server_;
};

// Each failing case calls Updater::build directly. A program path with no parent folder,
// "quillmar", is refused because no extract folder can be derived from it.
TEST_F(UpdaterTest, BuildNeedsEndpointsAndTheProgramsPath) {
  auto no_endpoints = Updater::build(UpdaterSettings{}, environment());
  ASSERT_FALSE(no_endpoints);
  EXPECT_EQ(no_endpoints.error().debug(),
            "EmptyEndpoints(\"Updater does not have any endpoints set.\")");

  auto e = environment();
  e.program_path = [] {
    return Result<fs::path>{fail(ErrorKind::io, "No such file or directory")};
  };
  auto no_path = Updater::build(settings(), std::move(e));
  ASSERT_FALSE(no_path);
  EXPECT_EQ(no_path.error().debug(), "Io(\"No such file or directory\")");

  // e was moved from above; assigning a fresh environment makes it usable again.
  e = environment();
  e.launcher = nullptr;
  auto no_launcher = Updater::build(settings(), std::move(e));
  EXPECT_THAT(no_launcher, FailsWithMessage("the updater needs an HTTP client and a launcher"));

  e = environment();
  e.program_path = [] { return Result<fs::path>{"quillmar"}; };
  auto no_folder = Updater::build(settings(), std::move(e));
  EXPECT_THAT(no_folder, FailsWithMessage("Failed to determine updater package extract path."));
}

// Each case reuses /latest.json with a fresh updater, comparing against the running 1.0.1. The
// leading "v" of "v1.0.2" is dropped from the offered version. A manifest with a platforms object
// that lacks windows-x86_64 fails only when its version is newer.
TEST_F(UpdaterTest, CheckOffersOnlyANewerRelease) {
  struct Case {
    const char* name;
    Reply reply;
    std::optional<std::string> offered;
    std::string error = "";
    bool insecure_allowed = false;
  };
  const std::string url = server_.url("/p");
  // The same server over plain http. It is only checked against the secure-protocol rule and never
  // fetched, since check() does not download.
  const std::string plain_url = "http://127.0.0.1:" + std::to_string(server_.port()) + "/p";
  auto manifest = [&](json m) { return Reply{200, m.dump()}; };
  const Case cases[] = {
      {"204", {204, ""}, std::nullopt},
      {"equal version", manifest({{"version", "1.0.1"}, {"url", url}, {"signature", "s"}}),
       std::nullopt},
      {"older version", manifest({{"version", "1.0.0"}, {"url", url}, {"signature", "s"}}),
       std::nullopt},
      {"newer version", manifest({{"version", "v1.0.2"}, {"url", url}, {"signature", "s"}}),
       "1.0.2"},
      {"no platform entry, not newer",
       manifest({{"version", "1.0.1"}, {"platforms", json::object()}}), std::nullopt},
      {"no platform entry, newer", manifest({{"version", "1.0.2"}, {"platforms", json::object()}}),
       std::nullopt,
       "TargetNotFound(\"the platform `windows-x86_64` was not found on the response `platforms` "
       "object\")"},
      {"500",
       {500, "oops"},
       std::nullopt,
       "ReleaseNotFound(\"Could not fetch a valid release JSON from the remote\")"},
      {"not JSON",
       {200, "<html>"},
       std::nullopt,
       "Network(\"error decoding response body: [json.exception.parse_error.101] parse error at "
       "line 1, column 1: syntax error while parsing value - invalid literal; last read: '<'\")"},
      {"manifest refused", manifest({{"version", "1.0.2"}}), std::nullopt,
       "Serialization(\"the `url` field was not set on the updater response\")"},
      {"http package address",
       manifest({{"version", "1.0.2"}, {"url", plain_url}, {"signature", "s"}}), std::nullopt,
       "InsecureTransportProtocol(\"The configured updater endpoint must use a secure protocol "
       "like `https`.\")"},
      {"http package address in platforms",
       manifest({{"version", "1.0.2"},
                 {"platforms", {{"windows-x86_64", {{"url", plain_url}, {"signature", "s"}}}}}}),
       std::nullopt,
       "InsecureTransportProtocol(\"The configured updater endpoint must use a secure protocol "
       "like `https`.\")"},
      {"http package address allowed",
       manifest({{"version", "1.0.2"}, {"url", plain_url}, {"signature", "s"}}), "1.0.2", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("/latest.json", c.reply);
    UpdaterSettings s = settings();
    s.dangerous_insecure_transport_protocol = c.insecure_allowed;
    auto r = build(std::move(s), environment()).check();
    if (!c.error.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().debug(), c.error);
      continue;
    }
    ASSERT_THAT(r, IsOk());
    EXPECT_EQ(r->has_value(), c.offered.has_value());
    if (*r && c.offered) {
      EXPECT_EQ((*r)->version, *c.offered);
      EXPECT_EQ((*r)->current_version, "1.0.1");
      EXPECT_EQ((*r)->download_url, c.insecure_allowed ? plain_url : url);
    }
  }
  // The first request of the run is a manifest fetch, sent with an Accept header of JSON.
  EXPECT_EQ(accept_headers_.front(), "application/json");
}

// An unreachable address, a 404 and a refused manifest are each passed over in favour of the next
// endpoint; the check fails only when no endpoint gives a usable answer.
TEST_F(UpdaterTest, CheckTriesTheEndpointsInOrder) {
  answer("/bad.json", {200, json{{"version", "1.0.2"}}.dump()});
  answer("/good.json",
         {200, json{{"version", "1.0.3"}, {"url", server_.url("/p")}, {"signature", "s"}}.dump()});
  // The test expects nothing to answer at this address.
  const std::string unreachable = "https://127.0.0.1:1/latest.json";

  auto first_fails =
      build(settings({unreachable, server_.url("/missing.json"), server_.url("/good.json")}),
            environment())
          .check();
  ASSERT_THAT(first_fails, IsOk());
  ASSERT_TRUE(*first_fails);
  EXPECT_EQ((*first_fails)->version, "1.0.3");

  // A refused manifest is forgotten once a later endpoint answers with a good one.
  auto recovered =
      build(settings({server_.url("/bad.json"), server_.url("/good.json")}), environment()).check();
  ASSERT_TRUE(recovered && *recovered);

  // A good manifest ends the search, so the refused one after it is never fetched.
  auto last_refused =
      build(settings({server_.url("/good.json"), server_.url("/bad.json")}), environment()).check();
  ASSERT_TRUE(last_refused && *last_refused);

  auto all_unreachable = build(settings({unreachable}), environment()).check();
  EXPECT_THAT(all_unreachable,
              FailsWithMessage("Could not fetch a valid release JSON from the remote"));
}

// An answer of 200 whose body breaks off or stalls, even before its first byte, fails the check
// at once with the client's error instead of going on to the next endpoint.
TEST_F(UpdaterTest, ABrokenManifestBodyFailsTheCheckAtOnce) {
  // A short limit keeps the stall case to about one second.
  stall_limit_ = 1s;
  answer("/good.json",
         {200, json{{"version", "1.0.3"}, {"url", server_.url("/p")}, {"signature", "s"}}.dump()});
  struct Case {
    const char* name;
    Reply reply;
    std::string detail;
  };
  const Case cases[] = {
      {"closed before the body",
       {.body = "", .missing = 100},
       "transfer closed with 100 bytes remaining to read"},
      {"closed inside the body",
       {.body = "{\"version\":", .missing = 100},
       "transfer closed with 100 bytes remaining to read"},
      {"stalled before the body",
       {.body = "", .missing = 100, .stall = true},
       "Operation too slow. Less than 1 bytes/sec transferred the last 1 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("/broken.json", c.reply);
    const std::string broken = server_.url("/broken.json");
    // /good.json sits behind the broken endpoint; the error shows the updater never reached it.
    auto r = build(settings({broken, server_.url("/good.json")}), environment()).check();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().debug(),
              "Network(\"error sending request for url (" + broken + "): " + c.detail + "\")");
  }
}

// The placeholders fill in as 1.0.1, windows and x86_64. Only the filled path answers 204 and any
// other path gets 404, so an ok check shows the request went there.
TEST_F(UpdaterTest, EndpointPlaceholdersAreFilledIn) {
  answer("/1.0.1/windows/x86_64/latest.json", {204, ""});
  answer("/q", {204, ""});
  auto path_form =
      build(settings({server_.url("/{{current_version}}/{{target}}/{{arch}}/latest.json")}),
            environment())
          .check();
  ASSERT_THAT(path_form, IsOk());
  EXPECT_FALSE(*path_form);
  // fill_endpoint_placeholders inserts the version it is given unchanged; encode_version_for_url
  // is what turns '+' into %2B.
  EXPECT_EQ(fill_endpoint_placeholders("https://u.test/q?v={{current_version}}&t={{target}}",
                                       "1.0.1%2Bb"),
            "https://u.test/q?v=1.0.1%2Bb&t=windows");
  EXPECT_EQ(encode_version_for_url("1.0.1+build.5"), "1.0.1%2Bbuild.5");
}

TEST_F(UpdaterTest, DownloadsChecksAndStartsAnExecutableInstaller) {
  // 2 + 2498 = 2500 bytes, split by the server into 1000, 1000 and 500. A chunked reply carries no
  // length, so every progress total is nullopt.
  const std::string package = "MZ" + std::string(2498, 'p');
  offer_package("1.0.2", package, {1000, 1000, 500});
  const Updater updater = build();
  auto offer = updater.check();
  ASSERT_THAT(offer, IsOk());
  ASSERT_TRUE(*offer) << "no offer";

  Progress progress;
  auto r = download_and_install(updater, **offer, progress);
  ASSERT_THAT(r, IsOk());
  using Chunk = std::pair<std::size_t, std::optional<std::uint64_t>>;
  EXPECT_EQ(progress.chunks,
            (std::vector<Chunk>{{1000, std::nullopt}, {1000, std::nullopt}, {500, std::nullopt}}));
  EXPECT_EQ(progress.completions, 1);
  EXPECT_EQ(accept_headers_,
            (std::vector<std::string>{"application/json", "application/octet-stream"}));
  // The manifest request and the package request send the same User-Agent, built from the running
  // version.
  EXPECT_EQ(user_agents_, (std::vector<std::string>(2, "quillmar-updater/1.0.1")));

  auto folders = update_folders();
  ASSERT_EQ(folders.size(), 1u);
  // The folder name has a suffix after "-updater-" that the test does not pin down.
  EXPECT_TRUE(folders[0].filename().string().starts_with("Quillmar Ai-1.0.2-updater-"));
  const fs::path installer = folders[0] / "Quillmar Ai-1.0.2-installer.exe";
  EXPECT_EQ(testing::read_file(installer), package);
  ASSERT_EQ(launcher_->launches.size(), 1u);
  EXPECT_EQ(launcher_->launches[0].first, installer.string());
  EXPECT_EQ(join_arguments(launcher_->launches[0].second), "/P /R /UPDATE /ARGS");
  // The before-exit hook runs before the launch, and the exit with code 0 still follows even
  // though the launch failed.
  EXPECT_EQ(launcher_->events, (std::vector<std::string>{"before exit", "launch", "exit"}));
  EXPECT_EQ(exit_codes_, std::vector<int>{0});
}

TEST_F(UpdaterTest, StartsAWindowsInstallerPackageThroughMsiexec) {
  // The leading eight bytes send the package down the msiexec path, as the assertions below show.
  const std::string package = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "msi body";
  offer_package("1.0.2", package);
  // The msiexec path checked below is built from this value.
  system_root_ = "C:\\Windows";
  const Updater updater = build(settings(), environment({"/opt/quillmar/quillmar", "--mode=a b"}));
  auto offer = updater.check();
  ASSERT_TRUE(offer && *offer);
  Progress progress;
  ASSERT_TRUE(download_and_install(updater, **offer, progress));
  using Chunk = std::pair<std::size_t, std::optional<std::uint64_t>>;
  // A plain reply carries a length, so the single chunk reports the full size as its total.
  EXPECT_EQ(progress.chunks, (std::vector<Chunk>{{package.size(), package.size()}}));

  auto folders = update_folders();
  ASSERT_EQ(folders.size(), 1u);
  const std::string msi = (folders[0] / "Quillmar Ai-1.0.2-installer.msi").string();
  ASSERT_EQ(launcher_->launches.size(), 1u);
  EXPECT_EQ(launcher_->launches[0].first, "C:\\Windows\\System32\\msiexec.exe");
  // The msi path is quoted. The program path is dropped from the arguments, and the remaining one,
  // --mode=a b, contains a space, so it is wrapped in doubled quotes inside the quoted
  // LAUNCHAPPARGS value.
  EXPECT_EQ(
      launcher_->launches[0].second,
      (std::vector<std::string>{"/i", "\"" + msi + "\"", "/passive", "/promptrestart",
                                "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"--mode=\"\"a b\"\"\""}));
}

// Every zip entry is extracted into the update folder, and setup.exe is started with the /P /R
// /UPDATE /ARGS prefix.
TEST_F(UpdaterTest, StartsTheInstallerFromAZipPackage) {
  auto zip = testing::make_zip({{"notes.txt", "read me"}, {"setup.exe", "MZ installer"}});
  offer_package("1.0.2", std::string(zip.begin(), zip.end()));
  const Updater updater = build(settings(), environment({"/opt/quillmar/quillmar", "--x"}));
  auto offer = updater.check();
  ASSERT_TRUE(offer && *offer);
  Progress progress;
  ASSERT_TRUE(download_and_install(updater, **offer, progress));
  auto folders = update_folders();
  ASSERT_EQ(folders.size(), 1u);
  ASSERT_EQ(launcher_->launches.size(), 1u);
  EXPECT_EQ(launcher_->launches[0].first, (folders[0] / "setup.exe").string());
  EXPECT_EQ(join_arguments(launcher_->launches[0].second), "/P /R /UPDATE /ARGS --x");
  EXPECT_EQ(testing::read_file(folders[0] / "notes.txt"), "read me");
}

// Each case starts from a real offer for exe, then arrange breaks one step through the offer or
// the settings. A request failure stops before any progress. Signature, key and format failures
// come after the whole body was read and the finish callback ran. Only the zip case leaves a
// folder, because it fails after the folder was made.
TEST_F(UpdaterTest, FailuresLeaveNothingStarted) {
  const std::string exe = "MZ" + std::string(100, 'e');
  struct Case {
    const char* name;
    std::function<void(UpdateOffer&, UpdaterSettings&)> arrange;
    std::string error;
    std::size_t progress_lines;
    bool completed;
    bool folder_made;
  };
  const Case cases[] = {
      {"404", [&](UpdateOffer& o, UpdaterSettings&) { o.download_url = server_.url("/nothing"); },
       "Network(\"`Download request failed with status: 404 Not Found`\")", 0, false, false},
      {"404 that breaks off before its body",
       [&](UpdateOffer& o, UpdaterSettings&) {
         // A 404 whose body breaks off still reports the status, not the broken transfer.
         answer("/cut", {.status = 404, .body = "", .missing = 100});
         o.download_url = server_.url("/cut");
       },
       "Network(\"`Download request failed with status: 404 Not Found`\")", 0, false, false},
      {"unknown status phrase",
       [&](UpdateOffer& o, UpdaterSettings&) {
         answer("/odd", {599, "x"});
         o.download_url = server_.url("/odd");
       },
       "Network(\"`Download request failed with status: 599 <unknown status code>`\")", 0, false,
       false},
      {"tampered package",
       [&](UpdateOffer&, UpdaterSettings&) {
         // The signature stays the same while the package gains one byte.
         answer("/package", {200, exe + "!"});
       },
       "Signature(\"the signature does not match the data\")", 1, true, false},
      {"bad base64 key", [](UpdateOffer&, UpdaterSettings& s) { s.pubkey = "not base64!"; },
       "Base64(\"invalid base64 text at byte 3\")", 1, true, false},
      {"signature not UTF-8",
       [](UpdateOffer& o, UpdaterSettings&) { o.signature = testing::base64("\xff\xfe"); },
       "SignatureUtf8(\"the base64 text \\\"//4=\\\" does not decode to UTF-8 text; it must be the "
       "contents of the signature file generated for the update package\")",
       1, true, false},
      {"unknown package kind",
       [&](UpdateOffer& o, UpdaterSettings&) {
         answer("/text", {200, "plain text"});
         o.download_url = server_.url("/text");
         o.signature = signed_package("plain text");
       },
       "InvalidUpdaterFormat(\"invalid updater binary format\")", 1, true, false},
      {"zip without installer",
       [&](UpdateOffer& o, UpdaterSettings&) {
         // An entry whose name differs only in case from setup.exe is not taken as the installer.
         auto zip = testing::make_zip({{"SETUP.EXE", "MZ"}});
         std::string bytes(zip.begin(), zip.end());
         answer("/zip", {200, bytes});
         o.download_url = server_.url("/zip");
         o.signature = signed_package(bytes);
       },
       "BinaryNotFoundInArchive(\"binary for the current target not found in the archive\")", 1,
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Re-offered each round, because some cases replace /package.
    offer_package("1.0.2", exe);
    UpdaterSettings s = settings();
    // probe, built with default settings, only yields the offer; the updater under test uses the
    // arranged settings.
    const Updater probe = build();
    auto offer = probe.check();
    ASSERT_TRUE(offer && *offer);
    c.arrange(**offer, s);
    const Updater updater = build(std::move(s), environment());
    Progress progress;
    auto r = download_and_install(updater, **offer, progress);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().debug(), c.error);
    EXPECT_EQ(progress.chunks.size(), c.progress_lines);
    EXPECT_EQ(progress.completions, c.completed ? 1 : 0);
    EXPECT_EQ(update_folders().size(), c.folder_made ? 1u : 0u);
    EXPECT_TRUE(launcher_->launches.empty());
    EXPECT_TRUE(exit_codes_.empty());
    // Cleared so that the next case's folder count starts at zero.
    for (const auto& folder : update_folders()) fs::remove_all(folder);
  }
}

TEST_F(UpdaterTest, AcceptsLegacySignaturesAndEmptyPackagesReachTheKindCheck) {
  const std::string exe = "MZ legacy";
  answer("/package", {200, exe});
  // Built by hand, bypassing check(). legacy = true signs in minisign's older form, which the
  // install still accepts.
  UpdateOffer offer{"1.0.2", "1.0.1", {}, {}, server_.url("/package"), signed_package(exe, true),
                    {}};
  Progress progress;
  ASSERT_TRUE(download_and_install(build(), offer, progress));
  EXPECT_EQ(launcher_->launches.size(), 1u);

  answer("/empty", {200, ""});
  // An empty body makes no progress calls but still reaches the finish callback, then fails at the
  // kind check rather than at download or signature.
  UpdateOffer empty{"1.0.2", "1.0.1", {}, {}, server_.url("/empty"), signed_package(""), {}};
  Progress none;
  auto r = download_and_install(build(), empty, none);
  EXPECT_THAT(r, FailsWithMessage("invalid updater binary format"));
  EXPECT_TRUE(none.chunks.empty());
  EXPECT_EQ(none.completions, 1);
}

}  // namespace
}  // namespace quillmar::plugins::updater

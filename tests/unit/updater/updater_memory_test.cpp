// What the updater holds in memory while it reads, whatever the server announces or sends.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "plugins/updater/updater.h"
#include "support/https_test_server.h"
#include "support/result_matchers.h"

namespace quillmar::plugins::updater {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kOneGiB = std::size_t{1} << 30;

// A field of /proc/self/status ("VmRSS", "VmHWM", "VmSize") in bytes.
std::size_t status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  ADD_FAILURE() << "no " << field << " in /proc/self/status";
  return 0;
}

// Starts the peak resident size afresh from the present one.
void reset_peak_resident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

class UpdaterMemoryTest : public ::testing::Test {
 protected:
  UpdaterMemoryTest() : server_([this](httplib::Server& routes) { add_routes(routes); }) {}

  void add_routes(httplib::Server& routes) {
    // A manifest that does not end: "[0,0,0,..." up to a guard far past any sane manifest.
    routes.Get("/endless.json", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider(
          "application/json",
          [this, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
            if (sent == 0 && !sink.write("[", 1)) return false;
            if (sent >= 64 * kMiB || stopping()) {
              sink.done();
              return true;
            }
            sent += block().size();
            return sink.write(block().data(), block().size());
          });
    });
    // 1 GiB announced; three chunks of 1000 bytes a while apart, then nothing.
    routes.Get("/announced", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kOneGiB, "application/octet-stream",
                               [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 for (int i = 0; i < 3; ++i) {
                                   sink.write(block().data(), 1000);
                                   server_.linger(200ms);
                                 }
                                 server_.linger(20s);
                                 return false;
                               });
    });
    // 1 GiB announced and sent as fast as the client takes it.
    routes.Get("/flood", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kOneGiB, "application/octet-stream",
                               [this](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                 return !stopping() && sink.write(block().data(),
                                                                  std::min(length, block().size()));
                               });
    });
  }

  static const std::string& block() {
    static const std::string bytes = [] {
      std::string b;
      while (b.size() < 64 * 1024) b += "0,";
      return b;
    }();
    return bytes;
  }
  bool stopping() const { return server_.stopping(); }

  Updater updater() const {
    UpdaterSettings settings;
    settings.endpoints = {server_.url("/endless.json")};
    settings.pubkey = "unused";
    UpdaterEnvironment environment;
    environment.product_name = "Quillmar Ai";
    environment.running_version = "1.0.1";
    environment.program_path = [] { return Result<std::filesystem::path>{"/opt/q/quillmar"}; };
    environment.http_client = [this] {
      return platform::make_http_client({.extra_root_pem = server_.root_pem(), .stall_limit = 5s});
    };
    environment.launcher = std::make_shared<platform::DetachedLauncher>();
    auto built = Updater::build(std::move(settings), std::move(environment));
    EXPECT_THAT(built, IsOk());
    return std::move(*built);
  }

  UpdateOffer offer(const std::string& path) const {
    UpdateOffer o;
    o.version = "1.0.2";
    o.current_version = "1.0.1";
    o.download_url = server_.url(path);
    return o;
  }

  testing::HttpsTestServer server_;
};

TEST_F(UpdaterMemoryTest, AnEndlessManifestIsRefusedWhileItIsRead) {
  reset_peak_resident();
  const std::size_t before = status_bytes("VmHWM");
  auto r = updater().check();
  const std::size_t growth = status_bytes("VmHWM") - before;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().debug(),
            "ManifestTooLarge(\"the release JSON from the remote is larger than the 4 MiB a "
            "manifest may have\")");
  EXPECT_LT(growth, 32 * kMiB);
}

TEST_F(UpdaterMemoryTest, AnAnnouncedSizeTakesNoMemoryBeforeTheData) {
  const std::size_t before = status_bytes("VmRSS");
  std::vector<std::size_t> resident_growth;  // at each chunk, after the ones before it
  std::vector<std::optional<std::uint64_t>> totals;
  auto r = updater().download(
      offer("/announced"),
      [&](std::size_t, std::optional<std::uint64_t> total) -> Result<void> {
        const std::size_t now = status_bytes("VmRSS");
        resident_growth.push_back(now > before ? now - before : 0);
        totals.push_back(total);
        if (resident_growth.size() == 2) return fail(ErrorKind::test, "seen enough");
        return {};
      },
      [] { return Result<void>{}; });
  ASSERT_FALSE(r);
  ASSERT_EQ(r.error().debug(), "Test(\"seen enough\")") << "the chunks came together";
  EXPECT_EQ(totals.front(), kOneGiB);
  for (std::size_t growth : resident_growth) EXPECT_LT(growth, 64 * kMiB);
}

// The address space of the child is capped a fixed step above what it uses when the package
// starts to arrive. The buffer's growth to 128 MiB is then the request that cannot be met,
// whether the kernel counts a moved mapping once or twice: up to 64 MiB fits.
TEST_F(UpdaterMemoryTest, ExhaustedMemoryEndsWithTheOneReportAndTheFailFastEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto download_under_a_cap = [this] {
    bool capped = false;
    auto r = updater().download(
        offer("/flood"),
        [&](std::size_t, std::optional<std::uint64_t>) -> Result<void> {
          if (!capped) {
            capped = true;
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = status_bytes("VmSize") + 112 * kMiB;
            ::setrlimit(RLIMIT_AS, &limit);
          }
          return {};
        },
        [] { return Result<void>{}; });
    std::fprintf(stderr, "the download ended: %s\n", r ? "complete" : r.error().debug().c_str());
    std::_Exit(0);
  };
  EXPECT_EXIT(download_under_a_cap(), ::testing::KilledBySignal(SIGABRT),
              "^memory allocation of 134217728 bytes failed\n$");
}

}  // namespace
}  // namespace quillmar::plugins::updater

// Download of a 256 MiB package from a loopback HTTPS server through the updater's download
// step beside curl, and its signature check beside minisign, with the peak memory of each.
// Every measured step runs in a process of its own, started from a small parent, so that peak
// memory is that step's alone. Prints figures; asserts nothing.
#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "plugins/updater/updater.h"
#include "support/https_test_server.h"
#include "support/temp_dir.h"

namespace {

using namespace quillmar;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// 256 << 20 is 268,435,456 bytes. Every measurement is repeated kRounds times.
constexpr std::size_t kPackageSize = std::size_t{256} << 20;
constexpr int kRounds = 5;

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

// The argv strings must outlive the call. execvp searches PATH, and a child that cannot exec exits
// with 127, which run_program then reports as a failure.
pid_t start_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return child;
}

// Quotes each argument, sends all output to /dev/null and ignores the exit status.
void run_quietly(const std::vector<std::string>& argv) {
  std::string command;
  for (const auto& a : argv) command += "'" + a + "' ";
  (void)std::system((command + ">/dev/null 2>&1").c_str());
}

// Runs a program to its end and takes its wall time and peak resident memory.
Run run_program(const std::vector<std::string>& argv) {
  // Wall time includes fork and exec. wait4 returns the child's rusage, whose ru_maxrss Linux
  // gives in KiB, hence peak_kib. A failed run is printed but still counted.
  auto started = Clock::now();
  pid_t child = start_program(argv);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("  %s failed\n", argv[0].c_str());
  return {std::chrono::duration<double>(Clock::now() - started).count(), usage.ru_maxrss};
}

std::string base64(const std::string& bytes) {
  // The encoded length from sodium includes the terminating NUL, so the string is sized for it and
  // then shortened by one.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

plugins::updater::Updater make_updater(const std::string& root_pem, const std::string& pubkey) {
  plugins::updater::UpdaterSettings settings;
  settings.endpoints = {"https://127.0.0.1/latest.json"};
  settings.pubkey = pubkey;
  plugins::updater::UpdaterEnvironment environment;
  environment.product_name = "Quillmar Ai";
  environment.running_version = "1.0.1";
  environment.program_path = [] { return Result<fs::path>{"/opt/quillmar/quillmar"}; };
  // The HTTP client trusts the extra root PEM, so the loopback server's certificate verifies. A
  // failed build prints its debug text and exits with 1.
  environment.http_client = [root_pem] {
    return platform::make_http_client({.extra_root_pem = root_pem});
  };
  environment.launcher = std::make_shared<platform::DetachedLauncher>();
  auto built = plugins::updater::Updater::build(std::move(settings), std::move(environment));
  if (!built) {
    std::fprintf(stderr, "%s\n", built.error().debug().c_str());
    std::exit(1);
  }
  return std::move(*built);
}

// Server mode: serves the package until it is ended, and leaves the package, the root and the
// port in `folder`.
int serve(const fs::path& folder) {
  // Filled with 64-bit words from the fixed seed 7, so every run serves identical bytes. 256 MiB
  // is a multiple of 8, so the loop covers the whole buffer before the first two bytes are
  // overwritten.
  std::string package(kPackageSize, '\0');
  std::mt19937_64 random(7);
  for (std::size_t i = 0; i + 8 <= package.size(); i += 8) {
    auto word = random();
    std::memcpy(package.data() + i, &word, 8);
  }
  package[0] = 'M';
  package[1] = 'Z';
  std::ofstream(folder / "package.bin", std::ios::binary)
      .write(package.data(), static_cast<std::streamsize>(package.size()));
  testing::HttpsTestServer server([&](httplib::Server& routes) {
    routes.Get("/package", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(
          package.size(), "application/octet-stream",
          [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Each call writes at most 64 KiB from the requested offset, so the body is streamed
            // in slices rather than as one write.
            sink.write(package.data() + offset, std::min<std::size_t>(length, 1 << 16));
            return true;
          });
    });
  });
  std::ofstream(folder / "root.pem") << server.root_pem();
  // The port is written under a temporary name and renamed into place, so the polling parent never
  // reads a half-written number. root.pem is complete before the rename.
  std::ofstream(folder / "port.tmp") << server.port();
  fs::rename(folder / "port.tmp", folder / "port");
  // Only the parent's SIGTERM ends this process; the loop keeps the server alive until then.
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Download mode: the updater's download step alone, as the self-update flow runs it.
int download(const std::string& url, const fs::path& root_file) {
  auto updater = make_updater(read_file(root_file), "");
  plugins::updater::UpdateOffer offer;
  offer.download_url = url;
  std::uint64_t received = 0;
  auto started = Clock::now();
  // The progress callback sums chunk sizes. Success requires both the returned package and that
  // sum to equal kPackageSize.
  auto package = updater.download(
      offer,
      [&](std::size_t chunk, std::optional<std::uint64_t>) -> Result<void> {
        received += chunk;
        return {};
      },
      []() -> Result<void> { return {}; });
  if (!package || package->size() != kPackageSize || received != kPackageSize) {
    std::fprintf(stderr, "download failed: %s\n",
                 package ? "wrong size" : package.error().debug().c_str());
    return 1;
  }
  // Only the download call is timed, not the updater build or the process start. The figure goes
  // beside the root file, where the parent reads it.
  std::ofstream(root_file.string() + ".seconds")
      << std::chrono::duration<double>(Clock::now() - started).count();
  return 0;
}

// Verify mode: the package is read into memory first, as the download leaves it, and then the
// signature check alone is timed.
int verify(const fs::path& pub, const fs::path& sig, const fs::path& file) {
  // No root is needed here. The raw key and signature files are base64-encoded into the settings
  // and the offer.
  auto updater = make_updater("", base64(read_file(pub)));
  plugins::updater::UpdateOffer offer;
  offer.signature = base64(read_file(sig));
  std::string package(fs::file_size(file), '\0');
  std::ifstream(file, std::ios::binary)
      .read(package.data(), static_cast<std::streamsize>(package.size()));
  std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(package.data()),
                                      package.size()};
  // The timer starts after the package is in memory, so file reading is excluded from the figure.
  auto started = Clock::now();
  auto verified = updater.verify_signature(offer, bytes);
  double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  if (!verified) {
    std::fprintf(stderr, "verification failed: %s\n", verified.error().debug().c_str());
    return 1;
  }
  std::ofstream(file.string() + ".seconds") << seconds;
  return 0;
}

// Takes the vector by value, so sorting leaves the caller's order intact. It returns the upper
// middle value, which is the third of five.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Prints the median time, the throughput in MiB/s and the largest peak across runs, truncated to
// MiB. A median of 0.5 s gives 512 MiB/s. A positive reference adds the time ratio.
double report(const char* name, const std::vector<Run>& runs, double reference) {
  std::vector<double> times;
  long peak = 0;
  for (const auto& r : runs) {
    times.push_back(r.seconds);
    peak = std::max(peak, r.peak_kib);
  }
  double m = median(times);
  std::printf("%-28s median %.3f s (%4.0f MiB/s)  peak RSS %4ld MiB", name, m,
              kPackageSize / 1048576.0 / m, peak / 1024);
  if (reference > 0) std::printf("  time ratio %.2fx", m / reference);
  std::printf("\n");
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  // The three child modes are picked by argument count and flag and return before any parent-only
  // setup. The parent starts itself again through /proc/self/exe with these flags.
  if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) return serve(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--download") == 0) return download(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "--verify") == 0) return verify(argv[2], argv[3], argv[4]);
  if (sodium_init() < 0) return 1;

  testing::TempDir work;
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  pid_t server = start_program({self, "--serve", work.path().string()});
  // Waits up to 3000 × 10 ms, which is 30 s, for the port file. If it never appears, read_file
  // returns empty text and the URL has no port.
  for (int i = 0; i < 3000 && !fs::exists(work / "port"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string url = "https://127.0.0.1:" + read_file(work / "port") + "/package";
  const std::string root = (work / "root.pem").string();

  std::printf("package: %zu MiB from %s, %d rounds, curl and updater alternating\n",
              kPackageSize >> 20, url.c_str(), kRounds);
  // Besides /dev/null, curl into a memory file system: it then pays for 256 MiB of fresh pages
  // as the updater, which must hold the package in memory, does.
  const std::string in_memory = "/dev/shm/quillmar-bench-" + std::to_string(::getpid());
  std::vector<Run> curl_runs, curl_memory_runs, updater_runs;
  std::vector<double> step_times;
  // The three downloads alternate within each round, so slow drift in the machine spreads over all
  // of them.
  for (int round = 0; round < kRounds; ++round) {
    curl_runs.push_back(run_program({"curl", "-s", "-o", "/dev/null", "--cacert", root, url}));
    updater_runs.push_back(run_program({self, "--download", url, root}));
    // The download mode writes its time to root + ".seconds", because it received root as its root
    // file.
    step_times.push_back(std::stod(read_file(root + ".seconds")));
    curl_memory_runs.push_back(run_program({"curl", "-s", "-o", in_memory, "--cacert", root, url}));
    // Removed each round, so the next curl pays for fresh pages again.
    fs::remove(in_memory);
  }
  double curl_time = report("curl -o /dev/null", curl_runs, 0);
  double curl_memory_time = report("curl -o /dev/shm/...", curl_memory_runs, 0);
  report("updater download (process)", updater_runs, curl_time);
  std::printf("%-28s median %.3f s  time ratio %.2fx\n", "updater download step alone",
              median(step_times), median(step_times) / curl_time);
  // The updater's whole-process median divided by the median for curl writing into memory.
  std::printf("%-28s time ratio to curl into memory %.2fx\n", "",
              median([&] {
                std::vector<double> t;
                for (const auto& r : updater_runs) t.push_back(r.seconds);
                return t;
              }()) /
                  curl_memory_time);

  const fs::path file = work / "package.bin", pub = work / "key.pub", sec = work / "key.sec",
                 sig = work / "package.bin.minisig";
  // Generates a key pair without a password in the work folder. The signature then goes to
  // package.bin.minisig, the name sig expects.
  run_quietly({"minisign", "-G", "-W", "-p", pub.string(), "-s", sec.string()});
  run_program({"minisign", "-S", "-W", "-s", sec.string(), "-m", file.string()});
  std::vector<Run> minisign_runs, check_runs;
  std::vector<double> check_times;
  for (int round = 0; round < kRounds; ++round) {
    minisign_runs.push_back(run_program(
        {"minisign", "-V", "-q", "-p", pub.string(), "-x", sig.string(), "-m", file.string()}));
    check_runs.push_back(
        run_program({self, "--verify", pub.string(), sig.string(), file.string()}));
    // The verify mode writes its time beside the package file.
    check_times.push_back(std::stod(read_file(file.string() + ".seconds")));
  }
  double minisign_time = report("minisign -Vm (whole run)", minisign_runs, 0);
  long check_peak = 0;
  // The check's peak is the highest across rounds and includes the whole package read in before
  // timing.
  for (const auto& r : check_runs) check_peak = std::max(check_peak, r.peak_kib);
  double check = median(check_times);
  std::printf("%-28s median %.3f s  time ratio %.2fx  peak RSS %ld MiB (package read in first)\n",
              "updater signature check", check, check / minisign_time, check_peak / 1024);

  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  return 0;
}

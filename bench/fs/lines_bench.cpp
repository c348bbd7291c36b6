// One long line read through the fs plugin's line reader ("read_text_file_lines_next") beside
// std::getline over the same file, for lines of growing length. Linear reading keeps the ratio
// flat as the line grows. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/fs/fs_facility.h"
#include "support/temp_dir.h"

namespace {

using namespace quillmar;
using Clock = std::chrono::steady_clock;
namespace stdfs = std::filesystem;

// Each figure is the fastest of three runs, which takes the least disturbed one.
constexpr int kRounds = 3;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double best_of(const auto& run) {
  // Starting at 1e30 guarantees the first round becomes the best.
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) best = std::min(best, run());
  return best;
}

plugins::fs::FsRequest args(nlohmann::json value) {
  plugins::fs::FsRequest request;
  request.args = std::move(value);
  return request;
}

// Times the open, one next call and the close together. The file is a single line, so one next
// call reads all of it. The rid returned by the open call is passed back to next and close. An
// open or read error throws; the close result is ignored.
double plugin_read(plugins::fs::FsFacility& facility, const stdfs::path& file) {
  auto start = Clock::now();
  auto rid = facility.invoke("read_text_file_lines", args({{"path", file.string()}}));
  if (!rid) throw std::runtime_error(rid.error().message());
  auto id = std::get<nlohmann::json>(*rid);
  auto line = facility.invoke("read_text_file_lines_next", args({{"rid", id}}));
  if (!line) throw std::runtime_error(line.error().message());
  (void)facility.invoke("close", args({{"rid", id}}));
  return seconds_since(start);
}

// The reference reads up to the first newline, matching the plugin's single next call.
double getline_read(const stdfs::path& file) {
  auto start = Clock::now();
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return seconds_since(start);
}

}  // namespace

int main() {
  testing::TempDir root;
  platform::KnownFolders folders({"com.quillmar.bench", "quillmar", root / "exe"},
                                 [&](std::string_view name) -> std::optional<std::string> {
                                   if (name == "HOME") return root.path().string();
                                   return std::nullopt;
                                 });
  plugins::fs::FsFacility facility({}, folders, [] {
    plugins::fs::ScopeEntries entries;
    entries.allow = {{{"path", "$HOME/**"}}};
    return entries;
  });
  std::printf("%-10s %14s %14s %8s\n", "line", "plugin MB/s", "getline MB/s", "ratio");
  // Each file is mib chunks of 1 MiB of 'x' plus one newline. For example, 8 gives 8,388,608 bytes
  // and the newline.
  for (std::size_t mib : {8, 16, 32, 64}) {
    const stdfs::path file = root / ("line-" + std::to_string(mib) + ".txt");
    {
      std::ofstream out(file, std::ios::binary);
      std::string chunk(1 << 20, 'x');
      for (std::size_t i = 0; i < mib; ++i) out << chunk;
      out << "\n";
    }
    double plugin = best_of([&] { return plugin_read(facility, file); });
    double reference = best_of([&] { return getline_read(file); });
    // Converts MiB to decimal MB: 8 MiB is 8.388608 MB. The ratio is plugin seconds over getline
    // seconds, so a value above 1 means the plugin is slower.
    double megabytes = static_cast<double>(mib) * 1.048576;
    std::printf("%6zu MiB %14.0f %14.0f %8.2f\n", mib, megabytes / plugin, megabytes / reference,
                plugin / reference);
  }
  return 0;
}

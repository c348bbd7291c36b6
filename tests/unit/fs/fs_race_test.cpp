// A local process flips names inside the home folder between an entry inside and a link to one
// outside while the page reads, writes and truncates through those names. However the calls and
// the flips interleave, the outside files are never read and never changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "unit/fs/fs_fixture.h"

namespace quillmar::plugins::fs::testing {
namespace {

namespace stdfs = std::filesystem;

constexpr int kRounds = 1500;
const std::string kSecret = "outside secret";

// Points `name` at each target in turn, each flip one atomic rename.
class LinkFlipper {
 public:
  LinkFlipper(stdfs::path name, std::vector<stdfs::path> targets)
      : name_(std::move(name)), targets_(std::move(targets)), thread_([this] { run(); }) {}
  ~LinkFlipper() {
    stop_ = true;
    thread_.join();
  }

 private:
  void run() {
    const stdfs::path temporary = name_.string() + ".next";
    for (std::size_t i = 0; !stop_; ++i) {
      std::error_code ignored;
      stdfs::remove(temporary, ignored);
      stdfs::create_symlink(targets_[i % targets_.size()], temporary, ignored);
      stdfs::rename(temporary, name_, ignored);
    }
  }

  stdfs::path name_;
  std::vector<stdfs::path> targets_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

FsRequest raw_write(const std::string& path, const std::string& body, bool append) {
  FsRequest request;
  request.headers = {{"path", path}};
  if (append) request.headers["options"] = R"({"append": true})";
  request.body = {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
  return request;
}

FsRequest args(nlohmann::json value) {
  FsRequest request;
  request.args = std::move(value);
  return request;
}

std::string bytes_text(const Result<FsAnswer>& answer) {
  if (!answer || !std::holds_alternative<Bytes>(*answer)) return {};
  return text_of(std::get<Bytes>(*answer));
}

TEST(FsRaceTest, FlippedLinksNeverReachOutside) {
  TempHome home;
  FsFacility facility({}, home.folders(), [] { return global_fs_scope(); });
  stdfs::create_directories(home.outside() / "dir");
  stdfs::create_directories(home.home() / "dir");
  for (const auto& file : {home.outside() / "secret.txt", home.outside() / "dir/file.txt"}) {
    write_file(file, kSecret);
  }
  write_file(home.home() / "inside.txt", "inside");
  write_file(home.home() / "dir/file.txt", "inside");
  const std::string body = "page";

  // One name flips between two files, one between two folders.
  LinkFlipper file_link(home.home() / "flip",
                        {home.home() / "inside.txt", home.outside() / "secret.txt"});
  LinkFlipper folder_link(home.home() / "flip-dir", {home.home() / "dir", home.outside() / "dir"});
  const std::vector<std::string> names = {(home.home() / "flip").string(),
                                          (home.home() / "flip-dir/file.txt").string()};
  const std::string copy = (home.home() / "copy.txt").string();

  int answered = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string& path = names[static_cast<std::size_t>(round) % names.size()];
    std::vector<Result<FsAnswer>> reads;
    reads.push_back(facility.invoke("read_file", args({{"path", path}})));
    reads.push_back(facility.invoke("read_text_file", args({{"path", path}})));
    (void)facility.invoke("write_file", raw_write(path, body, false));
    (void)facility.invoke("write_text_file", raw_write(path, body, true));
    (void)facility.invoke("truncate", args({{"path", path}, {"len", 2}}));
    if (auto rid = facility.invoke("create", args({{"path", path}}))) {
      auto id = std::get<nlohmann::json>(*rid);
      (void)facility.invoke("write", args({{"rid", id}, {"data", {112, 97, 103, 101}}}));
      (void)facility.invoke("close", args({{"rid", id}}));
    }
    if (auto rid = facility.invoke("read_text_file_lines", args({{"path", path}}))) {
      auto id = std::get<nlohmann::json>(*rid);
      reads.push_back(facility.invoke("read_text_file_lines_next", args({{"rid", id}})));
      (void)facility.invoke("close", args({{"rid", id}}));
    }
    if (facility.invoke("copy_file", args({{"fromPath", path}, {"toPath", copy}}))) {
      reads.push_back(facility.invoke("read_file", args({{"path", copy}})));
    }
    for (const auto& read : reads) {
      ASSERT_EQ(bytes_text(read).find("secret"), std::string::npos) << "read outside: " << path;
      answered += read.has_value();
    }
    ASSERT_EQ(read_file(home.outside() / "secret.txt"), kSecret) << "round " << round;
    ASSERT_EQ(read_file(home.outside() / "dir/file.txt"), kSecret) << "round " << round;
  }
  // The flips leave room for calls that go through, or the test would show nothing.
  EXPECT_GT(answered, 0);
  // Nothing was made outside either, not even a temporary file.
  auto entries = [](const stdfs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : stdfs::directory_iterator(folder)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(entries(home.outside()), (std::vector<std::string>{"dir", "secret.txt"}));
  EXPECT_EQ(entries(home.outside() / "dir"), std::vector<std::string>{"file.txt"});
}

}  // namespace
}  // namespace quillmar::plugins::fs::testing

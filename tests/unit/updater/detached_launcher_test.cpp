#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/launcher.h"
#include "support/result_matchers.h"
#include "support/temp_dir.h"
#include "test_tools.h"

namespace quillmar::platform {
namespace {

using namespace std::chrono_literals;

TEST(DetachedLauncherTest, StartsTheProgramInItsOwnSessionWithoutWaiting) {
  testing::TempDir folder;
  const auto marker = folder / "started";
  const auto release = folder / "release";
  const auto finished = folder / "finished";
  // The child reports its session and waits for the release file, so launch() cannot have
  // waited for it to end. It says when it has seen the release: removing the folder before
  // that would leave it waiting out its whole loop, holding the test's output open.
  const std::vector<std::string> arguments = {
      "-c", "cut -d' ' -f6 /proc/$$/stat > '" + marker.string() + ".tmp' && mv '" +
                marker.string() + ".tmp' '" + marker.string() + "'; i=0; while [ ! -e '" +
                release.string() + "' ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; : > '" +
                finished.string() + "'"};
  DetachedLauncher launcher;
  auto r = launcher.launch("/bin/sh", arguments);
  ASSERT_THAT(r, IsOk());
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(marker));
  EXPECT_NE(std::stol(testing::read_file(marker)), static_cast<long>(::getsid(0)));
  testing::write_file(release, "");
  for (int i = 0; i < 500 && !std::filesystem::exists(finished); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(std::filesystem::exists(finished));
}

TEST(DetachedLauncherTest, ReportsAProgramThatCannotStart) {
  DetachedLauncher launcher;
  auto r = launcher.launch("/nonexistent/installer.exe", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().debug(),
            "Io(\"could not start /nonexistent/installer.exe: No such file or directory\")");
}

}  // namespace
}  // namespace quillmar::platform

/*
 * Checks that every known folder resolves to an absolute drive path on Windows. Application
 * folders must end in the identifier and have an existing parent, while the others must exist
 * themselves. The executable and resource folders must both be the running program's folder. With
 * an empty identifier, an application folder fails with a message instead of a path.
 */
#include <gtest/gtest.h>

#include "platform/executable_path.h"
#include "platform/known_folders.h"
#include "support/result_matchers.h"

namespace quillmar::platform {
namespace {

constexpr KnownFolder kApplicationFolders[] = {KnownFolder::app_config, KnownFolder::app_data,
                                               KnownFolder::app_local_data, KnownFolder::app_cache,
                                               KnownFolder::app_log};

// True for the five entries of kApplicationFolders and also for KnownFolder::app, which the array
// leaves out.
bool is_application_folder(KnownFolder folder) {
  for (KnownFolder app : kApplicationFolders) {
    if (app == folder) return true;
  }
  return folder == KnownFolder::app;
}

TEST(KnownFoldersWin32Test, EveryVariableResolvesToAnAbsolutePath) {
  KnownFolders folders({"com.quillmar.app", "quillmar", {}}, process_environment());
  // Walks every enumerator value from 0 up to app_log, casting each int back to KnownFolder.
  for (int i = 0; i <= static_cast<int>(KnownFolder::app_log); ++i) {
    auto folder = static_cast<KnownFolder>(i);
    SCOPED_TRACE(std::string(folder_variable(folder)));
    auto path = folders.resolve(folder);
    ASSERT_THAT(path, IsOk());
    EXPECT_TRUE(path->is_absolute()) << path->string();
    EXPECT_TRUE(path->has_root_name()) << "not a drive path: " << path->string();
    if (is_application_folder(folder)) {
      EXPECT_EQ(path->filename(), "com.quillmar.app");
      // Only the parent must exist; the folder named after the identifier need not have been made
      // yet.
      EXPECT_TRUE(std::filesystem::is_directory(path->parent_path())) << path->string();
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(*path)) << path->string();
    }
  }
}

TEST(KnownFoldersWin32Test, ProgramFoldersAreTheRunningProgramsFolder) {
  KnownFolders folders({"com.quillmar.app", "quillmar", {}}, process_environment());
  auto executable = folders.resolve(KnownFolder::executable);
  auto resource = folders.resolve(KnownFolder::resource);
  ASSERT_TRUE(executable && resource);
  EXPECT_EQ(*executable, *resource);
  auto program = current_executable_path();
  ASSERT_TRUE(program);
  EXPECT_TRUE(std::filesystem::is_regular_file(*program)) << program->string();
  EXPECT_EQ(*executable, program->parent_path());
}

TEST(KnownFoldersWin32Test, ApplicationFoldersNeedAnIdentifier) {
  // The empty first field is the identifier that application folders need.
  KnownFolders folders({"", "quillmar", {}}, process_environment());
  auto path = folders.resolve(KnownFolder::app_data);
  EXPECT_THAT(path, FailsWithMessage(
                        "no $APPDATA folder on this machine (the application has no identifier)"));
}

}  // namespace
}  // namespace quillmar::platform

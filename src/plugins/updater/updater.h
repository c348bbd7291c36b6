#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/semver.h"
#include "platform/http_client.h"
#include "platform/launcher.h"
#include "platform/package_buffer.h"
#include "plugins/updater/manifest.h"
#include "plugins/updater/updater_settings.h"

namespace quillmar::plugins::updater {

inline constexpr std::string_view kUserAgent = "quillmar-updater/1.0.1";
inline constexpr std::string_view kTarget = "windows";
inline constexpr std::string_view kArch = "x86_64";
inline constexpr std::string_view kPlatformKey = "windows-x86_64";

// What the updater needs from the running application and the platform. Every member is a seam
// a test can replace; the defaults are the real ones where there is an obvious one. The HTTP
// client factory and the launcher have none and must be given.
struct UpdaterEnvironment {
  std::string product_name;
  std::string running_version;
  std::vector<std::string> arguments;  // the program's path first
  std::function<Result<std::filesystem::path>()> program_path;
  std::function<void()> before_exit;  // the framework's clean-up before exit
  platform::HttpClientFactory http_client;
  std::shared_ptr<platform::Launcher> launcher;
  // A lambda, because known_folders.h has a process_environment() of its own.
  platform::EnvironmentLookup environment_variable = [](const char* name) {
    return platform::process_environment(name);
  };
  std::function<Result<std::filesystem::path>()> temporary_folder = [] {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error) return Result<std::filesystem::path>{fail(ErrorKind::io, error.message())};
    return Result<std::filesystem::path>{folder};
  };
  // Ends the process at once, without clean-up; a test records the code instead.
  std::function<void(int)> exit_process;
};

// Called once per received chunk with its length and the announced total; an error stops the
// download with that error.
using ProgressAction =
    std::function<Result<void>(std::size_t chunk, std::optional<std::uint64_t> total)>;
// Called once after the last chunk, before the signature check.
using CompletionAction = std::function<Result<void>()>;

class Updater {
 public:
  static Result<Updater> build(UpdaterSettings settings, UpdaterEnvironment environment);

  // A newer release than the running one, or nothing when the endpoint offers none.
  Result<std::optional<UpdateOffer>> check() const;

  // Downloads the package, checks its signature and starts its installer, which ends the
  // process with code 0. Returns only on failure, or when the exit seam returns.
  Result<void> download_and_install(const UpdateOffer& offer, const ProgressAction& on_progress,
                                    const CompletionAction& on_complete) const;

  // The steps of download_and_install, for callers and tests that need them apart.
  Result<platform::PackageBuffer> download(const UpdateOffer& offer,
                                           const ProgressAction& on_progress,
                                           const CompletionAction& on_complete) const;
  Result<void> verify_signature(const UpdateOffer& offer,
                                std::span<const std::uint8_t> package) const;
  Result<void> install(const UpdateOffer& offer, std::span<const std::uint8_t> package) const;

  const std::filesystem::path& program_path() const { return program_path_; }
  const std::filesystem::path& program_folder() const { return program_folder_; }

 private:
  Updater(UpdaterSettings settings, UpdaterEnvironment environment, base::SemVer running,
          std::filesystem::path program_path, std::filesystem::path program_folder);

  UpdaterSettings settings_;
  UpdaterEnvironment environment_;
  base::SemVer running_version_;
  std::filesystem::path program_path_;
  std::filesystem::path program_folder_;
};

// Percent-encodes control characters, non-ASCII bytes and "+" for the version placeholder.
std::string encode_version_for_url(std::string_view version);

// Replaces the version, target and arch placeholders of an endpoint, encoded forms first.
std::string fill_endpoint_placeholders(std::string url, std::string_view encoded_version);

}  // namespace quillmar::plugins::updater

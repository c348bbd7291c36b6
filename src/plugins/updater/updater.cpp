/*
 * Drives an update end to end. build checks the settings and environment once. check asks each
 * endpoint in turn for a release manifest and turns a newer release for this platform into an
 * offer. download_and_install fetches that offer's package, verifies its minisign signature
 * against the configured public key, launches its installer and ends the process. All I/O goes
 * through the environment's replaceable members, and errors come back as Result values.
 */
#include "plugins/updater/updater.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/minisign.h"
#include "base/url.h"
#include "base/utf8.h"
#include "platform/path_text.h"
#include "plugins/updater/content_length.h"
#include "plugins/updater/install_plan.h"
#include "plugins/updater/installer_files.h"
#include "plugins/updater/installer_kind.h"
#include "plugins/updater/reason_phrase.h"

namespace quillmar::plugins::updater {
namespace {

namespace fs = std::filesystem;

// A manifest is a small document; an answer that goes on past this is refused while it is read.
constexpr std::size_t kManifestLimit = std::size_t{4} << 20;

bool is_success(int status) {
  return status >= 200 && status <= 299;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains from is not
  // replaced again; every call here passes a non-empty from.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::string status_failure(int status) {
  auto phrase = reason_phrase(status);
  // For 404 this gives "`Download request failed with status: 404 Not Found`"; a code with no
  // standard phrase gets "<unknown status code>".
  return "`Download request failed with status: " + std::to_string(status) + " " +
         std::string{phrase ? *phrase : "<unknown status code>"} + "`";
}

// The text a base64 setting or manifest field decodes to, as a minisign file.
Result<std::string> decode_minisign_text(std::string_view base64) {
  auto bytes = base::decode_base64(base64);
  if (!bytes) return std::unexpected(bytes.error());
  std::string text(bytes->begin(), bytes->end());
  if (!base::is_valid_utf8(text)) {
    return fail(ErrorKind::signature_utf8,
                "the base64 text " + quoted(base64) +
                    " does not decode to UTF-8 text; it must be the contents of the signature "
                    "file generated for the update package");
  }
  return text;
}

platform::HttpRequest request_for(std::string url, std::string_view accept) {
  return {std::move(url), {{"Accept", std::string{accept}}}, std::string{kUserAgent}};
}

void exit_at_once(int code) {
  std::fflush(nullptr);
  // Every C output stream is flushed first, because _Exit runs no atexit handlers or static
  // destructors and does no stream flushing.
  std::_Exit(code);
}

}  // namespace

std::string encode_version_for_url(std::string_view version) {
  std::string out;
  for (unsigned char c : version) {
    // For "1.0.0+build.5" this gives "1.0.0%2Bbuild.5". Each byte of a multibyte character is
    // escaped on its own, and escaped holds "%", two hex digits and the terminator.
    if (c < 0x20 || c >= 0x7f || c == '+') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string fill_endpoint_placeholders(std::string url, std::string_view encoded_version) {
  // Both the percent-encoded and the literal brace spellings are filled, so a placeholder is found
  // whether or not the endpoint text was already URL-encoded.
  url = replace_all(std::move(url), "%7B%7Bcurrent_version%7D%7D", encoded_version);
  url = replace_all(std::move(url), "%7B%7Btarget%7D%7D", kTarget);
  url = replace_all(std::move(url), "%7B%7Barch%7D%7D", kArch);
  url = replace_all(std::move(url), "{{current_version}}", encoded_version);
  url = replace_all(std::move(url), "{{target}}", kTarget);
  return replace_all(std::move(url), "{{arch}}", kArch);
}

Updater::Updater(UpdaterSettings settings, UpdaterEnvironment environment, base::SemVer running,
                 fs::path program_path, fs::path program_folder)
    : settings_(std::move(settings)),
      environment_(std::move(environment)),
      running_version_(std::move(running)),
      program_path_(std::move(program_path)),
      program_folder_(std::move(program_folder)) {}

Result<Updater> Updater::build(UpdaterSettings settings, UpdaterEnvironment environment) {
  auto running = base::SemVer::parse(environment.running_version);
  if (!running) return std::unexpected(running.error());
  // The HTTP client and the launcher have no defaults, so build refuses to make an updater without
  // them.
  if (!environment.http_client || !environment.launcher) {
    return fail(ErrorKind::invalid_environment, "the updater needs an HTTP client and a launcher");
  }
  if (settings.endpoints.empty()) {
    return fail(ErrorKind::empty_endpoints, "Updater does not have any endpoints set.");
  }
  // Without a program_path member the default-constructed result holds an empty path, and its
  // empty parent then fails with the extract-path error below; a bare file name like "app.exe"
  // fails the same way.
  auto path = environment.program_path ? environment.program_path() : Result<fs::path>{};
  if (!path) return std::unexpected(path.error());
  fs::path folder = path->parent_path();
  if (folder.empty()) {
    return fail(ErrorKind::failed_to_determine_extract_path,
                "Failed to determine updater package extract path.");
  }
  // An unset exit member falls back to exit_at_once, so install can always call exit_process.
  if (!environment.exit_process) environment.exit_process = exit_at_once;
  return Updater{std::move(settings), std::move(environment), std::move(*running), std::move(*path),
                 std::move(folder)};
}

Result<std::optional<UpdateOffer>> Updater::check() const {
  const std::string encoded = encode_version_for_url(running_version_.to_string());
  std::optional<Error> last_error;
  std::optional<ReleaseManifest> manifest;

  // Endpoints are tried in order. An unreachable server or a non-2xx status moves on to the next
  // one, and a 204 means no update. A body that is not JSON ends the check, while a JSON that is
  // not a valid manifest is remembered and the next endpoint is tried.
  for (const auto& endpoint : settings_.endpoints) {
    auto url = base::Url::parse(fill_endpoint_placeholders(endpoint, encoded));
    // A bad endpoint URL stops the check at once instead of trying the next endpoint.
    if (!url) return fail(ErrorKind::url_parse, url.error().message());

    std::string body;
    bool reading_body = false;
    platform::ResponseHandler handler{
        [&](const platform::HttpResponseHead& head) -> Result<platform::BodyDecision> {
          // Only a 2xx answer other than 204 has its body read; reading_body also tells the
          // failure branch below whether the body had begun.
          reading_body = is_success(head.status) && head.status != 204;
          return reading_body ? platform::BodyDecision::read : platform::BodyDecision::skip;
        },
        [&](std::span<const std::uint8_t> chunk) -> Result<void> {
          // Written as a subtraction because body never exceeds kManifestLimit, so the test cannot
          // overflow the way body.size() + chunk.size() could.
          if (chunk.size() > kManifestLimit - body.size()) {
            return fail(ErrorKind::manifest_too_large,
                        "the release JSON from the remote is larger than the 4 MiB a manifest "
                        "may have");
          }
          body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
          return {};
        }};
    auto head =
        environment_.http_client()->get(request_for(url->href(), "application/json"), handler);
    if (!head) {
      // A broken answer body fails the check; a server that could not be reached does not.
      if (reading_body) return std::unexpected(head.error());
      continue;
    }
    if (!is_success(head->status)) continue;
    if (head->status == 204) return std::nullopt;

    nlohmann::json json;
    try {
      json = nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception& e) {
      return fail(ErrorKind::network, std::string{"error decoding response body: "} + e.what());
    }
    auto read = read_manifest(json);
    if (!read) {
      // A later error replaces the kept one and a later valid manifest clears it. If endpoint A
      // gives a bad manifest and B is unreachable, check fails with A's error, not
      // release_not_found.
      last_error = read.error();
      continue;
    }
    last_error.reset();
    manifest = std::move(*read);
    break;
  }

  if (last_error) return std::unexpected(*last_error);
  if (!manifest) {
    return fail(ErrorKind::release_not_found,
                "Could not fetch a valid release JSON from the remote");
  }
  // An equal or older release is not an update.
  if (!(manifest->version > running_version_)) return std::nullopt;
  auto source = manifest->source_for(std::string{kPlatformKey});
  if (!source) return std::unexpected(source.error());
  // The manifest's own reading has parsed the address already.
  auto package_url = base::Url::parse(source->url);
  if (!package_url) return fail(ErrorKind::url_parse, package_url.error().message());
  // The package's scheme is checked against the insecure-transport setting, and an offer is made
  // only when that check passes.
  auto secure = require_secure_transport(package_url->scheme(),
                                         settings_.dangerous_insecure_transport_protocol);
  if (!secure) return std::unexpected(secure.error());

  UpdateOffer offer;
  offer.version = manifest->version.to_string();
  offer.current_version = running_version_.to_string();
  offer.notes = manifest->notes;
  offer.pub_date = manifest->pub_date;
  offer.download_url = std::move(source->url);
  offer.signature = std::move(source->signature);
  offer.manifest = std::move(manifest->raw);
  return offer;
}

Result<platform::PackageBuffer> Updater::download(const UpdateOffer& offer,
                                                  const ProgressAction& on_progress,
                                                  const CompletionAction& on_complete) const {
  platform::PackageBuffer package;
  std::optional<std::uint64_t> total;
  platform::ResponseHandler handler{
      [&](const platform::HttpResponseHead& head) -> Result<platform::BodyDecision> {
        // A non-2xx answer fails in the head callback, before any body is read.
        if (!is_success(head.status)) return fail(ErrorKind::network, status_failure(head.status));
        auto length = head.header("Content-Length");
        // total stays unset when Content-Length is absent or does not parse, and on_progress then
        // gets nullopt; a parsed total is announced to the buffer first.
        total = length ? parse_content_length(*length) : std::nullopt;
        if (total) package.announce(*total);
        return platform::BodyDecision::read;
      },
      [&](std::span<const std::uint8_t> chunk) -> Result<void> {
        // Progress is reported before the chunk is stored, so an error from on_progress stops the
        // download without that chunk.
        if (auto r = on_progress(chunk.size(), total); !r) return r;
        package.append(chunk);
        return {};
      }};
  auto head = environment_.http_client()->get(
      request_for(offer.download_url, "application/octet-stream"), handler);
  if (!head) return std::unexpected(head.error());
  // on_complete runs only after the whole body arrived without error, and its error fails the
  // download.
  if (auto r = on_complete(); !r) return std::unexpected(r.error());
  return package;
}

Result<void> Updater::verify_signature(const UpdateOffer& offer,
                                       std::span<const std::uint8_t> package) const {
  // The key setting is decoded and parsed before the offer's signature, so a bad key is reported
  // first; both go through the same base64 and UTF-8 check.
  auto key_text = decode_minisign_text(settings_.pubkey);
  if (!key_text) return std::unexpected(key_text.error());
  auto key = base::MinisignPublicKey::parse(*key_text);
  if (!key) return std::unexpected(key.error());
  auto signature_text = decode_minisign_text(offer.signature);
  if (!signature_text) return std::unexpected(signature_text.error());
  auto signature = base::MinisignSignature::parse(*signature_text);
  if (!signature) return std::unexpected(signature.error());
  return base::verify_minisign(*key, *signature, package);
}

Result<void> Updater::install(const UpdateOffer& offer,
                              std::span<const std::uint8_t> package) const {
  auto kind = detect_installer_kind(package);
  if (!kind) return fail(ErrorKind::invalid_updater_format, "invalid updater binary format");
  auto temporary = environment_.temporary_folder();
  if (!temporary) return std::unexpected(temporary.error());
  auto folder = make_update_folder(*temporary, environment_.product_name, offer.version);
  if (!folder) return std::unexpected(folder.error());

  fs::path installer;
  InstallerKind installer_kind = *kind;
  if (*kind == InstallerKind::zip) {
    if (auto extracted = extract_zip(package, *folder); !extracted) return extracted;
    auto found = find_installer(*folder);
    if (!found) return std::unexpected(found.error());
    installer = std::move(*found);
    // Inside a zip, the installer kind follows the found file's extension: ".msi" gives a Windows
    // Installer, anything else an executable.
    installer_kind = installer.extension() == ".msi" ? InstallerKind::windows_installer
                                                     : InstallerKind::executable;
  } else {
    auto written =
        write_installer(package, *folder, environment_.product_name, offer.version, *kind);
    if (!written) return std::unexpected(written.error());
    installer = std::move(*written);
  }

  std::span<const std::string> own_arguments{environment_.arguments};
  // The first argument is the program's own path, so only the rest is forwarded to the installer
  // command.
  if (!own_arguments.empty()) own_arguments = own_arguments.subspan(1);
  InstallCommand command = installer_kind == InstallerKind::windows_installer
                               ? windows_installer_command(
                                     platform::utf8_from_path(installer), settings_.windows,
                                     own_arguments, environment_.environment_variable("SYSTEMROOT"))
                               : executable_install_command(platform::utf8_from_path(installer),
                                                            settings_.windows, own_arguments);

  // before_exit runs only if set, and before the launch, so the framework's clean-up is done
  // before the installer starts.
  if (environment_.before_exit) environment_.before_exit();
  // Whatever the launch gives, the process ends: the installer replaces this program.
  (void)environment_.launcher->launch(command.file, command.arguments);
  environment_.exit_process(0);
  // Reached only when the exit member returns, as a test's does.
  return {};
}

Result<void> Updater::download_and_install(const UpdateOffer& offer,
                                           const ProgressAction& on_progress,
                                           const CompletionAction& on_complete) const {
  // Each step runs only if the one before succeeded, so a download or signature failure returns
  // its error and install is never reached.
  auto package = download(offer, on_progress, on_complete);
  if (!package) return std::unexpected(package.error());
  if (auto verified = verify_signature(offer, package->bytes()); !verified) return verified;
  return install(offer, package->bytes());
}

}  // namespace quillmar::plugins::updater

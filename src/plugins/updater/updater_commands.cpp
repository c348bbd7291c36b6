/*
 * Serves the page's updater commands: check fetches an offer and stores it as a page resource,
 * download fetches and signature-checks the package for a stored offer and stores its bytes as
 * another resource, install hands a stored offer and stored bytes to the updater, and
 * download_and_install does both steps in one call. Each command builds a fresh updater from the
 * application handle, and the ids handed back to the page name entries in the shared
 * ResourceTable. Download progress goes to the page through the channel passed as "onEvent". An
 * error from any step is returned as the command's error.
 */
#include "plugins/updater/updater_commands.h"

#include <memory>

#include "framework/application_handle.h"
#include "framework/channel.h"
#include "framework/command_table.h"
#include "framework/invalid_args.h"
#include "framework/resource_table.h"
#include "plugins/updater/updater_plugin.h"

namespace quillmar::plugins::updater {
namespace {

using framework::ResourceId;

// Keeps an update offer in the resource table between check and the later download or install
// calls that name it by id.
struct OfferResource final : framework::Resource {
  explicit OfferResource(updater::UpdateOffer o) : offer(std::move(o)) {}
  updater::UpdateOffer offer;
};

// Only ever made from a package whose signature has been checked.
struct VerifiedPackage final : framework::Resource {
  explicit VerifiedPackage(platform::PackageBuffer b) : bytes(std::move(b)) {}
  platform::PackageBuffer bytes;
};

// A missing field, or any value but an unsigned JSON number (for example -1 or "7"), gives an
// invalid-arguments error naming the field.
Result<ResourceId> rid_argument(const nlohmann::json& args, const char* name) {
  auto found = args.find(name);
  if (found == args.end() || !found->is_number_unsigned()) {
    return framework::invalid_args({.name = name, .expected = "a resource id"});
  }
  return found->get<ResourceId>();
}

// A missing publication date or missing notes become JSON null rather than an absent key, and the
// whole manifest goes out as rawJson.
nlohmann::json offer_answer(ResourceId rid, const updater::UpdateOffer& offer) {
  return {{"rid", rid},
          {"available", true},
          {"currentVersion", offer.current_version},
          {"version", offer.version},
          {"date", offer.pub_date ? nlohmann::json(offer.pub_date->text) : nlohmann::json()},
          {"body", offer.notes ? nlohmann::json(*offer.notes) : nlohmann::json()},
          {"rawJson", offer.manifest}};
}

// The updater answers with an optional offer inside a result: an error is passed on, an empty
// optional answers only available false, and a present offer is stored before its id is sent back.
Result<nlohmann::json> check(const framework::Invocation& call) {
  auto updater = build_updater(call.handle);
  if (!updater) return std::unexpected(updater.error());
  auto offer = updater->check();
  if (!offer) return std::unexpected(offer.error());
  if (!*offer) return nlohmann::json{{"available", false}};
  auto& resources = call.handle.state<framework::ResourceTable>();
  // The offer is copied into the resource so the page can name it later by the returned id.
  auto rid = resources.add(std::make_shared<OfferResource>(**offer));
  return offer_answer(rid, **offer);
}

// The page's channel sees the download start, each chunk, and its end.
struct ProgressEvents {
  framework::Channel channel;
  // Set by the first chunk, so that Started, carrying the total length or null when it is unknown,
  // is sent once and before any Progress event.
  bool started = false;

  Result<void> chunk(std::size_t length, std::optional<std::uint64_t> total) {
    if (!started) {
      started = true;
      channel.send(
          {{"event", "Started"},
           {"data", {{"contentLength", total ? nlohmann::json(*total) : nlohmann::json()}}}});
    }
    channel.send({{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
    return {};
  }
  Result<void> finished() {
    channel.send({{"event", "Finished"}});
    return {};
  }
};

// Resolves the named argument to a stored offer; a bad argument or a failed table lookup is
// returned as the error.
Result<std::shared_ptr<OfferResource>> offer_of(const framework::Invocation& call,
                                                const char* name) {
  auto rid = rid_argument(call.args(), name);
  if (!rid) return std::unexpected(rid.error());
  return call.handle.state<framework::ResourceTable>().get<OfferResource>(*rid);
}

Result<platform::PackageBuffer> download_verified(const framework::Invocation& call,
                                                  const updater::Updater& updater,
                                                  const updater::UpdateOffer& offer) {
  // A missing onEvent reaches from_argument as JSON null; if no channel can be made, the download
  // never starts.
  auto channel = framework::Channel::from_argument(call.handle, call.webview_label,
                                                   call.args().value("onEvent", nlohmann::json()));
  if (!channel) return std::unexpected(channel.error());
  ProgressEvents events{std::move(*channel)};
  // The callbacks capture events by reference, which holds because download has returned before
  // events goes out of scope.
  auto package = updater.download(
      offer,
      [&](std::size_t length, std::optional<std::uint64_t> total) {
        return events.chunk(length, total);
      },
      [&] { return events.finished(); });
  if (!package) return package;
  // The signature is checked only once the whole package is in; a package that fails the check is
  // not returned.
  if (auto verified = updater.verify_signature(offer, package->bytes()); !verified) {
    return std::unexpected(verified.error());
  }
  return package;
}

// The offer named by "rid", downloaded and verified, with the updater that fetched it.
struct DownloadedOffer {
  // Kept so that download_and_install installs with the same updater that downloaded the package.
  updater::Updater updater;
  std::shared_ptr<OfferResource> offer;
  platform::PackageBuffer package;
};

// Resolves the rid argument before building an updater, so a bad id fails without one being built.
Result<DownloadedOffer> download_offer(const framework::Invocation& call) {
  auto offer = offer_of(call, "rid");
  if (!offer) return std::unexpected(offer.error());
  auto updater = build_updater(call.handle);
  if (!updater) return std::unexpected(updater.error());
  auto package = download_verified(call, *updater, (*offer)->offer);
  if (!package) return std::unexpected(package.error());
  return DownloadedOffer{std::move(*updater), std::move(*offer), std::move(*package)};
}

Result<nlohmann::json> download(const framework::Invocation& call) {
  auto downloaded = download_offer(call);
  if (!downloaded) return std::unexpected(downloaded.error());
  auto& resources = call.handle.state<framework::ResourceTable>();
  // Answers with the id of the stored bytes, which install later takes as bytesRid.
  return resources.add(std::make_shared<VerifiedPackage>(std::move(downloaded->package)));
}

// Takes two ids, updateRid for the offer and bytesRid for the bytes, which are looked up as a
// VerifiedPackage.
Result<nlohmann::json> install(const framework::Invocation& call) {
  auto offer = offer_of(call, "updateRid");
  if (!offer) return std::unexpected(offer.error());
  auto bytes_rid = rid_argument(call.args(), "bytesRid");
  if (!bytes_rid) return std::unexpected(bytes_rid.error());
  auto& resources = call.handle.state<framework::ResourceTable>();
  auto package = resources.get<VerifiedPackage>(*bytes_rid);
  if (!package) return std::unexpected(package.error());
  auto updater = build_updater(call.handle);
  if (!updater) return std::unexpected(updater.error());
  if (auto installed = updater->install((*offer)->offer, (*package)->bytes.bytes()); !installed) {
    return std::unexpected(installed.error());
  }
  (void)resources.close(*bytes_rid);
  return nullptr;
}

// Installs straight from the downloaded bytes without storing them as a resource.
Result<nlohmann::json> download_and_install(const framework::Invocation& call) {
  auto downloaded = download_offer(call);
  if (!downloaded) return std::unexpected(downloaded.error());
  auto installed =
      downloaded->updater.install(downloaded->offer->offer, downloaded->package.bytes());
  if (!installed) return std::unexpected(installed.error());
  return nullptr;
}

}  // namespace

framework::CommandHandler page_commands() {
  using framework::RunsOn;
  return framework::command_table({
      {"check", RunsOn::worker, check},
      {"download", RunsOn::worker, download},
      {"install", RunsOn::worker, install},
      {"download_and_install", RunsOn::worker, download_and_install},
  });
}

}  // namespace quillmar::plugins::updater

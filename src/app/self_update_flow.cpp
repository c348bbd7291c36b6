/*
 * Runs the update steps in order: build the updater, check for an offer, ask the user, download
 * and install while printing progress, then print a closing line and restart. The first error from
 * any step is returned at once and ends the flow. Finding no offer, or the user declining, ends
 * the flow early without an error.
 */
#include "app/self_update_flow.h"

#include <cstdint>

namespace quillmar::app {
namespace {

Result<void> download_and_install(const SelfUpdateServices& services,
                                  const plugins::updater::Updater& updater,
                                  const plugins::updater::UpdateOffer& offer) {
  // The running total across chunks, because each callback call gives only its own chunk size. For
  // example, chunks of 400 and then 600 bytes print 400 and then 1000.
  std::uint64_t received = 0;
  auto on_progress = [&](std::size_t chunk, std::optional<std::uint64_t> total) {
    received += chunk;
    return services.output->print_line(progress_line(received, total));
  };
  auto on_complete = [&] { return services.output->print_line("下载完成"); };
  return updater.download_and_install(offer, on_progress, on_complete);
}

}  // namespace

Result<void> run_self_update(const SelfUpdateServices& services) {
  auto updater = services.build_updater();
  if (!updater) return std::unexpected(updater.error());

  auto offer = updater->check();
  if (!offer) return std::unexpected(offer.error());
  // The check succeeded but there is no offer, so there is no newer release. The flow ends
  // successfully without printing anything.
  if (!*offer) return {};

  auto consent = services.ask(kUpdateQuestionTitle, kUpdateQuestionMessage);
  if (!consent) return std::unexpected(consent.error());
  // Declining is not an error. The flow's result is the result of printing this line.
  if (!*consent) return services.output->print_line("用户选择稍后更新");

  if (auto installed = download_and_install(services, *updater, **offer); !installed) {
    return installed;
  }
  // Only reached where installing does not end the process itself.
  if (auto printed = services.output->print_line("更新已安装"); !printed) return printed;
  // Runs only after the closing line has printed successfully.
  services.restart();
  return {};
}

}  // namespace quillmar::app

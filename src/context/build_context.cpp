/*
 * Assembles the ApplicationContext from the generated compiled:: accessors, copying constant
 * strings into owned values and parsing the addresses and version that must be valid.
 * build_context builds the variant first, so a requested "context" test fault stops before any
 * other work. It then builds the configuration, identity, permission catalogues and access table,
 * and hands the last two to an AccessAuthority. A parse failure goes to fatal_in_context_build,
 * which does not return, so each later step may use the parsed value unchecked.
 */
#include <cstdlib>
#include <utility>

#include "context/access_table.h"
#include "context/application_context.h"
#include "context/catalogue_map.h"
#include "context/compiled_config.h"
#include "context/default_window_icon.h"
#include "context/fatal.h"
#include "scripts/page_scripts.h"

namespace quillmar::context {
namespace {

std::vector<WindowSpec> build_windows() {
  auto drafts = compiled::windows();
  std::vector<WindowSpec> windows;
  windows.reserve(drafts.size());
  for (auto& draft : drafts) {
    auto url = base::Url::parse(draft.url);
    // fatal_in_context_build does not return, so the dereference below only runs with a parsed
    // address.
    if (!url) fatal_in_context_build("window address", url.error());
    draft.spec.url = std::move(*url);
    windows.push_back(std::move(draft.spec));
  }
  return windows;
}

AppConfig build_config() {
  AppConfig config;
  config.product_name = std::string{compiled::product_name()};
  config.version = std::string{compiled::version()};
  config.identifier = std::string{compiled::identifier()};
  config.app.windows = build_windows();
  config.app.global_script_interface = compiled::global_script_interface();
  config.app.security = compiled::security();
  config.app.tray_icon = compiled::tray_icon();
  for (auto icon : compiled::bundle_icons()) config.bundle.icons.emplace_back(icon);
  config.bundle.webview_install_mode = compiled::webview_install_mode();
  config.plugins = compiled::plugin_settings();
  return config;
}

std::vector<GlobalPageScript> build_global_scripts() {
  std::vector<GlobalPageScript> scripts;
  for (const auto& script : scripts::global_page_scripts()) {
    scripts.push_back(GlobalPageScript{script.plugin, script.source});
  }
  return scripts;
}

PackageIdentity build_identity() {
  // The version text is parsed as a semantic version here, while config.version keeps the same
  // text unparsed.
  auto version = base::SemVer::parse(compiled::version());
  if (!version) fatal_in_context_build("package version", version.error());
  return PackageIdentity{std::string{compiled::product_name()}, std::move(*version),
                         compiled::authors(), compiled::description(), compiled::package_name()};
}

// The fault is read once, here; a build without test hooks never looks at the environment.
TestFaults build_test_faults() {
  if (!compiled::test_hooks()) return {};
  const char* requested = std::getenv("QUILLMAR_TEST_FAULT");
  // The variable's whole text becomes the single point that TestFaults::requested compares
  // against; for example, QUILLMAR_TEST_FAULT=context stops build_context.
  return requested ? TestFaults{requested} : TestFaults{};
}

VariantConfig build_variant() {
  return VariantConfig{compiled::extra_root_certificate(), compiled::test_hooks(),
                       build_test_faults()};
}

}  // namespace

ApplicationContext build_context() {
  auto variant = build_variant();
  // Checked before anything else is built, so this fault path fails with no configuration or
  // catalogues made yet.
  if (variant.test_faults.requested("context")) {
    fatal_in_context_build("test fault",
                           Error{ErrorKind::test_fault, "requested by QUILLMAR_TEST_FAULT"});
  }
  auto config = build_config();
  AssetProvider assets;
  auto package = build_identity();
  auto catalogues = build_catalogue_map();
  auto table = build_access_table(compiled::remote_origin());
  AccessAuthority access{std::move(catalogues), std::move(table)};
  // app_icon is left empty, and assets is an AssetProvider that answers every lookup with nothing.
  return ApplicationContext{
      std::move(config), std::move(package),     std::nullopt,      default_window_icon(), assets,
      std::move(access), build_global_scripts(), std::move(variant)};
}

}  // namespace quillmar::context

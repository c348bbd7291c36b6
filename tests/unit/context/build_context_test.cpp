/*
 * Checks the fixed application context that build_context returns: product identity, feature
 * switches, the single main window, plugin settings and icons. Each test builds its own context.
 * The first test shows that two builds compare equal by value while sharing one icon pixel buffer.
 * Plugin settings are JSON values keyed by plugin name and are read with nlohmann::json accessors.
 * The main_window helper reads the first entry of the window list, so MainWindow asserts that the
 * list holds exactly one entry before using it.
 */
#include <gtest/gtest.h>

#include "context/application_context.h"

namespace quillmar::context {
namespace {

const WindowSpec& main_window(const ApplicationContext& context) {
  // at throws std::out_of_range on an empty list instead of reading past it, which is why callers
  // check the size first.
  return context.config.app.windows.at(0);
}

TEST(BuildContext, TwoBuildsHaveEqualContent) {
  auto first = build_context();
  auto second = build_context();
  // Equality here is by value; the pointer check below shows the icon pixels are not copied per
  // build.
  EXPECT_EQ(first.config, second.config);
  EXPECT_EQ(first.package, second.package);
  ASSERT_TRUE(first.default_window_icon && second.default_window_icon);
  // Referenced constant data: both builds point at the same pixels.
  EXPECT_EQ(first.default_window_icon->rgba.data(), second.default_window_icon->rgba.data());
}

TEST(BuildContext, IdentityAndSwitches) {
  auto context = build_context();
  EXPECT_EQ(context.config.product_name, "Quillmar Ai");
  EXPECT_EQ(context.config.version, "1.0.1");
  EXPECT_EQ(context.config.identifier, "com.quillmar.app");
  EXPECT_TRUE(context.config.app.global_script_interface);
  EXPECT_EQ(context.config.app.security, SecurityConfig{});
  EXPECT_FALSE(context.config.app.tray_icon);
  // The production configuration trusts no root beside the compiled-in ones and has no hooks.
  EXPECT_TRUE(context.variant.extra_root_certificate.empty());
  EXPECT_FALSE(context.variant.test_hooks);
  EXPECT_EQ(
      context.config.bundle.icons,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
  // Only the kind is pinned, and only to differ from a fixed runtime, so any other install kind
  // passes.
  EXPECT_NE(context.config.bundle.webview_install_mode.kind, WebviewInstallKind::fixed_runtime);
  EXPECT_TRUE(context.config.bundle.webview_install_mode.silent);

  EXPECT_EQ(context.package.product_name, "Quillmar Ai");
  EXPECT_EQ(context.package.description, "Quillmar Ai");
  EXPECT_EQ(context.package.package_name, "quillmar");
  EXPECT_FALSE(context.package.authors.empty());
}

TEST(BuildContext, VersionComparesAsOneZeroOne) {
  auto version = build_context().package.version;
  EXPECT_EQ(version.to_string(), "1.0.1");
  for (auto greater : {"1.0.2", "1.1.0"}) {
    SCOPED_TRACE(greater);
    EXPECT_LT(version, *base::SemVer::parse(greater));
  }
  EXPECT_EQ(version, *base::SemVer::parse("1.0.1"));
  // Under semantic versioning a pre-release such as 1.0.1-beta orders below the plain 1.0.1, so it
  // counts as smaller.
  for (auto smaller : {"1.0.1-beta", "1.0.0"}) {
    SCOPED_TRACE(smaller);
    EXPECT_GT(version, *base::SemVer::parse(smaller));
  }
}

TEST(BuildContext, MainWindow) {
  auto context = build_context();
  ASSERT_EQ(context.config.app.windows.size(), 1u);
  const auto& window = main_window(context);
  EXPECT_EQ(window.label, "main");
  EXPECT_TRUE(window.create);
  EXPECT_EQ(window.url.href(), "https://app.quillmar.com/");
  // The length pins the exact text: eight characters of scheme and slashes, sixteen of host and
  // one trailing slash give 25.
  EXPECT_EQ(window.url.href().size(), 25u);
  EXPECT_EQ(window.title, "Quillmar Ai");
  EXPECT_EQ(window.width, 1500);
  EXPECT_EQ(window.height, 800);
  EXPECT_TRUE(window.maximized);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.decorations);
  EXPECT_TRUE(window.shadow);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focus);
  EXPECT_TRUE(window.drag_drop_enabled);
  EXPECT_FALSE(window.always_on_top);
  EXPECT_FALSE(window.fullscreen);
  EXPECT_FALSE(window.center);
  EXPECT_FALSE(window.x || window.y || window.min_width || window.max_height);
  EXPECT_FALSE(window.theme || window.devtools || window.background_color || window.parent);
  EXPECT_EQ(window.title_bar_style, TitleBarStyle::visible);
}

TEST(BuildContext, PluginSettings) {
  auto settings = build_context().config.plugins;
  ASSERT_EQ(settings.size(), 2u);
  // The fs section is compared as a whole JSON object, so any extra key would fail the check.
  EXPECT_EQ(settings.at("fs"), nlohmann::json({{"requireLiteralLeadingDot", false}}));
  const auto& updater = settings.at("updater");
  ASSERT_TRUE(updater.is_object());
  EXPECT_EQ(updater.size(), 2u);
  EXPECT_EQ(updater.begin().key(), "endpoints");  // members ordered by name
  ASSERT_EQ(updater.at("endpoints").size(), 1u);
  // The endpoint is parsed as a URL, so only its scheme and path are checked and the host is left
  // free.
  auto endpoint = base::Url::parse(updater.at("endpoints").at(0).get<std::string>());
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->scheme(), "https");
  EXPECT_EQ(endpoint->pathname(), "/latest.json");
  // Only the pubkey's length of 152 characters is checked, not its content.
  EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152u);
  // Sections that are not configured must be absent from the map, not present with a null value.
  for (auto absent : {"shell", "dialog", "process"}) EXPECT_FALSE(settings.contains(absent));
}

TEST(BuildContext, IconsAndAssets) {
  auto context = build_context();
  EXPECT_FALSE(context.app_icon);
  ASSERT_TRUE(context.default_window_icon);
  EXPECT_EQ(context.default_window_icon->width, 32u);
  EXPECT_EQ(context.default_window_icon->height, 32u);
  // 32 by 32 pixels at four bytes each (red, green, blue, alpha) gives 32 × 32 × 4 = 4096 bytes.
  EXPECT_EQ(context.default_window_icon->rgba.size(), 4096u);
  // No assets are bundled, so a lookup by any name, including the empty one, finds nothing.
  EXPECT_TRUE(context.assets.empty());
  EXPECT_FALSE(context.assets.get("index.html"));
  EXPECT_FALSE(context.assets.get(""));
}

}  // namespace
}  // namespace quillmar::context

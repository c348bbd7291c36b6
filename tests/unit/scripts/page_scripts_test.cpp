/*
 * Checks the embedded page scripts. There are six global plugin scripts in injection order, each
 * ending in a newline and attaching its plugin object. bridge_for fills the bridge template with
 * an endpoint, a token and the header names from bridge_transport.
 */
#include "scripts/page_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bridge_transport.h"

namespace quillmar::scripts {
namespace {

TEST(GlobalPageScripts, SixPluginsInInjectionOrder) {
  std::vector<std::string> names;
  // Only the plugin names are collected, so the comparison is of the list's order and names alone.
  for (const auto& script : global_page_scripts()) names.emplace_back(script.plugin);
  EXPECT_EQ(names,
            (std::vector<std::string>{"dialog", "fs", "opener", "process", "shell", "updater"}));
}

// Each text is the plugin's own script: it attaches the object named after the plugin.
TEST(GlobalPageScripts, EachTextDefinesItsPluginObject) {
  for (const auto& script : global_page_scripts()) {
    SCOPED_TRACE(std::string{script.plugin});
    // The search text stops after the quoted name, so any further defineProperty arguments may
    // follow it.
    const std::string attach =
        "Object.defineProperty(globalInterface, \"" + std::string{script.plugin} + "\"";
    EXPECT_NE(script.source.find(attach), std::string_view::npos);
    // ASSERT stops the test before back() could run on an empty text.
    ASSERT_FALSE(script.source.empty());
    EXPECT_EQ(script.source.back(), '\n');
  }
}

TEST(PageScripts, BridgeAndInterfaceAreEmbedded) {
  // Each embedded text is only checked to contain one marker string, not its full content.
  EXPECT_NE(bridge.find("__QUILLMAR_INTERNALS__"), std::string_view::npos);
  EXPECT_NE(global_interface.find("\"__QUILLMAR__\""), std::string_view::npos);
  EXPECT_NE(shell_links.find("\"plugin:shell|open\""), std::string_view::npos);
  EXPECT_NE(dialog_alert.find("\"plugin:dialog|confirm\""), std::string_view::npos);
}

// One script serves every platform: the host names the address its web view routes to it.
TEST(PageScripts, BridgeSendsToTheAddressTheHostNames) {
  for (std::string address : {"quillmar-ipc://localhost/", "http://quillmar-ipc.localhost/"}) {
    SCOPED_TRACE(address);
    // The same template is filled for each address, and the token passes through unchanged.
    auto text = bridge_for(address, "0123abcd");
    EXPECT_NE(text.find("const ENDPOINT = \"" + address + "\";"), std::string::npos);
    EXPECT_NE(text.find("const TOKEN = \"0123abcd\";"), std::string::npos);
    EXPECT_NE(
        text.find("const TOKEN_HEADER = \"" + std::string{platform::kBridgeTokenHeader} + "\";"),
        std::string::npos);
    EXPECT_NE(
        text.find("const LENGTH_HEADER = \"" + std::string{platform::kBridgeLengthHeader} + "\";"),
        std::string::npos);
    // No placeholder carrying the template marker is left unfilled.
    EXPECT_EQ(text.find("@QUILLMAR_BRIDGE_"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillmar::scripts

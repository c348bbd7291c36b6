/*
 * Tests how a request's proxy is chosen on Windows. The first test passes fixed settings straight
 * to proxy_from_internet_settings. The fixture tests write the user's Internet Settings values
 * with reg.exe and go through proxy_for_request, which reads them together with the proxy
 * environment variables. SetUp clears those variables so the registry is what gets read, and
 * TearDown deletes the registry values again.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/proxy_source.h"
#include "platform/win32/internet_settings.h"
#include "platform/win32/utf16.h"
#include "unit/win32/wine_process.h"

namespace quillmar::platform::win32 {
namespace {

TEST(InternetSettingsProxyTest, ChoosesTheServerForTheRequest) {
  struct Case {
    const char* name;
    InternetSettings settings;
    const char* scheme;
    const char* host;
    const char* proxy;
  };
  const Case cases[] = {
      {"disabled", {false, "proxy.corp:8080", ""}, "https", "updates.test", ""},
      {"one server for all",
       {true, "proxy.corp:8080", ""},
       "https",
       "updates.test",
       "proxy.corp:8080"},
      {"per protocol",
       {true, "http=plain:80;https=secure:8443", ""},
       "https",
       "updates.test",
       "secure:8443"},
      {"per protocol, http",
       {true, "http=plain:80;https=secure:8443", ""},
       "http",
       "a.test",
       "plain:80"},
      {"protocol names in capitals",
       {true, "HTTPS=secure:8443", ""},
       "https",
       "a.test",
       "secure:8443"},
      {"no server for the protocol", {true, "http=plain:80", ""}, "https", "a.test", ""},
      {"socks for the rest",
       {true, "http=plain:80;socks=sox:1080", ""},
       "https",
       "a.test",
       "socks4://sox:1080"},
      {"enabled without a server", {true, "", ""}, "https", "a.test", ""},
      {"bypassed by name", {true, "p:1", "updates.test;other.test"}, "https", "updates.test", ""},
      {"bypass ignores case", {true, "p:1", "UPDATES.test"}, "https", "updates.test", ""},
      {"bypass wildcard", {true, "p:1", "*.corp.test"}, "https", "a.b.corp.test", ""},
      {"wildcard needs the dot", {true, "p:1", "*.corp.test"}, "https", "corp.test", "p:1"},
      {"address wildcard", {true, "p:1", "10.*"}, "https", "10.1.2.3", ""},
      {"another host", {true, "p:1", "updates.test"}, "https", "updates.test.evil", "p:1"},
      {"local names", {true, "p:1", "<local>"}, "https", "intranet", ""},
      {"local names, dotted host", {true, "p:1", "<local>"}, "https", "a.test", "p:1"},
      {"entries with blanks", {true, "p:1", " a.test ; b.test "}, "https", "b.test", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto choice = proxy_from_internet_settings(c.scheme, c.host, c.settings);
    EXPECT_EQ(choice.proxy, c.proxy);
    // The bypass list is applied inside the choice, so these settings never hand back a no_proxy
    // list.
    EXPECT_EQ(choice.no_proxy, "");
  }
}

// The key name holds blanks, so it is quoted here and goes into the reg.exe command line as it is.
constexpr const wchar_t* kKey =
    L"\"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\"";

// A failed assertion here leaves only this helper; the calling test goes on.
void reg(const std::wstring& arguments) {
  auto code = testing::run_to_end(L"reg.exe " + arguments);
  ASSERT_TRUE(code.has_value()) << "reg.exe did not run";
  ASSERT_EQ(*code, 0u) << "reg.exe failed";
}

// Writes the user's proxy settings with reg.exe, as a user or a policy would, and takes them away
// again afterwards.
class RegistryProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HTTPS_PROXY", "HTTP_PROXY", "ALL_PROXY", "NO_PROXY"}) {
      // Setting an empty value clears the variable, so the registry values decide the proxy.
      _putenv_s(name, "");
    }
  }
  void TearDown() override {
    for (const wchar_t* name : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride"}) {
      // The exit code is not checked, because a test may not have written all three values.
      testing::run_to_end(std::wstring{L"reg.exe delete "} + kKey + L" /v " + name + L" /f");
    }
    // HTTPS_PROXY is the only variable that these tests set.
    _putenv_s("HTTPS_PROXY", "");
  }
  // The value is wrapped in quotes so that separators and blanks reach reg.exe as one /d argument.
  void set(const wchar_t* name, const wchar_t* type, const std::wstring& value) {
    reg(std::wstring{L"add "} + kKey + L" /v " + name + L" /t " + type + L" /d \"" + value +
        L"\" /f");
  }
};

TEST_F(RegistryProxyTest, TheUsersSettingsReachTheProxyChoice) {
  set(L"ProxyEnable", L"REG_DWORD", L"1");
  set(L"ProxyServer", L"REG_SZ", L"http=plain.corp.test:3128;https=secure.corp.test:3129");
  set(L"ProxyOverride", L"REG_SZ", L"*.intranet.test;<local>");

  // An https address takes the https= entry of the per-protocol list.
  EXPECT_EQ(proxy_for_request("https://updates.example.test/latest.json").proxy,
            "secure.corp.test:3129");
  EXPECT_EQ(proxy_for_request("http://updates.example.test/latest.json").proxy,
            "plain.corp.test:3128");
  // files.intranet.test matches *.intranet.test and goes direct.
  EXPECT_EQ(proxy_for_request("https://files.intranet.test/p.exe").proxy, "");
  // localhost has no dot, so <local> sends it direct.
  EXPECT_EQ(proxy_for_request("https://localhost:8443/latest.json").proxy, "");

  set(L"ProxyEnable", L"REG_DWORD", L"0");
  // With ProxyEnable set to 0, the server list is ignored.
  EXPECT_EQ(proxy_for_request("https://updates.example.test/latest.json").proxy, "");
}

// A proxy address, user name included, with letters outside the ANSI code page, which the C
// run-time's copy of the environment would turn into "?".
TEST_F(RegistryProxyTest, AnEnvironmentValueOutsideTheCodePageIsUsedAsSet) {
  const std::wstring proxy = L"http://\u0928\u093e\u092e@127.0.0.1:3128";
  // The wide call keeps the Devanagari letters that a narrow variable would lose.
  ASSERT_EQ(_wputenv_s(L"HTTPS_PROXY", proxy.c_str()), 0);
  // The proxy read back is the UTF-8 form of the wide value.
  EXPECT_EQ(proxy_for_request("https://updates.example.test/latest.json").proxy, to_utf8(proxy));
}

TEST_F(RegistryProxyTest, TheEnvironmentWins) {
  set(L"ProxyEnable", L"REG_DWORD", L"1");
  set(L"ProxyServer", L"REG_SZ", L"registry.corp.test:3128");
  // The environment variable is chosen although the registry enables registry.corp.test.
  _putenv_s("HTTPS_PROXY", "http://environment.corp.test:8080");
  EXPECT_EQ(proxy_for_request("https://updates.example.test/latest.json").proxy,
            "http://environment.corp.test:8080");
  // Once the variable is cleared, the registry server is used again.
  _putenv_s("HTTPS_PROXY", "");
  EXPECT_EQ(proxy_for_request("https://updates.example.test/latest.json").proxy,
            "registry.corp.test:3128");
}

}  // namespace
}  // namespace quillmar::platform::win32

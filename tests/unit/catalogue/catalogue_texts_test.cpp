/*
 * Checks description texts and scope JSON schemas in the built catalogues against exact
 * expectations. Each text comes from a catalogue's default set, from a permission, or from a
 * description field inside a scope schema, and is compared both by content and by byte length. The
 * schema tests check key order, whole sub-objects, and a recursive count of objects closed by
 * additionalProperties set to false. All lookups go through the shared support helpers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "unit/catalogue/catalogue_test_support.h"

namespace quillmar::context {
namespace {

using testing::catalogue;
using ::testing::ElementsAre;
using testing::keys_of;
using testing::permission;
using ::testing::StartsWith;

// Common tail of the path descriptions: the base-directory variables in the order the catalogues
// list them, ending with a period.
const std::string kVariables =
    "`$AUDIO`, `$CACHE`, `$CONFIG`, `$DATA`, `$LOCALDATA`, `$DESKTOP`, `$DOCUMENT`, "
    "`$DOWNLOAD`, `$EXE`, `$FONT`, `$HOME`, `$PICTURE`, `$PUBLIC`, `$RUNTIME`, `$TEMPLATE`, "
    "`$VIDEO`, `$RESOURCE`, `$APP`, `$LOG`, `$TEMP`, `$APPCONFIG`, `$APPDATA`, "
    "`$APPLOCALDATA`, `$APPCACHE`, `$APPLOG`.";
// The same list without `$APP`, which is the form the shell cmd description uses.
const std::string kVariablesWithoutApp =
    "`$AUDIO`, `$CACHE`, `$CONFIG`, `$DATA`, `$LOCALDATA`, `$DESKTOP`, `$DOCUMENT`, "
    "`$DOWNLOAD`, `$EXE`, `$FONT`, `$HOME`, `$PICTURE`, `$PUBLIC`, `$RUNTIME`, `$TEMPLATE`, "
    "`$VIDEO`, `$RESOURCE`, `$LOG`, `$TEMP`, `$APPCONFIG`, `$APPDATA`, `$APPLOCALDATA`, "
    "`$APPCACHE`, `$APPLOG`.";

// Dereferences scope_schema with no check, so it is only called for catalogues that carry a scope
// schema.
const nlohmann::json& schema(const char* name) {
  return *catalogue(name).scope_schema;
}

// json::at throws if the node has no description key. The conversion to std::string throws if the
// value is not a JSON string.
std::string described(const nlohmann::json& node) {
  return node.at("description");
}

// One quoted text. The name labels failures, and bytes is a separate length check.
struct Text {
  const char* name;
  std::string actual;
  std::string expected;
  // Counted apart from expected, so an edit to the expected literal that changes its length fails
  // even if actual is edited to match.
  std::size_t bytes;
};

// Trailing line breaks count here. For example, the dialog default's three closing line breaks are
// part of its 145 bytes.
TEST(CatalogueTexts, QuotedTextsAreExactToTheByte) {
  const auto& opener = schema("opener");
  const auto& shell = schema("shell");
  const auto& fs = schema("fs");
  // On a const json, operator[] expects every key on the path to exist, so this chain and the ones
  // below rely on the schema's shape.
  const auto& allowed_arg = shell["definitions"]["ShellScopeEntryAllowedArg"];
  // Some expected texts are built as a prefix plus kVariables. For O2, the 449 bytes cover the
  // opener sentence and the whole variable list.
  const Text texts[] = {
      {"dialog default", catalogue("dialog").default_set->description,
       "This permission set configures the types of dialogs\navailable from the dialog "
       "plugin.\n\n#### Granted Permissions\n\nAll dialog types are enabled.\n\n\n",
       145},
      {"opener default", catalogue("opener").default_set->description,
       "This permission set allows opening `mailto:`, `tel:`, `https://` and `http://` urls "
       "using their default application\nas well as reveal file in directories using default "
       "file explorer",
       181},
      {"allow-default-urls", *permission("opener", "allow-default-urls").description,
       "This enables opening `mailto:`, `tel:`, `https://` and `http://` urls using their "
       "default application.",
       102},
      {"process default", catalogue("process").default_set->description,
       "This permission set configures which\nprocess feeatures are by default exposed.\n\n"
       "#### Granted Permissions\n\nThis enables to quit via `allow-exit` and restart via "
       "`allow-restart`\nthe application.\n",
       193},
      {"shell default", catalogue("shell").default_set->description,
       "This permission set configures which\nshell functionality is exposed by default.\n\n"
       "#### Granted Permissions\n\nIt allows to use the `open` functionality without any "
       "specific\nscope pre-configured. It will allow opening `http(s)://`,\n`tel:` and "
       "`mailto:` links.\n",
       256},
      {"updater default", catalogue("updater").default_set->description,
       "This permission set configures which kind of\nupdater functions are exposed to the "
       "frontend.\n\n#### Granted Permissions\n\nThe full workflow from checking for updates "
       "to installing them\nis enabled.\n\n",
       195},
      {"core default", catalogue("core").default_set->description,
       "Default core plugins set which includes:\n- 'core:path:default'\n- "
       "'core:event:default'\n- 'core:window:default'\n- 'core:webview:default'\n- "
       "'core:app:default'\n- 'core:image:default'\n- 'core:resources:default'\n- "
       "'core:menu:default'\n- 'core:tray:default'\n",
       250},
      {"O2", described(opener["anyOf"][1]["properties"]["path"]),
       "A path that can be opened by the webview when using the Opener APIs.\n\nThe pattern "
       "can start with a variable that resolves to a system base directory. The variables "
       "are: " +
           kVariables,
       449},
      {"S1", described(shell["anyOf"][0]["properties"]["cmd"]),
       "The command name. It can start with a variable that resolves to a system base "
       "directory. The variables are: " +
           kVariablesWithoutApp,
       380},
      {"S2", described(shell["anyOf"][0]["properties"]["name"]),
       "The name for this allowed shell command configuration.\n\nThis name will be used "
       "inside of the webview API to call this command along with any specified arguments.",
       161},
      {"S3", described(allowed_arg["anyOf"][1]["properties"]["raw"]),
       "Marks the validator as a raw regex, meaning the plugin should not make any "
       "modification at runtime.\n\nThis means the regex will not match on the entire string "
       "by default, which might be exploited if your regex allow unexpected input to be "
       "considered valid. When using this option, make sure your regex is correct.",
       312},
      {"S5", described(shell["definitions"]["ShellScopeEntryAllowedArgs"]),
       "A set of command arguments allowed to be executed by the webview API.\n\nA value of "
       "`true` will allow any arguments to be passed to the command. `false` will disable all "
       "arguments. A list of [`ShellScopeEntryAllowedArg`] will set those arguments as the "
       "only valid arguments to be passed to the attached command configuration.",
       323},
      {"D1", described(fs["anyOf"][0]),
       "A path that can be accessed by the webview when using the fs APIs. FS scope path "
       "pattern.\n\nThe pattern can start with a variable that resolves to a system base "
       "directory. The variables are: " +
           kVariables,
       470},
      {"D2", described(fs["anyOf"][1]["properties"]["path"]),
       "A path that can be accessed by the webview when using the fs APIs.\n\nThe pattern can "
       "start with a variable that resolves to a system base directory. The variables are: " +
           kVariables,
       447},
      {"Default permissions", catalogue("core:window").default_set->description,
       "Default permissions for the plugin.", 35},
  };
  // EXPECT rather than ASSERT, so every entry is checked even after one fails. SCOPED_TRACE
  // attaches the entry's name to each failure.
  for (const auto& text : texts) {
    SCOPED_TRACE(text.name);
    EXPECT_EQ(text.actual, text.expected);
    EXPECT_EQ(text.actual.size(), text.bytes);
  }
}

// The StartsWith check fails on its own when the opening sentences change, which tells that apart
// from a change only in the trailing examples.
TEST(CatalogueTexts, TextsPartlyOursKeepTheirFixedParts) {
  const std::string o1 = described(schema("opener")["anyOf"][0]["properties"]["url"]);
  EXPECT_THAT(o1, StartsWith("A URL that can be opened by the webview when using the Opener "
                             "APIs.\n\nWildcards can be used following the UNIX glob pattern."
                             "\n\nExamples:\n\n- \"https://*\" : allows all HTTPS origin\n\n- "));
  // The full comparison then pins the three example patterns and the exact wording after the
  // opening.
  EXPECT_EQ(o1,
            "A URL that can be opened by the webview when using the Opener APIs.\n\nWildcards can "
            "be used following the UNIX glob pattern.\n\nExamples:\n\n- \"https://*\" : allows "
            "all HTTPS origin\n\n- \"https://*.example.com/docs/*\" : allows any subdomain of "
            "example.com under the docs path\n\n- \"https://example.org/users/*\" : allows every "
            "address under the users path of example.org");

  const auto& allowed_arg = schema("shell")["definitions"]["ShellScopeEntryAllowedArg"];
  // The backslash in `https?://\\w+` is one byte in the real text, written doubled for the C++
  // literal.
  EXPECT_EQ(described(allowed_arg["anyOf"][1]["properties"]["validator"]),
            "[regex] validator to require passed values to conform to an expected input.\n\nThis "
            "will require the argument value passed to this variable to match the `validator` "
            "regex before it will be executed.\n\nThe regex string is by default surrounded by "
            "`^...$` to match the full string. For example the `https?://\\w+` regex would be "
            "registered as `^https?://\\w+$`.\n\n[regex]: "
            "<https://www.regular-expressions.info/refquick.html>");

  // permission_sets entries are read through at, so the set name deny-default has to exist in the
  // fs catalogue.
  EXPECT_EQ(catalogue("fs").permission_sets.at("deny-default").description,
            "This denies access to dangerous files and folders of the desktop framework by "
            "default.");
}

// Checks the endings on their own so that a failure names which ending changed.
TEST(CatalogueTexts, DialogAndUpdaterDefaultsEndInTheirLineBreaks) {
  EXPECT_TRUE(catalogue("dialog").default_set->description.ends_with(".\n\n\n"));
  EXPECT_TRUE(catalogue("updater").default_set->description.ends_with(".\n\n"));
  // Together with the check above, this means the updater text ends with exactly two line breaks
  // after its period.
  EXPECT_FALSE(catalogue("updater").default_set->description.ends_with("\n\n\n"));
  EXPECT_TRUE(catalogue("core").default_set->description.ends_with("'core:tray:default'\n"));
}

// nlohmann::json stores object members in a std::map, so keys come out sorted byte-wise. '$'
// (0x24) sorts before lowercase letters, which puts "$schema" ahead of "anyOf".
TEST(CatalogueSchemas, ObjectsHoldTheirMembersInKeyOrder) {
  EXPECT_THAT(keys_of(schema("fs").items()),
              ElementsAre("$schema", "anyOf", "description", "title"));
  EXPECT_EQ(schema("fs")["$schema"], "http://json-schema.org/draft-07/schema#");
  EXPECT_EQ(schema("fs")["title"], "FsScopeEntry");
  EXPECT_EQ(schema("fs")["description"], "FS scope entry.");
  EXPECT_THAT(keys_of(schema("fs")["anyOf"][1].items()),
              ElementsAre("properties", "required", "type"));
  // A one-element array: path is the only required property of the second fs alternative.
  EXPECT_EQ(schema("fs")["anyOf"][1]["required"], nlohmann::json::array({"path"}));

  EXPECT_THAT(keys_of(schema("opener").items()),
              ElementsAre("$schema", "anyOf", "definitions", "description", "title"));
  EXPECT_EQ(schema("opener")["title"], "OpenerScopeEntry");
  // Compared as a whole object, so an added or missing key in the app property also fails.
  EXPECT_EQ(schema("opener")["anyOf"][0]["properties"]["app"],
            (nlohmann::json{
                {"allOf", {{{"$ref", "#/definitions/Application"}}}},
                {"description", "An application to open this url with, for example: firefox."}}));
  const auto& application = schema("opener")["definitions"]["Application"];
  // The first Application alternative is a null type with its own description, compared whole.
  EXPECT_EQ(application["anyOf"][0],
            (nlohmann::json{{"description", "Open in default application."}, {"type", "null"}}));
  EXPECT_EQ(application["anyOf"][2]["type"], "string");

  const auto& shell = schema("shell");
  EXPECT_EQ(shell["title"], "ShellScopeEntry");
  // Only the first shell alternative lists additionalProperties among its keys.
  EXPECT_THAT(keys_of(shell["anyOf"][0].items()),
              ElementsAre("additionalProperties", "properties", "required", "type"));
  EXPECT_THAT(keys_of(shell["anyOf"][1]["properties"].items()),
              ElementsAre("args", "name", "sidecar"));
  // required holds name and sidecar in this order, and array comparison depends on that order.
  EXPECT_EQ(shell["anyOf"][1]["required"], nlohmann::json::array({"name", "sidecar"}));
  EXPECT_THAT(keys_of(shell["definitions"].items()),
              ElementsAre("ShellScopeEntryAllowedArg", "ShellScopeEntryAllowedArgs"));
  const auto& raw =
      shell["definitions"]["ShellScopeEntryAllowedArg"]["anyOf"][1]["properties"]["raw"];
  // The raw flag has exactly these three keys, with default false checked next.
  EXPECT_THAT(keys_of(raw.items()), ElementsAre("default", "description", "type"));
  EXPECT_EQ(raw["default"], false);
  EXPECT_EQ(shell["definitions"]["ShellScopeEntryAllowedArgs"]["anyOf"][1]["items"],
            (nlohmann::json{{"$ref", "#/definitions/ShellScopeEntryAllowedArg"}}));
}

// Returns how many objects inside node have additionalProperties equal to false. Any other value
// there adds 100, so a stray true or a nested schema pushes the total far from a small expected
// count.
int count_closed_objects(const nlohmann::json& node) {
  int closed = 0;
  // A non-object node, or an object without the key, adds nothing at this level.
  if (node.is_object() && node.contains("additionalProperties")) {
    closed += node["additionalProperties"] == false ? 1 : 100;
  }
  // is_structured covers arrays and objects. Iterating an object visits its values, so the
  // recursion reaches every nested node, including the additionalProperties value itself.
  if (node.is_structured()) {
    for (const auto& child : node) closed += count_closed_objects(child);
  }
  return closed;
}

// Shell holds exactly three closed objects. A single additionalProperties of true anywhere would
// make a total of 100 or more.
TEST(CatalogueSchemas, OnlyShellObjectsAreClosed) {
  // Any value other than 3 means a closed object was added, removed, or given a non-false
  // additionalProperties.
  EXPECT_EQ(count_closed_objects(schema("shell")), 3);
  EXPECT_EQ(count_closed_objects(schema("opener")), 0);
  EXPECT_EQ(count_closed_objects(schema("fs")), 0);
}

}  // namespace
}  // namespace quillmar::context

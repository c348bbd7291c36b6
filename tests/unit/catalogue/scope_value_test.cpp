/*
 * Tests ScopeValue, a value that can be null, boolean, number, text, list or map and that turns
 * into nlohmann::json. The tests cover how integer and floating numbers are kept apart, why a
 * string literal stays text, deep copies, and the byte-wise ordering of map keys, including
 * replacement when a key is inserted again.
 */
#include "context/scope_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quillmar::context {
namespace {

TEST(ScopeValue, TurnsIntoJsonKindForKind) {
  ScopeValue::Map map;
  map.insert_or_assign("z", ScopeValue{std::int64_t{-7}});
  // floating returns an optional that is empty for infinity and NaN, which is why it is
  // dereferenced here.
  map.insert_or_assign("a", *ScopeValue::floating(2.5));
  map.insert_or_assign(
      "m", ScopeValue{ScopeValue::List{ScopeValue{}, ScopeValue{true}, ScopeValue{"$HOME/**"}}});
  ScopeValue value{std::move(map)};
  EXPECT_EQ(value.kind(), ScopeValue::Kind::map);
  auto json = value.to_json();
  // Keys were inserted as z, a, m and come out sorted. Each kind maps to the matching JSON kind.
  EXPECT_EQ(json.dump(), R"({"a":2.5,"m":[null,true,"$HOME/**"],"z":-7})");
  EXPECT_TRUE(json["z"].is_number_integer());
  EXPECT_TRUE(json["a"].is_number_float());
}

TEST(ScopeValue, TellsIntegersFromFloatingNumbers) {
  ScopeValue integer{std::int64_t{2}};
  ScopeValue floating = *ScopeValue::floating(2.0);
  EXPECT_EQ(integer.kind(), ScopeValue::Kind::number);
  EXPECT_EQ(floating.kind(), ScopeValue::Kind::number);
  EXPECT_TRUE(integer.is_integer());
  EXPECT_TRUE(floating.is_floating());
  // Both are numbers, but integer 2 and floating 2.0 compare unequal and dump differently.
  EXPECT_NE(integer, floating);
  EXPECT_EQ(integer.to_json().dump(), "2");
  EXPECT_EQ(floating.to_json().dump(), "2.0");
  EXPECT_EQ(ScopeValue{std::numeric_limits<std::int64_t>::min()}.to_json().dump(),
            "-9223372036854775808");
  EXPECT_FALSE(ScopeValue::floating(std::numeric_limits<double>::infinity()).has_value());
  EXPECT_FALSE(ScopeValue::floating(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(ScopeValue, TextFromALiteralStaysText) {
  // Checks that a string literal builds text and not a boolean, even though the language would
  // convert a const char* to bool.
  ScopeValue text{"tel:*"};
  EXPECT_EQ(text.kind(), ScopeValue::Kind::text);
  EXPECT_EQ(text.as_text(), "tel:*");
}

TEST(ScopeValue, CopiesAreDeep) {
  ScopeValue::Map inner;
  inner.insert_or_assign("path", ScopeValue{"$APPDATA"});
  ScopeValue original{ScopeValue::List{ScopeValue{inner}}};
  ScopeValue copy = original;
  // Changing inner and reassigning original leave copy holding "$APPDATA".
  inner.insert_or_assign("path", ScopeValue{"$HOME"});
  original = ScopeValue{ScopeValue::List{ScopeValue{inner}}};
  EXPECT_EQ(copy.as_list()[0].as_map().at("path").as_text(), "$APPDATA");
  EXPECT_EQ(original.as_list()[0].as_map().at("path").as_text(), "$HOME");
}

TEST(ScopeValue, MapsOrderKeysByteWiseAndReplaceOnRepeat) {
  ScopeValue::Map map;
  // A key whose first byte is above 0x7F sorts after all ASCII keys, and uppercase "Path" sorts
  // before lowercase "pat".
  for (const char* key : {"\xc3\xa9", "path", "Path", "pat", "path-"}) {
    map.insert_or_assign(key, ScopeValue{key});
  }
  // Inserting "path" again replaces its value with false without adding a second key.
  map.insert_or_assign("path", ScopeValue{false});
  EXPECT_EQ(ScopeValue{map}.to_json().dump(),
            "{\"Path\":\"Path\",\"pat\":\"pat\",\"path\":false,\"path-\":\"path-\","
            "\"\xc3\xa9\":\"\xc3\xa9\"}");
}

}  // namespace
}  // namespace quillmar::context

/*
 * Checks that build_context carries the global page scripts in the order global_page_scripts gives
 * them. Equal source.data() pointers show each text points at the same storage, not at a copy of
 * it.
 */
#include <gtest/gtest.h>

#include "context/application_context.h"
#include "scripts/page_scripts.h"

namespace quillmar::context {
namespace {

TEST(ContextGlobalScripts, CarriesTheSixTextsWhereTheyLie) {
  const auto context = build_context();
  ASSERT_TRUE(context.global_scripts.has_value());
  const auto expected = scripts::global_page_scripts();
  ASSERT_EQ(context.global_scripts->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(std::string{expected[i].plugin});
    EXPECT_EQ((*context.global_scripts)[i].plugin, expected[i].plugin);
    EXPECT_EQ((*context.global_scripts)[i].source.data(), expected[i].source.data());
  }
}

}  // namespace
}  // namespace quillmar::context

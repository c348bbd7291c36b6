#include "platform/win32/system_error_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/windows_api.h"

namespace {

using namespace quillmar::platform::win32;

// The forms error messages show a Windows code in: they reach users and pages as they are.
TEST(SystemErrorText, CodesInTheFormsMessagesShow) {
  const std::string sentence = system_sentence(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(sentence.empty());
  // Without the period and line break the system ends it with.
  EXPECT_EQ(std::string_view("\r\n. ").find(sentence.back()), std::string_view::npos) << sentence;
  EXPECT_EQ(system_error_text(ERROR_FILE_NOT_FOUND), sentence + " (0x00000002)");

  // A code with the customer bit set has no system text.
  constexpr std::uint32_t kNoText = 0x2000BEEF;
  EXPECT_EQ(system_sentence(kNoText), "system error 536919791");
  EXPECT_EQ(system_error_text(kNoText), "system error 0x2000BEEF");

  EXPECT_EQ(hresult_text(static_cast<std::int32_t>(0x80070002)), "0x80070002");
  EXPECT_EQ(error_number(ERROR_MOD_NOT_FOUND), "error 126");
}

}  // namespace

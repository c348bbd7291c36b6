/*
 * Checks the report fatal_stop writes to standard error before throwing FatalStop. The report
 * holds the name given to set_thread_name, the source file relative to the source root with line
 * and column, and then the step and the error's debug form.
 */
#include "base/fatal.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar::base {
namespace {

TEST(FatalStop, ReportNamesThreadPlaceLineAndColumn) {
  set_thread_name("worker-7");
  const auto here = std::source_location::current();
  testing::internal::CaptureStderr();
  EXPECT_THROW(fatal_stop("the step", Error{ErrorKind::io, "gone"}, here), FatalStop);
  std::string report = testing::internal::GetCapturedStderr();
  // The file is named from the source root, whatever folder the build ran in.
  EXPECT_EQ(report, "thread 'worker-7' stopped at tests/unit/base/fatal_test.cpp:" +
                        std::to_string(here.line()) + ":" + std::to_string(here.column()) +
                        ":\nthe step returned an error: Io(\"gone\")\n");
}

TEST(FatalStop, DefaultLocationIsTheCall) {
  set_thread_name("main");
  testing::internal::CaptureStderr();
  // The default location is the call on the next line. Its column is not known here, so only the
  // start and end of the report are compared.
  const unsigned line = __LINE__ + 1;
  EXPECT_THROW(fatal_stop("no window"), FatalStop);
  std::string report = testing::internal::GetCapturedStderr();
  std::string head =
      "thread 'main' stopped at tests/unit/base/fatal_test.cpp:" + std::to_string(line) + ":";
  EXPECT_TRUE(report.starts_with(head)) << report;
  EXPECT_TRUE(report.ends_with(":\nno window\n")) << report;
}

}  // namespace
}  // namespace quillmar::base

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillmar::context {

// The test-only fault a test-hooks variant was started with (QUILLMAR_TEST_FAULT=<point>). Other
// builds never read the variable, so none is ever requested there.
class TestFaults {
 public:
  TestFaults() = default;
  explicit TestFaults(std::string point) : point_(std::move(point)) {}

  bool requested(std::string_view point) const { return point_ && *point_ == point; }

 private:
  std::optional<std::string> point_;
};

// What a staging or test variant adds to the production configuration; empty in production.
struct VariantConfig {
  // A PEM root certificate trusted besides the compiled-in roots.
  std::string_view extra_root_certificate;
  // Test variants honour QUILLMAR_TEST_FAULT and say on standard error when the self-update
  // task has ended.
  bool test_hooks = false;
  TestFaults test_faults;
};

}  // namespace quillmar::context

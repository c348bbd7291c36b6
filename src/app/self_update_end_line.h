#pragma once

namespace quillmar::app {

// Held by the self-update task. In a test variant started with
// QUILLMAR_TEST_FAULT=self-update-end, its end prints "test hook: the self-update task ended" on
// standard error, after any report the task printed, so a test that checks that nothing more
// happens waits for that line instead of sleeping. Elsewhere it prints nothing.
class SelfUpdateEndLine {
 public:
  SelfUpdateEndLine() = default;
  SelfUpdateEndLine(const SelfUpdateEndLine&) = delete;
  SelfUpdateEndLine& operator=(const SelfUpdateEndLine&) = delete;
  ~SelfUpdateEndLine();
};

}  // namespace quillmar::app

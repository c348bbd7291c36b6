#pragma once

namespace quillmar::app {

// Held by the self-update task. Told to announce (a test variant), its end prints "test hook: the
// self-update task ended" on standard error, after any report the task printed, so a test that
// checks that nothing more happens waits for that line instead of sleeping.
class SelfUpdateEndLine {
 public:
  explicit SelfUpdateEndLine(bool announce) : announce_(announce) {}
  SelfUpdateEndLine(const SelfUpdateEndLine&) = delete;
  SelfUpdateEndLine& operator=(const SelfUpdateEndLine&) = delete;
  ~SelfUpdateEndLine();

 private:
  bool announce_;
};

}  // namespace quillmar::app

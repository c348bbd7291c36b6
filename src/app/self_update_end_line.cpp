/*
 * The destructor prints the end line, so it also appears when the holding task unwinds from a
 * throw, but only when told to announce.
 */
#include "app/self_update_end_line.h"

#include <cstdio>

namespace quillmar::app {

SelfUpdateEndLine::~SelfUpdateEndLine() {
  if (!announce_) return;
  std::fputs("test hook: the self-update task ended\n", stderr);
  std::fflush(stderr);
}

}  // namespace quillmar::app

/*
 * Prints fatal reports to standard error and throws FatalStop. Each report names the thread by a
 * per-thread name that set_thread_name sets. Both forms of fatal_stop build their message and pass
 * it to one helper, which prints before it throws. The report is therefore written before any
 * unwinding starts.
 */
#include "base/fatal.h"

#include <cstdio>
#include <string>

namespace quillmar::base {
namespace {

// Each thread reports as "<unnamed>" until it calls set_thread_name. The name only affects reports
// from that thread.
thread_local std::string current_thread_name = "<unnamed>";

[[noreturn]] void report_and_throw(const std::string& message, std::source_location where) {
  print_fatal_report(message, where);
  throw FatalStop(message);
}

}  // namespace

void print_fatal_report(std::string_view message, std::source_location where) {
  std::string line = "thread '" + current_thread_name + "' stopped at " + where.file_name() + ":" +
                     std::to_string(where.line());
  // Zero when the compiler does not know the column.
  if (where.column() != 0) line += ":" + std::to_string(where.column());
  // The full text looks like "thread 'main' stopped at a.cpp:12:7:" followed by the message on its
  // own line.
  line += ":\n" + std::string{message} + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  // Flushed so the report is written out even if the process ends straight after the throw.
  std::fflush(stderr);
}

void fatal_stop(std::string_view step, const Error& error, std::source_location where) {
  report_and_throw(std::string{step} + " returned an error: " + error.debug(), where);
}

void fatal_stop(std::string_view message, std::source_location where) {
  report_and_throw(std::string{message}, where);
}

void set_thread_name(std::string_view name) {
  current_thread_name = std::string{name};
}

}  // namespace quillmar::base

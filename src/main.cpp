#include "app/fatal_exit.h"
#include "app/run.h"
#include "platform/standard_streams.h"

// process_entry: the run-time calls main after its own start-up; main readies the standard
// streams and hands over to run.
int main(int argc, char** argv) {
  // First, before anything opens a file that could take a closed stream's number.
  if (auto streams = quillmar::platform::open_missing_standard_streams(); !streams) {
    quillmar::app::exit_after_start_failure(streams.error().debug());
  }
  quillmar::app::install_out_of_memory_handler();
  quillmar::app::exit_on_uncaught_fatal_stop();
  quillmar::app::run(argc, argv);
}

#include "app/fatal_exit.h"
#include "app/run.h"

// process_entry: the run-time calls main after its own start-up; main calls run and nothing else.
int main(int argc, char** argv) {
  quillmar::app::install_out_of_memory_handler();
  quillmar::app::run(argc, argv);
}

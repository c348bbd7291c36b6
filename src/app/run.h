#pragma once

namespace quillmar::app {

// The start-up routine: assembles the application and hands the main thread to the event loop.
// Does not return; the event loop ends the process.
[[noreturn]] void run(int argc, char** argv);

}  // namespace quillmar::app

// Asks, on a thread of its own, for more memory than any machine has: the program's allocation
// functions must report it and end the process through fail-fast.
#include <cstddef>
#include <thread>

namespace quillmar::app {
void install_out_of_memory_handler();
}

int main() {
  quillmar::app::install_out_of_memory_handler();
  // 4 EiB: more than any address space holds, so no system can promise it.
  constexpr std::size_t impossible = std::size_t{1} << 62;
  std::thread worker([] {
    // Written through, so the compiler cannot leave the allocation out.
    char* volatile block = new char[impossible];
    block[0] = 1;
  });
  worker.join();
  return 0;  // not reached
}

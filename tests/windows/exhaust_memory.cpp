// Asks, on a thread of its own, for more memory than any machine has: the program's allocation
// functions must report it and end the process through fail-fast.
#include <cstddef>
#include <memory>
#include <thread>

namespace quillmar::app {
void install_out_of_memory_handler();
}

int main() {
  quillmar::app::install_out_of_memory_handler();
  constexpr std::size_t impossible = std::size_t{1} << 46;  // 64 TiB
  std::thread worker([] {
    auto block = std::make_unique<char[]>(impossible);
    block[0] = 1;
  });
  worker.join();
  return 0;  // not reached
}

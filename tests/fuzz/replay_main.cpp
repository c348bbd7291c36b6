// Stands in for libFuzzer where the compiler has none: runs every file named on the command
// line through the target, then a bounded run of mutations of those files.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::vector<std::uint8_t>> inputs;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (inputs.empty()) inputs.push_back({});
  for (const auto& input : inputs) LLVMFuzzerTestOneInput(input.data(), input.size());

  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    auto input = inputs[random() % inputs.size()];
    for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
      auto byte = static_cast<std::uint8_t>(random());
      if (input.empty() || random() % 3 == 0) {
        input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : random() % input.size()),
                     byte);
      } else if (random() % 2 == 0) {
        input[random() % input.size()] = byte;
      } else {
        input.erase(input.begin() + static_cast<long>(random() % input.size()));
      }
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu inputs and 20000 mutations ran\n", inputs.size());
  return 0;
}

// Window-label matching against the bare string comparison it stands in for.
#include <benchmark/benchmark.h>

#include <string>

#include "base/wildcard.h"

namespace {

// Baseline for BM_WildcardMatchLabel: the exact comparison that a literal label pattern replaces.
// DoNotOptimize on both strings keeps it from folding to a constant.
void BM_StringEqualsLabel(benchmark::State& state) {
  std::string pattern = "main";
  std::string label = "main";
  for (auto _ : state) {
    benchmark::DoNotOptimize(pattern);
    benchmark::DoNotOptimize(label);
    benchmark::DoNotOptimize(pattern == label);
  }
}
BENCHMARK(BM_StringEqualsLabel);

// The pattern has no wildcard characters and is compiled once outside the loop. The figure shows
// the overhead of matching over plain equality.
void BM_WildcardMatchLabel(benchmark::State& state) {
  auto pattern = *quillmar::base::WildcardPattern::compile("main");
  std::string label = "main";
  for (auto _ : state) {
    benchmark::DoNotOptimize(label);
    benchmark::DoNotOptimize(pattern.matches(label));
  }
}
BENCHMARK(BM_WildcardMatchLabel);

// The character class and star force real wildcard matching against the same label.
void BM_WildcardMatchLabelWithWildcards(benchmark::State& state) {
  auto pattern = *quillmar::base::WildcardPattern::compile("m[a-z]*n");
  std::string label = "main";
  for (auto _ : state) {
    benchmark::DoNotOptimize(label);
    benchmark::DoNotOptimize(pattern.matches(label));
  }
}
BENCHMARK(BM_WildcardMatchLabelWithWildcards);

// Compile cost alone, which is paid once per pattern rather than on every match.
void BM_WildcardCompile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(quillmar::base::WildcardPattern::compile("main"));
}
BENCHMARK(BM_WildcardCompile);

}  // namespace

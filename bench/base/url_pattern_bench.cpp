// Origin-pattern matching of a page address against a bare string comparison of the origin.
#include <benchmark/benchmark.h>

#include <string>

#include "base/url.h"
#include "base/url_pattern.h"

namespace {

// The address has a path, query and fragment, so a match must isolate the origin before comparing.
constexpr const char* kPage = "https://app.quillmar.com/documents/42?tab=notes#top";

// Baseline: DoNotOptimize on both strings stops the compiler from folding the constant comparison,
// so a real equality is timed.
void BM_StringEqualsOrigin(benchmark::State& state) {
  std::string origin = "https://app.quillmar.com";
  std::string page_origin = "https://app.quillmar.com";
  for (auto _ : state) {
    benchmark::DoNotOptimize(origin);
    benchmark::DoNotOptimize(page_origin);
    benchmark::DoNotOptimize(origin == page_origin);
  }
}
BENCHMARK(BM_StringEqualsOrigin);

// Compile and parse run once before the loop and are dereferenced unchecked. Only matches on an
// already parsed Url is timed.
void BM_UrlPatternMatchParsedUrl(benchmark::State& state) {
  auto pattern = *quillmar::base::UrlPattern::compile("https://app.quillmar.com");
  auto url = *quillmar::base::Url::parse(kPage);
  for (auto _ : state) {
    benchmark::DoNotOptimize(url);
    benchmark::DoNotOptimize(pattern.matches(url));
  }
}
BENCHMARK(BM_UrlPatternMatchParsedUrl);

// Here matches receives raw text, so each iteration also parses the address.
void BM_UrlPatternMatchAddress(benchmark::State& state) {
  auto pattern = *quillmar::base::UrlPattern::compile("https://app.quillmar.com");
  std::string page = kPage;
  for (auto _ : state) {
    benchmark::DoNotOptimize(page);
    benchmark::DoNotOptimize(pattern.matches(std::string_view{page}));
  }
}
BENCHMARK(BM_UrlPatternMatchAddress);

// Parse cost alone, to set against the two match figures.
void BM_UrlParse(benchmark::State& state) {
  std::string page = kPage;
  for (auto _ : state) {
    benchmark::DoNotOptimize(page);
    benchmark::DoNotOptimize(quillmar::base::Url::parse(page));
  }
}
BENCHMARK(BM_UrlParse);

void BM_UrlPatternCompile(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillmar::base::UrlPattern::compile("https://app.quillmar.com"));
  }
}
BENCHMARK(BM_UrlPatternCompile);

}  // namespace

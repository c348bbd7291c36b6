// Access decisions beside a bare ordered-map lookup of the same key, and the whole context build.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>

#include "context/access_authority.h"
#include "context/application_context.h"
#include "context/compiled_config.h"

namespace quillmar {
namespace {

// Built once, on first call, from an empty catalogue and the access table for the compiled remote
// origin. All decision benchmarks share it, so construction never enters a timed loop.
const context::AccessAuthority& authority() {
  static const context::AccessAuthority built{
      context::CatalogueMap{}, context::build_access_table(context::compiled::remote_origin())};
  return built;
}

std::string service_address() {
  return std::string{context::compiled::remote_origin()} + "/chat";
}

// As the bridge makes it: classified, with the parsed address.
context::CallerOrigin service_page() {
  return context::classify_caller(service_address(), context::CallerRules{});
}

// Address text only: the decision parses it itself.
context::CallerOrigin service_address_only() {
  return {context::Caller::remote, service_address()};
}

// The reference: the same keys in a plain std::map<std::string, ...> with its list sizes.
const std::map<std::string, std::size_t>& plain_map() {
  // Copies each key of the authority's allowed table, with the size of its list. This lets
  // plain_find look up exactly the keys decide does, in an ordinary map.
  static const auto built = [] {
    std::map<std::string, std::size_t> map;
    for (const auto& [key, list] : authority().table().allowed) map.emplace(key, list.size());
    return map;
  }();
  return built;
}

// The caller is classified once, before the loop. Each iteration then times only resolve for the
// key, with "main" passed for both label arguments.
void decide(benchmark::State& state, std::string_view key) {
  const auto& checker = authority();
  auto caller = service_page();
  for (auto _ : state) {
    auto result = checker.resolve(key, "main", "main", caller);
    benchmark::DoNotOptimize(result);
  }
}

void decide_unparsed(benchmark::State& state, std::string_view key) {
  const auto& checker = authority();
  // This is the only difference from decide, so the gap between the two timings is the cost of
  // that parse.
  auto caller = service_address_only();
  for (auto _ : state) {
    auto result = checker.resolve(key, "main", "main", caller);
    benchmark::DoNotOptimize(result);
  }
}

void plain_find(benchmark::State& state, std::string_view key) {
  const auto& map = plain_map();
  // The key is converted to std::string once, because the map's find takes its key type.
  // Converting inside the loop would add an allocation to the reference timing.
  std::string wanted{key};
  for (auto _ : state) {
    auto found = map.find(wanted);
    benchmark::DoNotOptimize(found);
  }
}

void build_whole_context(benchmark::State& state) {
  for (auto _ : state) {
    auto context = context::build_context();
    benchmark::DoNotOptimize(context);
  }
}

void build_table_only(benchmark::State& state) {
  for (auto _ : state) {
    auto table = context::build_access_table(context::compiled::remote_origin());
    benchmark::DoNotOptimize(table);
  }
}

BENCHMARK_CAPTURE(decide, window_title, "plugin:window|title");
BENCHMARK_CAPTURE(decide_unparsed, window_title, "plugin:window|title");
BENCHMARK_CAPTURE(plain_find, window_title, "plugin:window|title");
BENCHMARK_CAPTURE(decide, fs_create, "plugin:fs|create");
BENCHMARK_CAPTURE(plain_find, fs_create, "plugin:fs|create");
// This key is timed only through decide, with no plain_find or unparsed counterpart.
BENCHMARK_CAPTURE(decide, refused_key, "plugin:fs|stat");
// build_table_only times the access table alone. Its gap from build_whole_context is the rest of
// the context build.
BENCHMARK(build_whole_context)->Unit(benchmark::kMicrosecond);
BENCHMARK(build_table_only)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillmar

BENCHMARK_MAIN();

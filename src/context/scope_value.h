#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillmar::context {

// One scope entry value: null, boolean, number (a signed 64-bit integer or a finite double, told
// apart), text, list or map. It owns everything in it, so a copy is a deep copy.
class ScopeValue {
 public:
  using List = std::vector<ScopeValue>;
  // Keys in byte order: std::string compares its chars as unsigned bytes.
  using Map = std::map<std::string, ScopeValue, std::less<>>;
  enum class Kind { null, boolean, number, text, list, map };

  ScopeValue() = default;
  // Templates, so that neither a pointer nor an int silently turns into a boolean.
  template <std::same_as<bool> T>
  explicit ScopeValue(T value) : value_(value) {}
  template <std::signed_integral T>
  requires(!std::same_as<T, bool>) explicit ScopeValue(T value) : value_(std::int64_t{value}) {}
  explicit ScopeValue(std::string value) : value_(std::move(value)) {}
  explicit ScopeValue(const char* value) : value_(std::string{value}) {}
  explicit ScopeValue(List value) : value_(std::move(value)) {}
  explicit ScopeValue(Map value) : value_(std::move(value)) {}

  // A floating number; none for an infinity or a NaN, which a scope never holds.
  static std::optional<ScopeValue> floating(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    ScopeValue made;
    made.value_ = value;
    return made;
  }

  Kind kind() const {
    switch (value_.index()) {
      case 0:
        return Kind::null;
      case 1:
        return Kind::boolean;
      case 2:
      case 3:
        return Kind::number;
      case 4:
        return Kind::text;
      case 5:
        return Kind::list;
      default:
        return Kind::map;
    }
  }
  bool is_integer() const { return std::holds_alternative<std::int64_t>(value_); }
  bool is_floating() const { return std::holds_alternative<double>(value_); }

  // Each accessor needs the matching kind and throws std::bad_variant_access otherwise.
  bool as_boolean() const { return std::get<bool>(value_); }
  std::int64_t as_integer() const { return std::get<std::int64_t>(value_); }
  double as_floating() const { return std::get<double>(value_); }
  const std::string& as_text() const { return std::get<std::string>(value_); }
  const List& as_list() const { return std::get<List>(value_); }
  const Map& as_map() const { return std::get<Map>(value_); }

  // The JSON value of the same kind; map members keep their key order.
  nlohmann::json to_json() const {
    switch (value_.index()) {
      case 0:
        return nullptr;
      case 1:
        return as_boolean();
      case 2:
        return as_integer();
      case 3:
        return as_floating();
      case 4:
        return as_text();
      case 5: {
        auto array = nlohmann::json::array();
        for (const auto& item : as_list()) array.push_back(item.to_json());
        return array;
      }
      default: {
        auto object = nlohmann::json::object();
        for (const auto& [key, item] : as_map()) object[key] = item.to_json();
        return object;
      }
    }
  }

  friend bool operator==(const ScopeValue&, const ScopeValue&) = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Map> value_;
};

}  // namespace quillmar::context

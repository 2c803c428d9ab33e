#pragma once
// A Lithuanian noun after a number takes one of three forms: 1, 21, 31 ...
// klaida; 2-9, 22-29 ... klaidos; 10-20, 30, 40 ... klaidų.

#include <cstddef>
#include <string>
#include <string_view>

namespace pervedra {

struct NounForms {
  std::string_view one, few, many;  // "klaida", "klaidos", "klaidų"
};

constexpr std::string_view nounAfter(std::size_t count, const NounForms& forms) {
  const std::size_t lastTwo = count % 100, last = count % 10;
  if (lastTwo >= 10 && lastTwo <= 20) return forms.many;
  if (last == 1) return forms.one;
  if (last == 0) return forms.many;
  return forms.few;
}

// The number and its noun: "24 laukai", "21 laukas", "20 laukų".
inline std::string counted(std::size_t count, const NounForms& forms) {
  return std::to_string(count).append(" ").append(nounAfter(count, forms));
}

static_assert(nounAfter(1, {"a", "b", "c"}) == "a" && nounAfter(21, {"a", "b", "c"}) == "a");
static_assert(nounAfter(3, {"a", "b", "c"}) == "b" && nounAfter(24, {"a", "b", "c"}) == "b");
static_assert(nounAfter(11, {"a", "b", "c"}) == "c" && nounAfter(20, {"a", "b", "c"}) == "c" &&
              nounAfter(50, {"a", "b", "c"}) == "c");

}  // namespace pervedra

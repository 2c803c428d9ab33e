#pragma once
// A finding's text put together from its parts: the program's own words and
// the numbers and names between them.

#include <initializer_list>
#include <string>
#include <string_view>

namespace pervedra {

// The parts in one text.
inline std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

}  // namespace pervedra

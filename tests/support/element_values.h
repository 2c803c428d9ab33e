#pragma once
// Reading values back out of a written document, for tests that compare
// one element's texts rather than the whole file.

#include <cstddef>
#include <string>
#include <vector>

namespace pervedra::testing {

// The texts between <tag> and </tag> in `xml`, in order.
inline std::vector<std::string> valuesOf(const std::string& xml, const std::string& tag) {
  std::vector<std::string> values;
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
    at += open.size();
    values.push_back(xml.substr(at, xml.find(close, at) - at));
  }
  return values;
}

}  // namespace pervedra::testing

#include "convert/output_path.h"

#include "errors/frame.h"

namespace pervedra {
namespace {

using NativeString = std::filesystem::path::string_type;

// The position of the last "." of the file name, or npos. Works on the
// system's own path text, so names outside Windows-1257 pass unchanged.
std::size_t extensionDot(const std::filesystem::path& path) {
  const NativeString& whole = path.native();
  const std::size_t nameStart = whole.size() - path.filename().native().size();
  const std::size_t dot = whole.rfind('.');
  return dot != NativeString::npos && dot >= nameStart ? dot : NativeString::npos;
}

}  // namespace

std::filesystem::path outputPathFor(const std::filesystem::path& input, Here here) {
  std::filesystem::path output;
  Frame frame(here, "OUTPUTPATHFOR", {input}, {output});
  const NativeString& whole = input.native();
  const std::size_t dot = extensionDot(input);
  NativeString text = dot == NativeString::npos ? whole + NativeString::value_type('.') : whole.substr(0, dot + 1);
  for (char c : {'x', 'm', 'l'}) text.push_back(static_cast<NativeString::value_type>(c));
  output = std::filesystem::path(std::move(text));
  return output;
}

bool isOwnOutput(const std::filesystem::path& input) {
  const NativeString& whole = input.native();
#ifdef _WIN32
  // On NTFS a name holding ":" names a stream of a file, and
  // "pay.xml::$DATA" is pay.xml itself: such a name is never converted.
  if (input.filename().native().find(L':') != NativeString::npos) return true;
#endif
  const std::size_t dot = extensionDot(input);
  if (dot == NativeString::npos) return false;
  std::size_t end = whole.size();
  while (end > dot + 1 && (whole[end - 1] == ' ' || whole[end - 1] == '.')) --end;
  if (end - dot - 1 != 3) return false;
  const char expected[] = {'x', 'm', 'l'};
  for (std::size_t i = 0; i < 3; ++i) {
    auto c = whole[dot + 1 + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<decltype(c)>(c - 'A' + 'a');
    if (c != static_cast<decltype(c)>(expected[i])) return false;
  }
  return true;
}

}  // namespace pervedra

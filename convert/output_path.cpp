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

// The name the system opens for `input`: on Windows without the trailing
// dots and spaces it drops, elsewhere as given.
std::filesystem::path openedName(const std::filesystem::path& input) {
#ifdef _WIN32
  return windowsFileName(input);
#else
  return input;
#endif
}

}  // namespace

std::filesystem::path windowsFileName(const std::filesystem::path& path) {
  const NativeString& whole = path.native();
  const auto is = [](auto c, char expected) { return c == static_cast<NativeString::value_type>(expected); };
  if (whole.size() >= 4 && is(whole[0], '\\') && is(whole[1], '\\') && is(whole[2], '?') && is(whole[3], '\\'))
    return path;
  const std::size_t nameStart = whole.size() - path.filename().native().size();
  std::size_t end = whole.size();
  while (end > nameStart && (is(whole[end - 1], '.') || is(whole[end - 1], ' '))) --end;
  if (end == nameStart) return path;
  return std::filesystem::path(whole.substr(0, end));
}

std::filesystem::path outputPathFor(const std::filesystem::path& given, Here here) {
  std::filesystem::path output;
  Frame frame(here, "OUTPUTPATHFOR", {given}, {output});
  const std::filesystem::path input = openedName(given);
  const NativeString& whole = input.native();
  const std::size_t dot = extensionDot(input);
  NativeString text = dot == NativeString::npos ? whole + NativeString::value_type('.') : whole.substr(0, dot + 1);
  for (char c : {'x', 'm', 'l'}) text.push_back(static_cast<NativeString::value_type>(c));
  output = std::filesystem::path(std::move(text));
  return output;
}

bool isOwnOutput(const std::filesystem::path& given) {
  const std::filesystem::path input = openedName(given);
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

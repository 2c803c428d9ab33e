#pragma once
// The names of the output's temporary files: LEAD "pervedra-" PID "-" N
// ".tmp", the process that writes the file and its count in that process,
// in decimal. The lead is "." on POSIX (a hidden file) and "~" on Windows.
// From the name alone a later run finds a file whose process is gone (killed,
// a power cut) and removes it; any other name is never touched.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pervedra::native {

template <class Char>
std::basic_string<Char> temporaryFileName(Char lead, std::uint32_t process, unsigned count) {
  std::basic_string<Char> name(1, lead);
  for (const std::string& part : {std::string("pervedra-"), std::to_string(process), std::string("-"),
                                  std::to_string(count), std::string(".tmp")})
    for (char c : part) name.push_back(static_cast<Char>(c));
  return name;
}

namespace detail {

// Takes `text`'s leading number as temporaryFileName writes one: 1 to 10
// digits, no leading zero, not zero.
template <class Char>
std::optional<std::uint64_t> takeNumber(std::basic_string_view<Char>& text) {
  std::size_t digits = 0;
  std::uint64_t value = 0;
  while (digits < text.size() && digits <= 10 && text[digits] >= Char('0') && text[digits] <= Char('9'))
    value = value * 10 + static_cast<std::uint64_t>(text[digits++] - Char('0'));
  if (digits == 0 || digits > 10 || text[0] == Char('0')) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

template <class Char>
bool takeText(std::basic_string_view<Char>& text, std::string_view expected) {
  if (text.size() < expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (text[i] != static_cast<Char>(expected[i])) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace detail

// The process id in `name` when it is, exactly, a temporary file's name with
// `lead`; nothing for any other name.
template <class Char>
std::optional<std::uint32_t> processOfTemporaryFile(std::basic_string_view<Char> name, Char lead) {
  if (name.empty() || name[0] != lead) return std::nullopt;
  name.remove_prefix(1);
  if (!detail::takeText(name, "pervedra-")) return std::nullopt;
  const std::optional<std::uint64_t> process = detail::takeNumber(name);
  if (!process || *process > UINT32_MAX || !detail::takeText(name, "-")) return std::nullopt;
  const std::optional<std::uint64_t> count = detail::takeNumber(name);
  if (!count || !detail::takeText(name, ".tmp") || !name.empty()) return std::nullopt;
  return static_cast<std::uint32_t>(*process);
}

// Deletes, in `folder`, every temporary file whose process has ended (POSIX:
// kill(pid, 0) finds no such process; Windows: no such process, or one that
// has exited) and that no one holds open any more: only regular files of the
// exact name, never the calling process's own, never anything else. Quiet
// when the folder cannot be read.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace pervedra::native

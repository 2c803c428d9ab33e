#pragma once
// The names of the output's temporary files: LEAD "pervedra-" SPACE "-" PID
// "-" N ".tmp". SPACE is the tag of the space of process ids the writer lives
// in (eight lowercase hex digits: a hash of this machine's boot and PID
// namespace on POSIX, of the Windows installation on Windows), PID the
// process that writes the file and N its count in that process, in decimal.
// The lead is "." on POSIX (a hidden file) and "~" on Windows. Older builds
// wrote LEAD "pervedra-" PID "-" N ".tmp", without the tag.
//
// A later run finds from the name alone whether the writer may be asked if
// it still runs: a process id means something only in the space it came
// from. A folder is shared by runs in other PID namespaces and on other
// machines (a network share), where the same number is another process or
// none; there only the file's age tells an abandoned file from a live one.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pervedra::native {

// The tag of the space of process ids this process lives in, the same for
// the whole run. Where the system does not say which space that is, a tag
// drawn at random: then no other run ever asks after this one's process id.
std::uint32_t processSpace();

// The tag of a space from the facts that tell it apart (FNV-1a: short, and
// the same on every platform and build).
inline std::uint32_t processSpaceTag(std::string_view facts) {
  std::uint32_t hash = 2166136261u;
  for (char c : facts) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

template <class Char>
std::basic_string<Char> temporaryFileName(Char lead, std::uint32_t space, std::uint32_t process, unsigned count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "pervedra-";
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kHex[(space >> shift) & 0xF]);
  text += "-" + std::to_string(process) + "-" + std::to_string(count) + ".tmp";
  std::basic_string<Char> name(1, lead);
  for (char c : text) name.push_back(static_cast<Char>(c));
  return name;
}

// What a temporary file's name says of its writer.
struct TemporaryName {
  std::optional<std::uint32_t> space;  // nothing in an older build's name
  std::uint32_t process = 0;
  bool operator==(const TemporaryName&) const = default;
};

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

// Takes a tag as temporaryFileName writes one: exactly eight lowercase hex
// digits.
template <class Char>
std::optional<std::uint32_t> takeTag(std::basic_string_view<Char>& text) {
  if (text.size() < 8) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const Char c = text[i];
    const int digit = c >= Char('0') && c <= Char('9') ? c - Char('0') : c >= Char('a') && c <= Char('f') ? c - Char('a') + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  text.remove_prefix(8);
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

// PID "-" N ".tmp" and nothing after it: the process id.
template <class Char>
std::optional<std::uint32_t> takeProcessAndCount(std::basic_string_view<Char> text) {
  const std::optional<std::uint64_t> process = takeNumber(text);
  if (!process || *process > UINT32_MAX || !takeText(text, "-")) return std::nullopt;
  const std::optional<std::uint64_t> count = takeNumber(text);
  if (!count || !takeText(text, ".tmp") || !text.empty()) return std::nullopt;
  return static_cast<std::uint32_t>(*process);
}

}  // namespace detail

// What `name` says when it is, exactly, a temporary file's name with `lead`,
// this build's or an older one's; nothing for any other name.
template <class Char>
std::optional<TemporaryName> parseTemporaryName(std::basic_string_view<Char> name, Char lead) {
  if (name.empty() || name[0] != lead) return std::nullopt;
  name.remove_prefix(1);
  if (!detail::takeText(name, "pervedra-")) return std::nullopt;
  std::basic_string_view<Char> rest = name;
  if (const std::optional<std::uint32_t> space = detail::takeTag(rest); space && detail::takeText(rest, "-"))
    if (const std::optional<std::uint32_t> process = detail::takeProcessAndCount(rest))
      return TemporaryName{space, *process};
  if (const std::optional<std::uint32_t> process = detail::takeProcessAndCount(name))
    return TemporaryName{std::nullopt, *process};
  return std::nullopt;
}

// A file left unmodified this long is abandoned whoever wrote it. A writer
// adds a block every few microseconds and holds its file only while it
// writes (no question is asked meanwhile): a gigabyte takes minutes. A day
// is far beyond any conversion, and short enough that a leftover of another
// machine (a network share) does not stay for good. A file still locked or
// held open is left whatever its age.
inline constexpr std::chrono::hours kAbandonedAfter{24};

// Whether a temporary file named `name`, unmodified for `unmodifiedFor`, was
// abandoned by its writer, for a run in the space `ownSpace` as process
// `ownProcess`. Only a name of this very space is asked after its process
// (`hasEnded(pid)`): elsewhere the number means another process or none.
// Any other name (another space's, an older build's) is abandoned by age
// alone. This run's own files never are.
template <class HasEnded>
bool isAbandoned(const TemporaryName& name, std::uint32_t ownSpace, std::uint32_t ownProcess,
                 std::chrono::seconds unmodifiedFor, HasEnded hasEnded) {
  if (name.space == ownSpace) return name.process != ownProcess && hasEnded(name.process);
  return unmodifiedFor >= kAbandonedAfter;
}

// Deletes, in `folder`, every temporary file that its writer abandoned
// (isAbandoned) and that no one holds open or locked any more: a regular
// file of the exact name, of one link, owned by the user running this (on a
// file system that keeps owners), never a link, a folder, this process's own
// file, or anything outside `folder`. Quiet when the folder cannot be read.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace pervedra::native

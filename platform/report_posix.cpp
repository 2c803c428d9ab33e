// System facts for the error report, and the end of the process: the POSIX
// stand-ins for what Windows keeps in its registry and account services, so
// that the same report builds on both. Texts are converted from UTF-8.
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/native.h"
#include "value/codepage.h"

namespace pervedra::native {
namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of KEY=VALUE in /etc/os-release, its quotes removed.
std::optional<std::string> osRelease(std::string_view key) {
  std::string text = readFile("/etc/os-release");
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
    std::string_view value = line.substr(key.size() + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return utf8ToCp1257(value);
  }
  return std::nullopt;
}

}  // namespace

// As Windows reports it: the program in double quotes, then the arguments,
// each in double quotes when it holds a blank or is empty.
std::string commandLine() {
  std::string raw = readFile("/proc/self/cmdline");
  std::string line;
  std::size_t start = 0;
  for (int n = 0; start < raw.size(); ++n) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    std::string_view arg(raw.data() + start, end - start);
    if (n) line += ' ';
    if (n == 0 || arg.empty() || arg.find_first_of(" \t") != std::string_view::npos) {
      line += '"';
      line += arg;
      line += '"';
    } else {
      line += arg;
    }
    start = end + 1;
  }
  return utf8ToCp1257(line);
}

// ProductName from /etc/os-release, ReleaseId and BuildLabEx from the kernel's
// release and version.
std::optional<std::string> osVersionValue(std::string_view name) {
  if (name == "ProductName") return osRelease("PRETTY_NAME");
  utsname system{};
  if (uname(&system) != 0) return std::nullopt;
  if (name == "ReleaseId") return utf8ToCp1257(system.release);
  if (name == "BuildLabEx") return utf8ToCp1257(system.version);
  return std::nullopt;
}

std::optional<std::string> computerName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return std::nullopt;
  return utf8ToCp1257(name);
}

std::optional<std::string> userName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
  return utf8ToCp1257(found->pw_name);
}

std::optional<std::string> environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return utf8ToCp1257(value);
}

// Buffered output is flushed, and nothing else runs: helper threads may
// still be at work (the bank check beside the blocks), and the destructors
// of static objects, which an orderly exit runs, would pull their tables
// away from under them.
void exitProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace pervedra::native

// The user's settings on POSIX: no registry to keep them in, so they live in
// memory for the life of the process (pervedra-cli takes its choices from
// the command line and stores none). Used from one thread, as the program is.
#include <map>

#include "platform/native.h"

namespace pervedra::native {
namespace {

std::map<std::string, std::string, std::less<>>& settings() {
  static std::map<std::string, std::string, std::less<>> kept;
  return kept;
}

}  // namespace

std::optional<std::string> storedSetting(std::string_view name) {
  auto found = settings().find(name);
  if (found == settings().end()) return std::nullopt;
  return found->second;
}

bool storeSetting(std::string_view name, std::string_view value) {
  settings().insert_or_assign(std::string(name), std::string(value));
  return true;
}

}  // namespace pervedra::native

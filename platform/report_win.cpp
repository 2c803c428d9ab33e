#include "platform/native.h"
// System facts for the error report, and the end of the process.
#include <cstdlib>
namespace pervedra::native {
std::string commandLine() { return {}; }
std::optional<std::string> osVersionValue(std::string_view) { return std::nullopt; }
std::optional<std::string> computerName() { return std::nullopt; }
std::optional<std::string> userName() { return std::nullopt; }
std::optional<std::string> environment(std::string_view) { return std::nullopt; }
void exitProcess(int code) { std::exit(code); }
}  // namespace pervedra::native

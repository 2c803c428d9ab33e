#include "platform/native.h"
// Whole-file reading, exclusive writing, shared appending.
namespace pervedra::native {
std::optional<std::string> readWholeFile(const std::filesystem::path&) { return std::nullopt; }
WriteStatus writeWholeFile(const std::filesystem::path&, std::string_view) { return WriteStatus::CannotCreate; }
bool appendShared(const std::filesystem::path&, std::string_view) { return false; }
}  // namespace pervedra::native

#include "xml/path_text.h"

#include "xml/codepage.h"

namespace pervedra {
namespace {

// POSIX paths are UTF-8 bytes already; Windows paths are UTF-16.
[[maybe_unused]] std::string utf8Of(const std::string& native) { return native; }
[[maybe_unused]] std::string utf8Of(const std::wstring& native) {
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
}

}  // namespace

std::string pathUtf8(const std::filesystem::path& path) { return utf8Of(path.native()); }

}  // namespace pervedra

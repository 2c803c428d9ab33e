/*
 * Asks the registry twice, first for the value's type and size, then for its data, converting the
 * name to UTF-16 beforehand and the text from UTF-16 afterwards.
 */
#include "platform/registry_win.h"

#include "value/codepage.h"

namespace pervedra::native {

std::optional<std::string> registryText(HKEY root, const wchar_t* key, REGSAM view, std::string_view name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return std::nullopt;
  const std::u16string name16 = cp1257ToUtf16(name);
  const std::wstring valueName(name16.begin(), name16.end());
  std::optional<std::string> result;
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(opened, valueName.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ) {
    // One unit of room beyond the reported size: 8 bytes give 5 units, 10 bytes.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    // The value may have changed since the first query: one grown past the buffer fails here, and
    // the type is checked again.
    if (RegQueryValueExW(opened, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
      std::size_t length = size / sizeof(wchar_t);
      // The registry may hold text without its terminator: "abc" is 3 units from 6 bytes or from
      // 8.
      if (length > 0 && value[length - 1] == L'\0') --length;
      result = utf16ToCp1257(std::u16string_view(reinterpret_cast<const char16_t*>(value.data()), length));
    }
  }
  RegCloseKey(opened);
  return result;
}

}  // namespace pervedra::native

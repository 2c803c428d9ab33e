// The user's settings: text values under HKEY_CURRENT_USER\Software\Pervedra,
// created on the first store. Windows keeps them as UTF-16; the program
// holds Windows-1257.
#include <windows.h>

#include "platform/native.h"
#include "xml/codepage.h"

namespace pervedra::native {
namespace {

constexpr const wchar_t* kKey = L"Software\\Pervedra";

std::wstring wide(std::string_view cp1257) {
  const std::u16string text = cp1257ToUtf16(cp1257);
  return std::wstring(text.begin(), text.end());
}

}  // namespace

// Only REG_SZ counts; one terminating zero is dropped.
std::optional<std::string> storedSetting(std::string_view name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  const std::wstring valueName = wide(name);
  std::optional<std::string> result;
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ) {
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
      std::size_t length = size / sizeof(wchar_t);
      if (length > 0 && value[length - 1] == L'\0') --length;
      result = utf16ToCp1257(std::u16string_view(reinterpret_cast<const char16_t*>(value.data()), length));
    }
  }
  RegCloseKey(key);
  return result;
}

bool storeSetting(std::string_view name, std::string_view value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring valueName = wide(name), text = wide(value);
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  const bool stored = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                     bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  return stored;
}

}  // namespace pervedra::native

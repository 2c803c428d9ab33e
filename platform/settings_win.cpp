// The user's settings: text values under HKEY_CURRENT_USER\Software\Pervedra,
// created on the first store. Windows keeps them as UTF-16; the program
// holds Windows-1257.
#include <windows.h>

#include "platform/native.h"
#include "platform/registry_win.h"
#include "value/codepage.h"

namespace pervedra::native {
namespace {

constexpr const wchar_t* kKey = L"Software\\Pervedra";

std::wstring wide(std::string_view cp1257) {
  const std::u16string text = cp1257ToUtf16(cp1257);
  return std::wstring(text.begin(), text.end());
}

}  // namespace

std::optional<std::string> storedSetting(std::string_view name) {
  return registryText(HKEY_CURRENT_USER, kKey, 0, name);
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

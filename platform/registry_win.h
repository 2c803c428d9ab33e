#pragma once
// Text values of the Windows registry, as the program holds its texts.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace pervedra::native {

// The REG_SZ value `name` (Windows-1257) of `root`\`key`, opened with
// KEY_QUERY_VALUE and `view` (a KEY_WOW64_* flag, or 0), as Windows-1257;
// one terminating zero is dropped. Nothing when the key or the value is
// missing or the value is not text.
std::optional<std::string> registryText(HKEY root, const wchar_t* key, REGSAM view, std::string_view name);

}  // namespace pervedra::native

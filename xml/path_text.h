#pragma once
// A file path as UTF-8 text, for messages and the console.

#include <filesystem>
#include <string>

namespace pervedra {

// The path in UTF-8 straight from the system's own form, so that a name in a
// script Windows-1257 lacks still shows as it is. Never throws, as
// path::u8string() does on Windows for a name holding a lone surrogate (NTFS
// allows one): the surrogate shows as U+FFFD.
std::string pathUtf8(const std::filesystem::path& path);

}  // namespace pervedra

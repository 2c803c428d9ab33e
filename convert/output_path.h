#pragma once
// Where the XML file of a payment file goes: next to it, same name, extension "xml".

#include <filesystem>

#include "xml/value.h"

namespace pervedra {

// The file name up to and including its last "." followed by "xml", in the
// input's folder; a name without a dot gets ".xml" appended. Only the file
// name counts: C:\my.files\payments gives C:\my.files\payments.xml. On
// Windows the name is first taken as Windows opens it (windowsFileName), so
// "q.mokesis.", "q.mokesis " and "q.mokesis" all give q.xml.
std::filesystem::path outputPathFor(const std::filesystem::path& input, Here here = Here::current());
// Whether `input` would be its own output by its name: its extension is
// already "xml", in any case (trailing blanks and dots, which Windows drops,
// not counted); on Windows the name as Windows opens it ("p2.xml." is
// p2.xml), and any file name holding ":", which names an NTFS stream
// ("pay.xml::$DATA" is pay.xml). Links and other names of one file are the
// file system's to tell (System::isSameFile).
bool isOwnOutput(const std::filesystem::path& input);
// `path` as Windows opens it: the trailing dots and spaces of its file name
// dropped, as the system drops them ("q.mokesis. " names q.mokesis). A name
// of nothing but dots and spaces, and a path in the "\\?\" form, which the
// system takes as it is, stay unchanged. Portable, so that it is tested
// everywhere; only the Windows build applies it.
std::filesystem::path windowsFileName(const std::filesystem::path& path);

}  // namespace pervedra

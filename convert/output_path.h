#pragma once
// Where the XML file of a payment file goes: next to it, same name, extension "xml".

#include <filesystem>

#include "value/value.h"

namespace pervedra {

// The file name up to and including its last "." followed by "xml", in the
// input's folder; a name without a dot gets ".xml" appended. Only the file
// name counts: C:\my.files\payments gives C:\my.files\payments.xml.
std::filesystem::path outputPathFor(const std::filesystem::path& input, Here here = Here::current());
// Whether `input` would be its own output by its name: its extension is
// already "xml", in any case (trailing blanks and dots, which Windows drops,
// not counted); on Windows also any file name holding ":", which names an
// NTFS stream ("pay.xml::$DATA" is pay.xml). Links and other names of one
// file are the file system's to tell (System::isSameFile).
bool isOwnOutput(const std::filesystem::path& input);

}  // namespace pervedra

#pragma once
// Which character set a payment file was saved in. The file must be
// Windows-1257; editors (Notepad among them) save UTF-8 unless told otherwise.

#include <string_view>

namespace pervedra {

// Whether `bytes` are UTF-8 rather than Windows-1257: they begin with the
// byte-order mark EF BB BF, or hold at least one byte of 80 or more and all
// of them form valid UTF-8 (Lithuanian letters in Windows-1257, a letter
// between spaces or plain letters, practically never do). ASCII alone is both
// and answers false.
bool isUtf8File(std::string_view bytes);

}  // namespace pervedra

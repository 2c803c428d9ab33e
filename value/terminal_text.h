#pragma once
// Text on its way to a terminal. File names and the values of a payment file
// may hold bytes that a terminal obeys instead of showing: an escape sequence
// that clears the screen or moves the cursor, a line feed that starts what
// looks like a line of the program's own.

#include <string>
#include <string_view>

namespace pervedra {

// UTF-8 `text` with every byte that would not show as itself escaped: a tab,
// line feed and carriage return as \t, \n and \r, the other C0 controls and
// DEL as \xNN (ESC as \x1b), the C1 controls U+0080-U+009F as \uNNNN (U+009B
// is a CSI to some terminals), and each byte of a malformed or overlong
// sequence as \xNN. Valid UTF-8, Lithuanian letters included, passes
// unchanged, and so does the backslash, which every Windows path holds.
std::string terminalText(std::string_view text);

}  // namespace pervedra

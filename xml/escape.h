#pragma once
// The one escaping routine of the output: Windows-1257 text as XML character
// data, every byte looked up in a table of 256 rows that gives what it
// becomes (itself, an entity, "?" for a control byte, or its UTF-8 form).
// Runs of plain ASCII, the bulk of a payment file, are copied 16 bytes at a
// time with SSE2 where the compiler targets it, 8 at a time elsewhere.

#include <cstddef>
#include <string_view>

namespace pervedra {

class TextBuffer;

// Appends `text` escaped: "&", "<", ">", "'" and '"' as entities, control
// bytes other than tab, LF and CR as "?" (XML allows them nowhere, not even
// as references), and bytes 80-FF in UTF-8 when `toUtf8`, else as they are.
void appendEscaped(TextBuffer& out, std::string_view text, bool toUtf8);

// The room escapeInto may touch for a text of `size` bytes: six bytes a byte
// ("&apos;"), and the slack of its whole-row and 16-byte stores.
constexpr std::size_t escapedRoom(std::size_t size) { return size * 6 + 32; }
// The same escaping written at `to`, which must have escapedRoom(text.size())
// bytes of room; returns the end of what was written. For a writer that
// makes room once for many texts (the block writer).
char* escapeInto(char* to, std::string_view text, bool toUtf8);

// Whether the escaping writes `byte` as "?": a control byte other than tab, LF and CR.
bool isControlByte(unsigned char byte);

}  // namespace pervedra

#pragma once
// The one escaping routine of the output: Windows-1257 text as XML character
// data, every byte looked up in a table of 256 rows that gives what it
// becomes (itself, an entity, "?" for a control byte, or its UTF-8 form).
// Runs of plain ASCII, the bulk of a payment file, are copied 16 bytes at a
// time with SSE2 where the compiler targets it, 8 at a time elsewhere.

#include <string_view>

namespace pervedra {

class TextBuffer;

// Appends `text` escaped: "&", "<", ">", "'" and '"' as entities, control
// bytes other than tab, LF and CR as "?" (XML allows them nowhere, not even
// as references), and bytes 80-FF in UTF-8 when `toUtf8`, else as they are.
void appendEscaped(TextBuffer& out, std::string_view text, bool toUtf8);

// Whether the escaping writes `byte` as "?": a control byte other than tab, LF and CR.
bool isControlByte(unsigned char byte);

}  // namespace pervedra

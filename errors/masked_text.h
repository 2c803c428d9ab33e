#pragma once
// How a report shows the texts of a payment file. Klaidos.log is sent to the
// programmers by e-mail, so it must not carry the names, account numbers and
// personal codes of the payments; what a programmer needs to find a fault is
// the shape of a value: its length, where its letters, digits, blanks,
// punctuation and control bytes stand. Letters become x or X by their case,
// digits #, every other byte stays: "LT12 7300" is shown as "XX## ####".

namespace pervedra {

// The byte that stands for `byte` (Windows-1257) in a report: 'X' for a
// capital letter, 'x' for a small one (the Lithuanian and the other letters of
// the code page too), '#' for a digit, the byte itself for anything else. Keeps
// every byte that decides how a text is quoted or escaped.
char maskedByte(char byte);

}  // namespace pervedra

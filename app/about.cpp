/*
 * Assembles the box's text in Windows-1257, the encoding of its literals, and converts it to UTF-8
 * once, at the end.
 */
#include "app/about.h"

#include "value/codepage.h"

namespace pervedra {

std::string aboutCaption() { return "Apie Pervedra"; }

std::string aboutText(const MessageFormat& chosen) {
  // Windows-1257, as the program holds its texts.
  std::string text = "Pervedra " PERVEDRA_VERSION "\n"
                     "LITAS-ESIS mok\xEBjim\xF8 fail\xF8 keitimas \xE1 SEPA XML\n"
                     "\n"
                     "I\xF0vesties formatai:\n";
  for (const MessageFormat* format : messageFormats()) {
    text.append("  ").append(format->label);
    // Compared by address: only the very object that messageFormats() lists gets the mark, not an
    // equal copy.
    if (format == &chosen) text.append(" \x96 pasirinktas");
    text.push_back('\n');
  }
  text.append("\nPagalba: " PERVEDRA_SUPPORT_EMAIL);
  return cp1257ToUtf8(text);
}

}  // namespace pervedra

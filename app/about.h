#pragma once
// The "Apie Pervedra…" box of the dialog's system menu: which version this
// is, which output formats it writes and which one is chosen, and where to
// write for help. Portable, so the text is tested on every platform.

#include <string>

#include "convert/message_format.h"

namespace pervedra {

// The box's caption and text, UTF-8.
std::string aboutCaption();
std::string aboutText(const MessageFormat& chosen);

}  // namespace pervedra

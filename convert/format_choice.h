#pragma once
// The message format chosen in the Windows program, remembered for the user
// between runs through the platform's settings. Nothing is stored until the
// user changes the choice, so a user who never does keeps the default.

#include <string_view>

#include "convert/message_format.h"
#include "value/value.h"

namespace pervedra {

// The name of the setting; its text is the format's name ("pain.001.001.09").
inline constexpr std::string_view kFormatSetting = "Formatas";

// The stored choice; the default format when nothing is stored or the stored
// text names no format.
const MessageFormat& storedMessageFormat(Here here = Here::current());
// Remembers `format` as the user's choice; false when it could not be stored.
bool storeMessageFormat(const MessageFormat& format, Here here = Here::current());

}  // namespace pervedra

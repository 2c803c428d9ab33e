#pragma once
// The generic error codes' names and standard descriptions.

#include <string>
#include <string_view>

namespace pervedra {

// "EG_" and the name of generic code `code` (5 gives "EG_ZERODIV"); the empty
// text for a code without a name (9, 10, 19, 26 to 29) or outside 1..41.
std::string ERRDESCCODE(int code);

// The bare name of generic code `code` ("ZERODIV"), or the empty text.
std::string_view genCodeName(int code);

// The description an ErrorRecord carries when its raiser gives none:
// "Argument error" for 1, "Unknown error" for 0, empty for a code without a name.
std::string_view standardDescription(int code);

}  // namespace pervedra

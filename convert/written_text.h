#pragma once
// A payment field's text as the element that holds it would show it: after
// SEPA normalisation where the conversion applies it, the length cut of
// FormatArgs {text, limit, true}, and the trim of the serialiser. Escaping
// and the UTF-8 conversion are left out: they change neither whether a text
// is empty nor its count of characters. So " EUR " is written EUR, and a
// name of 70 spaces and a word is written empty.

#include <cstddef>
#include <string>
#include <string_view>

namespace pervedra {

// `text` cut to its first `limit` characters (0: no cut) and trimmed; a view
// into `text`.
std::string_view writtenText(std::string_view text, std::size_t limit = 0);
// The same for a text that passes through SEPATXT first (the payment
// identifier, identification codes, the customer identifier).
std::string writtenSepaText(std::string_view text, std::size_t limit);
// Whether writtenSepaText(text, limit) is empty, most often without building it.
bool isWrittenSepaTextEmpty(std::string_view text, std::size_t limit);

}  // namespace pervedra

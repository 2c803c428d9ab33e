#pragma once
// XMLTEXT: one value of the document tree as the text that stands in the XML
// output (element content or attribute value).

#include <string>

#include "xml/value.h"

namespace pervedra {

// `format`: length limit of a text, decimals of a number, pattern of a date.
// `convert`: true converts to UTF-8; anything but false gives a number a
// decimal comma. A value that is not a text at the end raises an argument
// error unless `convert` is true.
std::string XMLTEXT(const Value& value, const Value& format = Missing{}, const Value& convert = Missing{},
                    Here here = Here::current());
// XMLTEXT called with the elements of `args` as its arguments.
std::string XMLTEXT(const List& args, Here here = Here::current());

}  // namespace pervedra

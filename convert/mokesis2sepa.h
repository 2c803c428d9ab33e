#pragma once
// The conversion command: a payment file in, a pain.001 file next to it.

#include <filesystem>

#include "convert/payment_block.h"
#include "xml/value.h"

namespace pervedra {

// Converts the payment file at `path` (as the path field holds it, untrimmed)
// into the XML file next to it and tells the user the result through the
// platform's message box. Returns true only when the file was completely
// written; false after a warning (no path, not a payment file, the input
// would be its own output, the file could not be written). `format` is the
// message written; name and messages are the same for every format.
bool MOKESIS2SEPA(const std::filesystem::path& path, const MessageFormat& format = kPain001v03,
                  Here here = Here::current());

}  // namespace pervedra

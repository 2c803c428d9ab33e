#pragma once
#include <string_view>

#include "value/value.h"

namespace pervedra {

// True for a valid Lithuanian personal identification code; a text that is
// not 11 bytes long is not examined and answers true (callers test the length).
bool ASM_KOD_GERAS(std::string_view text, Here here = Here::current());

}  // namespace pervedra

#pragma once
#include <string_view>

#include "value/value.h"

namespace pervedra {

// True for a text of 8 or 11 characters, each A-Z or 0-9; false otherwise.
bool GERASBIC(std::string_view text, Here here = Here::current());

}  // namespace pervedra

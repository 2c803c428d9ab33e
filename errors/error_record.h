#pragma once
// The description of one run-time error, built by the failing operation and
// handed to the installed error handler.

#include <optional>
#include <string>
#include <vector>

#include "value/value.h"

namespace pervedra {

// Generic error codes, 1 to 41; the numbers left out have no name.
// ERRDESCCODE (errors/gencode.h) gives their names and descriptions.
enum GenCode : int {
  EG_ARG = 1,
  EG_BOUND = 2,
  EG_STROVERFLOW = 3,
  EG_NUMOVERFLOW = 4,
  EG_ZERODIV = 5,
  EG_NUMERR = 6,
  EG_SYNTAX = 7,
  EG_COMPLEXITY = 8,
  EG_MEM = 11,
  EG_NOFUNC = 12,
  EG_NOMETHOD = 13,
  EG_NOVAR = 14,
  EG_NOALIAS = 15,
  EG_NOVARMETHOD = 16,
  EG_BADALIAS = 17,
  EG_DUPALIAS = 18,
  EG_CREATE = 20,
  EG_OPEN = 21,
  EG_CLOSE = 22,
  EG_READ = 23,
  EG_WRITE = 24,
  EG_PRINT = 25,
  EG_UNSUPPORTED = 30,
  EG_LIMIT = 31,
  EG_CORRUPTION = 32,
  EG_DATATYPE = 33,
  EG_DATAWIDTH = 34,
  EG_NOTABLE = 35,
  EG_NOORDER = 36,
  EG_SHARED = 37,
  EG_UNLOCKED = 38,
  EG_READONLY = 39,
  EG_APPENDLOCK = 40,
  EG_LOCK = 41,
};

struct ErrorRecord {
  int GENCODE = 0;
  std::string SUBSYSTEM = "BASE";
  int SUBCODE = 0;
  // Empty when the raiser gives none: raiseError then fills in the standard
  // description of GENCODE.
  std::string DESCRIPTION;
  std::string OPERATION;
  std::string FILENAME;
  int OSCODE = 0;
  // The operands of the failing operation; absent when it has none to show.
  std::optional<std::vector<Value>> ARGS;
  bool CANDEFAULT = false;
  bool CANRETRY = false;
  bool CANSUBSTITUTE = false;
};

}  // namespace pervedra

#pragma once
// The description of one run-time error, built by the failing operation and
// handed to the installed error handler.

#include <optional>
#include <string>
#include <vector>

#include "xml/value.h"

namespace pervedra {

// Generic error codes (the ones the program raises or settles itself).
enum GenCode : int {
  EG_ARG = 1,
  EG_BOUND = 2,
  EG_ZERODIV = 5,
  EG_MEM = 11,
  EG_CREATE = 20,
  EG_OPEN = 21,
  EG_READ = 23,
  EG_WRITE = 24,
  EG_APPENDLOCK = 40,
  EG_LOCK = 41,
};

struct ErrorRecord {
  int GENCODE = 0;
  std::string SUBSYSTEM = "BASE";
  int SUBCODE = 0;
  std::string DESCRIPTION;
  std::string OPERATION;
  std::string FILENAME;
  int OSCODE = 0;
  std::optional<std::vector<Value>> ARGS;
  bool CANDEFAULT = false;
  bool CANRETRY = false;
  bool CANSUBSTITUTE = false;
};

}  // namespace pervedra

#pragma once
// The one way the program raises a run-time error: the record goes to the
// installed handler, and the handler's decision is applied as the record's
// flags allow.

#include <optional>
#include <stdexcept>
#include <vector>

#include "errors/error_record.h"
#include "value/value.h"

namespace pervedra {

// A handler returns its decision: a substitute value, true (retry), false
// (default) or a missing value (no decision). A handler that ends the process
// does not return.
using ErrorHandler = Value (*)(const ErrorRecord&);

// Installs `handler` for the whole process; returns the one it replaces.
// With no handler installed, raising throws RuntimeError.
ErrorHandler setErrorHandler(ErrorHandler handler);

// Thrown by raiseError when no handler is installed (unit tests of the core).
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(ErrorRecord record);
  const ErrorRecord& record() const { return record_; }

 private:
  ErrorRecord record_;
};

// Raises a run-time error at `here` (the failing statement). A record without
// a description gets the standard one of its generic code. Returns the
// handler's decision when the record's flags accept it: the substitute when
// CANSUBSTITUTE (no decision gives a missing value), otherwise true for retry
// or false for default. Any other decision is the last-resort stop.
Value raiseError(ErrorRecord record, Here here = Here::current());

// The record of one of the program's own checks failing in `operation`:
// EG_ARG of the subsystem PERVEDRA, with the check's `description`.
ErrorRecord programError(const char* description, const char* operation,
                         std::optional<std::vector<Value>> args = std::nullopt);

// Raises an argument error (EG_ARG) of `operation` on `args`. With
// `canSubstitute`, returns the handler's substitute for the result.
Value raiseArgumentError(int subcode, const char* operation, std::vector<Value> args, bool canSubstitute,
                         Here here = Here::current());

// The last-resort stop: one line on standard error, then the process ends at
// once with exit code 1.
[[noreturn]] void stopProcess(const ErrorRecord& record);

}  // namespace pervedra

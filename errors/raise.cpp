#include "errors/raise.h"

#include <cstdio>
#include <cstdlib>

#include "errors/frame.h"
#include "errors/gencode.h"
#include "platform/system.h"

namespace pervedra {
namespace {
ErrorHandler gHandler = nullptr;
}

ErrorHandler setErrorHandler(ErrorHandler handler) {
  ErrorHandler previous = gHandler;
  gHandler = handler;
  return previous;
}

RuntimeError::RuntimeError(ErrorRecord record)
    : std::runtime_error(record.SUBSYSTEM + " " + std::to_string(record.GENCODE) + " " + record.DESCRIPTION),
      record_(std::move(record)) {}

namespace {

// The record of `operation` failing with the generic error `code` and the
// raiser's `subcode`, on its operands `args` (absent: none to show); raiseError
// gives it the code's standard description. With `canSubstitute` the
// handler's value stands for the operation's result.
ErrorRecord operationError(GenCode code, int subcode, const char* operation, std::optional<std::vector<Value>> args,
                           bool canSubstitute = false) {
  ErrorRecord record;
  record.GENCODE = code;
  record.SUBCODE = subcode;
  record.OPERATION = operation;
  record.ARGS = std::move(args);
  record.CANSUBSTITUTE = canSubstitute;
  return record;
}

}  // namespace

ErrorRecord programError(const char* description, const char* operation, std::optional<std::vector<Value>> args) {
  ErrorRecord record = operationError(EG_ARG, 0, operation, std::move(args));
  record.SUBSYSTEM = "PERVEDRA";
  record.DESCRIPTION = description;
  return record;
}

Value raiseArgumentError(int subcode, const char* operation, std::vector<Value> args, bool canSubstitute, Here here) {
  return raiseError(operationError(EG_ARG, subcode, operation, std::move(args), canSubstitute), here);
}

Value raiseBoundError(int subcode, const char* operation, std::vector<Value> args, bool canSubstitute, Here here) {
  return raiseError(operationError(EG_BOUND, subcode, operation, std::move(args), canSubstitute), here);
}

Value raiseError(ErrorRecord record, Here here) {
  Frame::markFailingLine(here);
  if (record.DESCRIPTION.empty()) record.DESCRIPTION = standardDescription(record.GENCODE);
  if (!gHandler) throw RuntimeError(std::move(record));
  Value decision = gHandler(record);
  if (record.CANSUBSTITUTE) return decision;
  if (const bool* b = std::get_if<bool>(&decision)) {
    if ((*b && record.CANRETRY) || (!*b && record.CANDEFAULT)) return decision;
  }
  stopProcess(record);
}

void stopProcess(const ErrorRecord& record) {
  // Nothing here raises or reaches the handler: whatever failed may fail again.
  currentSystem().removePendingOutput();
  std::fprintf(stderr, "Pervedra: unrecoverable run-time error %s/%d %d: %s\n", record.SUBSYSTEM.c_str(),
               record.GENCODE, record.SUBCODE, record.DESCRIPTION.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace pervedra

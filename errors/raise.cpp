#include "errors/raise.h"

#include <cstdio>
#include <cstdlib>

#include "errors/frame.h"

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

Value raiseError(ErrorRecord record, Here here) {
  Frame::markFailingLine(here);
  if (!gHandler) throw RuntimeError(std::move(record));
  Value decision = gHandler(record);
  if (record.CANSUBSTITUTE) return decision;
  if (const bool* b = std::get_if<bool>(&decision)) {
    if ((*b && record.CANRETRY) || (!*b && record.CANDEFAULT)) return decision;
  }
  // The last-resort stop: the decision cannot be applied to this operation.
  std::fputs("Pervedra: unrecoverable run-time error\n", stderr);
  std::_Exit(1);
}

}  // namespace pervedra

#pragma once
// The one process-wide handler of run-time errors.

#include <exception>

#include "errors/error_record.h"
#include "xml/value.h"

namespace pervedra {

// Installs PRGERROR as the process-wide error handler (replacing any other),
// and sends to it, too, every C++ exception that nothing catches and every
// crash. The program's entry calls it first, before MAIN.
void ERRORSYS();

// The handler. Settles three kinds of error with a decision: zero divisor
// gives the number 0, lock failure true (retry), and an open error with the
// sharing violation (OS code 32) or an append lock failure false (default)
// when the record allows the default. Every other error is reported: the
// report goes to Klaidos.log, the user gets the "Klaida" message, the
// thread's dialogs are ended and the process ends with exit code 1; then it
// does not return. From its third entry in a thread it returns no decision
// (a missing value) at once, writing and showing nothing.
Value PRGERROR(const ErrorRecord& record);

// Ends every dialog box of the calling thread with the result -1.
void ENDTHREADDLG();

// The record of a C++ exception that no routine caught: std::bad_alloc is
// EG_MEM, any other an argument error described by its what().
ErrorRecord recordOfException(std::exception_ptr exception);

// The "Klaida" message box of a reported error (UTF-8 texts): "Įvyko klaida.",
// "Praneškite programuotojams.", "El.paštu: " and the support address; when
// the report could not be written to Klaidos.log (no rights, a link of that
// name), "Nepavyko įrašyti klaidos aprašymo į Klaidos.log." after the first line.
void showErrorMessage(bool logged);

}  // namespace pervedra

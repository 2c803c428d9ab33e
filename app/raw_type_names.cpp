// MinGW builds of the two programs only (see app/CMakeLists.txt).
//
// libstdc++'s default terminate handler writes the type of an uncaught
// exception to stderr, demangled by __cxa_demangle, and that one reference
// links the whole demangler: 46 KB of each static .exe. Both programs replace
// that handler (ERRORSYS, their first statement), and nothing of ours
// demangles: reports name an exception by its what(). Linked ahead of
// libstdc++, this definition keeps the demangler out. It declines every name
// ("not a valid name", status -2), so the default handler, should a static
// constructor's exception reach it before ERRORSYS, prints the raw name.
#include <cxxabi.h>

#include <cstddef>

char* abi::__cxa_demangle(const char*, char*, std::size_t*, int* status) {
  if (status) *status = -2;
  return nullptr;
}

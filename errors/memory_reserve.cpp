#include "errors/memory_reserve.h"

#include <cstddef>
#include <new>

namespace pervedra {
namespace {

// Enough for a report whose values are cut short. Never touched, so it costs
// address space and commit charge, not resident memory.
constexpr std::size_t kReserveBytes = 2 * 1024 * 1024;
char* gReserve = nullptr;

}  // namespace

void holdMemoryReserve() {
  if (!gReserve) gReserve = new (std::nothrow) char[kReserveBytes];
}

void releaseMemoryReserve() {
  delete[] gReserve;
  gReserve = nullptr;
}

}  // namespace pervedra

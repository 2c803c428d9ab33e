#pragma once
// A block of memory held from start-up and given back when memory runs out,
// so that the report of that failure can still be built.

namespace pervedra {

void holdMemoryReserve();
void releaseMemoryReserve();

}  // namespace pervedra

#include "platform/system.h"

namespace pervedra {

System& platformSystem();  // system_win.cpp or system_posix.cpp

namespace {
System* gInstalled = nullptr;
}

System& currentSystem() { return gInstalled ? *gInstalled : platformSystem(); }

System* installSystem(System* system) {
  System* previous = gInstalled;
  gInstalled = system;
  return previous;
}

}  // namespace pervedra

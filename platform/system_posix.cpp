#include "platform/system.h"
// POSIX stand-in for the system services.

#include "platform/system.h"
// Win32 system services.

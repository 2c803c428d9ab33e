// The DLL search of the Windows programs (library_search_win.h).
#include "platform/library_search_win.h"

#include <windows.h>

namespace pervedra::native {

void loadLibrariesFromSystemFolderOnly() {
  // Every Windows the programs run on has it (Windows 8, and 7 with its
  // 2011 update); it also drops the current folder from the search that
  // LoadLibrary without flags makes.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace pervedra::native

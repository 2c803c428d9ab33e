#pragma once
// Where the Windows programs find the DLLs that they, or the system's code
// running in them (the open-file dialog, the shell), load by name.

namespace pervedra::native {

// From here on, a DLL loaded by name comes from the system folder only,
// never from the program's folder or the current folder. A double-clicked
// payment file starts the program in the file's folder, and the program may
// be installed into a folder of the user's files: a DLL planted there under a
// system DLL's name would otherwise run inside the program. The first thing
// each program does.
void loadLibrariesFromSystemFolderOnly();

}  // namespace pervedra::native

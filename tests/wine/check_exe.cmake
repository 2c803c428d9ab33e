# cmake -DOBJDUMP=... -DEXE=pervedra.exe -P check_exe.cmake
# The .exe must run on a bare Windows: it may import only DLLs that Windows
# itself ships. It must hold no manifest resource (type 24), and stay small.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "no import table found")
endif()
set(system_dlls kernel32.dll user32.dll gdi32.dll comdlg32.dll advapi32.dll msvcrt.dll ucrtbase.dll)
foreach(line ${imports})
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  list(FIND system_dlls "${dll}" known)
  if(known EQUAL -1 AND NOT dll MATCHES "^api-ms-win-")
    message(FATAL_ERROR "imports ${dll}, which Windows does not ship")
  endif()
  message(STATUS "imports ${dll}")
endforeach()

# Each program restricts its DLL search to the system folder as it starts
# (platform/library_search_win.h); planted_dll_test.cpp shows the effect for
# pervedra.exe, which has a thread to probe, and this holds both to the call.
if(NOT dump MATCHES "SetDefaultDllDirectories")
  message(FATAL_ERROR "${EXE} does not call SetDefaultDllDirectories: DLLs by name would come from its own and the current folder")
endif()

# objdump lists the resource directory: "Type: 24" would be a manifest.
if(NOT dump MATCHES "Resource Directory")
  message(FATAL_ERROR "no resource directory found")
endif()
if(dump MATCHES "Type: 24[^0-9]")
  message(FATAL_ERROR "the .exe holds an application manifest")
endif()

file(SIZE ${EXE} size)
get_filename_component(name ${EXE} NAME)
message(STATUS "${name}: ${size} bytes")
# Under 1 MiB (1,048,576 bytes): a quick download, and the size users have known.
if(size GREATER_EQUAL 1048576)
  message(FATAL_ERROR "${name} has grown to ${size} bytes, 1 MiB or more")
endif()

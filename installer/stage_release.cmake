# Run by cpack for each package (CPACK_PRE_BUILD_SCRIPTS), on the staged
# files, before they are packed: signs the programs when the distributor gives
# a certificate, and for the installer writes release.nsh, which installs the
# staged files by name, in a fixed order (makensis's own `File /r`
# takes them in the file system's listing order, which differs between
# machines).

# The archive comes first (CPACK_GENERATOR in CMakeLists.txt): a new package
# run starts a new list of checksums.
if(CPACK_GENERATOR STREQUAL "ZIP")
  file(REMOVE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")
endif()

file(GLOB staged RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT staged)
foreach(name IN LISTS staged)
  if(IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/${name}")
    message(FATAL_ERROR "stage_release.cmake installs files only, not the folder ${name}")
  endif()
endforeach()

set(sign "${CPACK_PERVEDRA_INSTALLER_DIR}/sign-exe.sh")
if(DEFINED ENV{PERVEDRA_SIGN_PKCS12})
  foreach(name IN LISTS staged)
    if(name MATCHES "\\.exe$")
      execute_process(COMMAND bash "${sign}" ${CPACK_PERVEDRA_SOURCE_DATE_EPOCH} "${CPACK_TEMPORARY_DIRECTORY}/${name}"
        RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "signing ${name} failed")
      endif()
    endif()
  endforeach()
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  message(STATUS "Not signed: PERVEDRA_SIGN_PKCS12 names no code-signing certificate")
endif()

if(CPACK_GENERATOR STREQUAL "NSIS")
  set(script "; Written by stage_release.cmake for this package run.\n")
  # InstallProgramFile (NSIS.template.in) writes a file only where no file of
  # the user's has its name, and records what it wrote.
  string(APPEND script "!macro InstallProgramFiles\n")
  foreach(name IN LISTS staged)
    string(REPLACE "$" "$$" path "${CPACK_TEMPORARY_DIRECTORY}/${name}")
    string(APPEND script "  !insertmacro InstallProgramFile \"${name}\" \"${path}\"\n")
  endforeach()
  string(APPEND script "!macroend\n")
  if(DEFINED ENV{PERVEDRA_SIGN_PKCS12})
    # makensis signs the uninstaller before it packs it, and the installer
    # once it is written; a failed signing fails the build.
    set(command "bash \"${sign}\" ${CPACK_PERVEDRA_SOURCE_DATE_EPOCH} \"%1\"")
    string(APPEND script "!uninstfinalize '${command}' = 0\n!finalize '${command}' = 0\n")
  endif()
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/release.nsh" "${script}")
endif()

# Run by cpack after each package is made (CPACK_POST_BUILD_SCRIPTS), before
# it is copied beside the build: the archive is written again reproducibly,
# and every package's SHA-256 goes into SHA256SUMS beside them, in the form
# `sha256sum -c SHA256SUMS` reads.

if(CPACK_GENERATOR STREQUAL "ZIP")
  if(CPACK_PERVEDRA_PYTHON)
    foreach(archive IN LISTS CPACK_PACKAGE_FILES)
      execute_process(COMMAND "${CPACK_PERVEDRA_PYTHON}" "${CPACK_PERVEDRA_INSTALLER_DIR}/write_zip.py"
        "${CPACK_TEMPORARY_DIRECTORY}" "${archive}" ${CPACK_PERVEDRA_SOURCE_DATE_EPOCH} RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "writing ${archive} failed")
      endif()
    endforeach()
  else()
    message(WARNING "No Python 3: the archive is CPack's, with the build's file times and owner")
  endif()
endif()

set(sums "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")
set(lines "")
if(EXISTS "${sums}")
  file(STRINGS "${sums}" lines)
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  string(REPLACE "." "\\." pattern "${name}")
  file(SHA256 "${package}" hash)
  # A package made again replaces its line.
  list(FILTER lines EXCLUDE REGEX "^[0-9a-f]+  ${pattern}$")
  list(APPEND lines "${hash}  ${name}")
endforeach()
list(JOIN lines "\n" text)
file(WRITE "${sums}" "${text}\n")

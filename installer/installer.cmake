# The installer beside the release archive: the one target 'package' makes
# pervedra-VERSION-win64.zip and, with NSIS's makensis, the per-user
# installer pervedra-VERSION-setup.exe of the same files (the script is
# installer/NSIS.template.in; package_file_names.cmake names the two).

# A text of the version information (ASCII, with the resource script's
# \xHHHH escapes) as an NSIS string: ${U+HHHH} escapes, $ and " quoted.
function(pervedra_nsis_text out text)
  string(REPLACE "$" "$$" text "${text}")
  string(REPLACE "\"" "$\\\"" text "${text}")
  string(REGEX REPLACE "\\\\x([0-9A-Fa-f][0-9A-Fa-f]?[0-9A-Fa-f]?[0-9A-Fa-f]?)" "\${U+\\1}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

find_program(MAKENSIS makensis)
if(MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
  # CPack finds NSIS.template.in here before its own.
  list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_file_names.cmake)
  # Whoever builds and distributes Pervedra names themselves once, in the
  # version information's settings; "Apps & features" shows the same.
  pervedra_nsis_text(CPACK_PERVEDRA_PUBLISHER "${PERVEDRA_COMPANY}")
  pervedra_nsis_text(CPACK_PERVEDRA_COPYRIGHT "${PERVEDRA_COPYRIGHT}")
  pervedra_nsis_text(CPACK_PERVEDRA_SUPPORT_EMAIL "${PERVEDRA_SUPPORT_EMAIL}")
  set(CPACK_PERVEDRA_ICON ${PROJECT_SOURCE_DIR}/resources/ikona.ico)
  # The texts reach the script as they are, ${U+…} and $$ included.
  set(CPACK_VERBATIM_VARIABLES ON)
else()
  message(WARNING "makensis (Debian package nsis) not found: the target 'package' makes the archive only")
endif()

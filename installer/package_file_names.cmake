# Read by cpack once for each generator of the target 'package': the archive
# and the installer get their own names.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "pervedra-${CPACK_PACKAGE_VERSION}-setup")
endif()

# Reproducible Windows programs: two builds of one commit give the same bytes,
# wherever the checkout lies and whenever it is built, so that anyone can
# rebuild a download and compare it.
#
# PERVEDRA_SOURCE_DATE_EPOCH is the one time every artefact carries: the
# builder's SOURCE_DATE_EPOCH, else the last commit's time, else a fixed time.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(PERVEDRA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(epoch_origin "SOURCE_DATE_EPOCH")
else()
  find_package(Git QUIET)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commit_time
      RESULT_VARIABLE git_failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(GIT_EXECUTABLE AND NOT git_failed AND commit_time MATCHES "^[0-9]+$")
    set(PERVEDRA_SOURCE_DATE_EPOCH ${commit_time})
    set(epoch_origin "the last commit")
    # A new commit moves the time: configure again when HEAD or its branch moves.
    execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    foreach(ref HEAD packed-refs ${branch})
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path ${ref}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE ref_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(EXISTS "${ref_path}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ref_path}")
      endif()
    endforeach()
  else()
    # A source tree without its history (an unpacked archive): 1980-01-01,
    # the earliest time a ZIP archive can hold, the same for every builder.
    set(PERVEDRA_SOURCE_DATE_EPOCH 315532800)
    set(epoch_origin "no git history, a fixed time")
  endif()
endif()
if(NOT PERVEDRA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not '${PERVEDRA_SOURCE_DATE_EPOCH}'")
endif()
message(STATUS "Time stamp of the artefacts: ${PERVEDRA_SOURCE_DATE_EPOCH} (${epoch_origin})")

# GCC and Clang with their own command lines (not MSVC, nor clang-cl, which
# takes MSVC's options).
if((CMAKE_C_COMPILER_ID STREQUAL "GNU" OR CMAKE_C_COMPILER_ID STREQUAL "Clang") AND NOT MSVC)
  # The source and build folders reach the programs through the frames' source
  # locations (std::source_location): they are written relative instead.
  # The build folder last, as it may lie inside the sources: GCC takes the
  # last map that matches.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
  # __DATE__ and __TIME__ (the crash report's build line) as the compiler
  # would write them from SOURCE_DATE_EPOCH, given to the one file that uses
  # them: a new commit recompiles that file alone. (SOURCE_DATE_EPOCH in the
  # compiler's environment would do the same, but a build's environment is
  # the builder's, not the build's.)
  # string(TIMESTAMP) writes the time SOURCE_DATE_EPOCH gives, if any.
  set(builder_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${PERVEDRA_SOURCE_DATE_EPOCH})
  string(TIMESTAMP build_month "%b" UTC)
  string(TIMESTAMP build_day "%d" UTC)
  string(TIMESTAMP build_year "%Y" UTC)
  string(TIMESTAMP build_time "%H:%M:%S" UTC)
  if(builder_epoch STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${builder_epoch}")
  endif()
  # "Jan  1 2026": the day padded with a space, as __DATE__ has it.
  string(REGEX REPLACE "^0" " " build_day "${build_day}")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/errors/report.cpp PROPERTIES COMPILE_OPTIONS
    "-Wno-builtin-macro-redefined;-D__DATE__=\"${build_month} ${build_day} ${build_year}\";-D__TIME__=\"${build_time}\"")
endif()
if(MINGW)
  # GNU ld writes the link's wall-clock time into the PE header otherwise.
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# The PE checksum of a MinGW-built program, which GNU ld leaves zero: with it
# written at the link, a signed program with its signature removed is the
# unsigned program byte for byte (cmake/pe_checksum.py).
find_package(Python3 COMPONENTS Interpreter)
function(pervedra_pe_checksum target)
  if(NOT MINGW)
    return()
  endif()
  if(NOT Python3_Interpreter_FOUND)
    message(WARNING "No Python 3: ${target} keeps a zero PE checksum")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pe_checksum.py $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

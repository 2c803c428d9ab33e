# cmake -DEMULATOR=wine -DPROBE=errors_probe.exe -DMODE=segv -DWORK=dir
#       -DEXPECT=regex... -P check_probe.cmake
# Runs the probe in a fresh folder and checks what a failure must leave: exit
# code 1 and one report in Klaidos.log, its lines ended by CR LF and the whole
# ended by the 128 "=" separator, that matches each EXPECT regex, in which
# "~" stands for a line end.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${PROBE} ${MODE} "C:\\a b.mokesis"
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "exit code ${code}, not 1\n${out}\n${err}")
endif()
if(NOT EXISTS ${WORK}/Klaidos.log)
  message(FATAL_ERROR "no Klaidos.log\n${err}")
endif()
file(READ ${WORK}/Klaidos.log log)
string(REPEAT "=" 128 separator)
string(FIND "${log}" "${separator}" at)
string(LENGTH "${log}" length)
math(EXPR end "${length} - 128")
if(NOT at EQUAL end)
  string(SUBSTRING "${log}" 0 1500 start)
  message(FATAL_ERROR "not one report ending in the separator:\n${start}")
endif()
# file(READ) drops carriage returns: the line ends are checked on the bytes.
file(READ ${WORK}/Klaidos.log hex LIMIT 65536 HEX)
string(REGEX REPLACE "(..)" " \\1" bytes "${hex}")
if(bytes MATCHES "^ 0a" OR bytes MATCHES " ([^0].|0[^d]) 0a")
  message(FATAL_ERROR "a line ends without CR")
endif()
string(REPLACE "\n" "~" lines "${log}")
string(SUBSTRING "${lines}" 0 1500 start)
foreach(pattern ${EXPECT})
  if(NOT lines MATCHES "${pattern}")
    message(FATAL_ERROR "no match for ${pattern} in:\n${start}")
  endif()
endforeach()
message(STATUS "${MODE}: report as expected")

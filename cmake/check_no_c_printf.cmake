# cmake -DMAP=<link map> -P check_no_c_printf.cmake
# Fails when the memory map part of a GNU ld link map (what the linker kept
# after --gc-sections) holds a section of libmingwex's C99 printf or scanf
# families, their formatter (mingw_pformat) or its conversion code (gdtoa and
# the members that come with it), or when the map shows no archive member at
# all (an unreadable or changed map). Called by add_no_c_printf_test
# (ShippedProgram.cmake).
cmake_minimum_required(VERSION 3.20)
if(NOT DEFINED MAP)
  message(FATAL_ERROR "check_no_c_printf: MAP is not set")
endif()
if(NOT EXISTS ${MAP})
  message(FATAL_ERROR "check_no_c_printf: ${MAP} does not exist (linked without the map?)")
endif()
file(READ ${MAP} _map)
string(FIND "${_map}" "Linker script and memory map" _start)
if(_start EQUAL -1)
  message(FATAL_ERROR "${MAP}: no memory map part")
endif()
string(SUBSTRING "${_map}" ${_start} -1 _kept)
string(REGEX MATCHALL "\\.a\\([^)\n]+\\.o\\)" _members "${_kept}")
if(NOT _members)
  message(FATAL_ERROR "${MAP}: the memory map names no archive member at all")
endif()

set(_family "[a-z0-9_-]*(printf|pformat|scanf|dtoa|misc|fmt)[a-z0-9_-]*|gethex|hd_init|hexnan|strtodg|strtodnrp|strtopx|strtof|sum|ulp")
string(REGEX MATCHALL "libmingwex\\.a\\([a-z0-9_]*-(${_family})\\.o\\)" _found "${_kept}")
if(_found)
  list(REMOVE_DUPLICATES _found)
  list(SORT _found)
  string(REGEX REPLACE "libmingwex\\.a\\([a-z0-9_]*-([^)]+)\\.o\\)" "\\1" _names "${_found}")
  string(REPLACE ";" " " _names "${_names}")
  # One unwrapped line a test can match, then the failure.
  message(NOTICE "${MAP}: the program holds the C runtime's printf machinery: ${_names}")
  message(FATAL_ERROR "printf check failed")
endif()
message(STATUS "${MAP}: none of the C runtime's printf machinery")

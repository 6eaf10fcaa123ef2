# cmake -DWINE_RUN=<wine-run> -DEXE=<exe> -P check_uncaught_exception.cmake
# Runs a program linked like the shipped ones, through whose code the runtime
# throws an exception nobody catches. It must end through abort() (exit code
# 3) after the terminate handler has named the exception: by its raw type
# name, since the demangler is not linked in (a demangled "std::out_of_range"
# means it is back), followed by what().
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${WINE_RUN} ${EXE} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_all "${_out}${_err}")
if(NOT _rc STREQUAL "3")
  message(FATAL_ERROR "exit code ${_rc}, expected 3 (abort); output:\n${_all}")
endif()
if(NOT _all MATCHES "terminate called after throwing an instance of 'St12out_of_range'")
  message(FATAL_ERROR "the terminate handler did not name the raw type; output:\n${_all}")
endif()
if(NOT _all MATCHES "what\\(\\): +basic_string::at")
  message(FATAL_ERROR "the terminate handler did not print what(); output:\n${_all}")
endif()

# cmake -DWINE_RUN=<wine-run> -DEXE=<exe> -P check_uncaught_exception.cmake
# Runs a program linked like the shipped ones, through whose code the C++
# runtime raises an error nobody could catch, once for each kind of helper
# that raises one. It must end with exit code 3 after one line on stderr
# naming the error and what the runtime said, the same traced for the run's
# log (the fixture prints what its sink gets): the shipped programs' own
# helpers (platform/runtime/runtime_errors.cpp), which end the process
# without abort() (its "Runtime Error!" box in a windowed program, which Wine
# does not show, is not looked for here). The runtime's terminate
# handler instead ("terminate called after throwing an instance of ...") would
# mean its exception machinery is linked back in, and so would the exception
# class's type name anywhere in the program's bytes.
cmake_minimum_required(VERSION 3.20)
function(expect_abort mode pattern)
  execute_process(COMMAND ${WINE_RUN} ${EXE} ${mode} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(_all "${_out}${_err}")
  if(NOT _rc STREQUAL "3")
    message(FATAL_ERROR "${mode}: exit code ${_rc}, expected 3; output:\n${_all}")
  endif()
  if(NOT _all MATCHES "${pattern}")
    message(FATAL_ERROR "${mode}: no line naming the error (${pattern}); output:\n${_all}")
  endif()
  # The same traced for the run's log (the fixture prints its sink's lines).
  string(REGEX MATCH "std::[a-z_]+" _error "${pattern}")
  if(NOT _out MATCHES "traced: [^\n]*${_error}")
    message(FATAL_ERROR "${mode}: the error was not traced for the log (${_error}); output:\n${_all}")
  endif()
  if(_all MATCHES "terminate called after throwing")
    message(FATAL_ERROR "${mode}: the runtime's terminate handler ran; output:\n${_all}")
  endif()
endfunction()
expect_abort(at "terminate called after an error: std::out_of_range: basic_string::at: __n ")
expect_abort(new "terminate called after an error: std::bad_alloc: operator new: out of memory")
file(STRINGS ${EXE} _type_names REGEX "St12out_of_range|St9bad_alloc|St9exception")
if(_type_names)
  message(FATAL_ERROR "the runtime's exception classes are linked in: ${_type_names}")
endif()

# Code of the programs that ship, and how they are linked. Size figures:
# bench/stub_size.

# shipped_code(<target>...)
# The target's own sources neither throw nor catch, so they are compiled
# without exception support and without unwind tables. That is what lets
# --gc-sections drop their unreached functions: the linker keeps every unwind
# table (KEEP(*(.eh_frame*)) in the PE link script), and with it every
# function a table describes. An error the C++ runtime raises in such code
# (out of memory in a std::string) ends the program (shipped_program). No
# product code catches: where an input's size decides an allocation (the table
# engine's records and descriptors), the size is checked against a bound first.
# Nor do they ask for run-time type information (no typeid, no dynamic_cast),
# so none is emitted for their classes and std::function holds no type_info.
function(shipped_code)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-asynchronous-unwind-tables -fno-rtti)
  endforeach()
endfunction()

# shipped_program(<executable target>)
# Link settings of a program that ships to users: in a Release build without
# symbols or debug sections (-s) and without the code and data nothing
# reaches (--gc-sections over the per-function sections every object is
# compiled with). The program's own sources are shipped_code, and so is its
# share of the C++ runtime that would otherwise come compiled with exceptions:
# the throw helpers and operator new end the program themselves
# (platform/runtime/runtime_errors.cpp), and std::string is instantiated from
# the headers (platform/runtime/string_instance.cpp). Together they keep the
# runtime's exception machinery, its unwinder and the thread library those
# lock with out of the link.
set(_SHIPPED_RUNTIME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/../platform/runtime/runtime_errors.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/../platform/runtime/string_instance.cpp)

# The linker also writes a map of what it kept (<target>.map beside the
# build files; property SHIPPED_LINK_MAP), which add_no_c_printf_test reads.
function(shipped_program target)
  target_sources(${target} PRIVATE ${_SHIPPED_RUNTIME_SOURCES})
  # The runtime's fatal path traces its error (platform/os_error.h).
  target_link_libraries(${target} PRIVATE platform)
  shipped_code(${target})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-s> -Wl,--gc-sections -Wl,-Map,${map})
  set_target_properties(${target} PROPERTIES SHIPPED_LINK_MAP ${map})
endfunction()

# add_no_c_printf_test(<test name> <shipped_program target>)
# A CTest test that reads the program's link map and fails when any part of
# the runtime's own C99 formatting and conversion (libmingwex's printf and
# scanf families, the formatter behind them and its binary-to-decimal
# conversion) is in the program: some 30 KB that a single snprintf, a
# std::to_string of a double or a stream's number output pulls in. The
# programs write numbers with platform/integer_text.h and float_text.h;
# msvcrt's own printf (a DLL import) is not counted.
set(_NO_C_PRINTF_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_no_c_printf.cmake)

function(add_no_c_printf_test test_name target)
  get_target_property(map ${target} SHIPPED_LINK_MAP)
  if(NOT map)
    message(FATAL_ERROR "add_no_c_printf_test: ${target} is not a shipped_program")
  endif()
  add_test(NAME ${test_name} COMMAND ${CMAKE_COMMAND} -DMAP=${map} -P ${_NO_C_PRINTF_CHECK_SCRIPT})
endfunction()

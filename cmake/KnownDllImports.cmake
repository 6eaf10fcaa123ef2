# add_known_dlls_import_test(<test name> <executable target>)
#
# A CTest test that reads the import directory of the built executable (with
# the toolchain's objdump) and fails when it names any DLL outside Windows'
# KnownDLLs list. Windows resolves a load-time import that is not a KnownDLL
# by searching the program's own folder first, before main runs, so such a
# DLL planted beside a downloaded program would run with the program's
# rights; nothing the program does at start-up can prevent that.
#
# The list (KNOWN_DLLS_WINDOWS_7_TO_11) holds the entries Windows 7 and
# Windows 10/11 share under
# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs, plus
# ntdll.dll, which the system maps into every process before the program.
# comctl32.dll, bcrypt.dll, version.dll, uxtheme.dll and zlib1.dll are not on
# it: load such DLLs at run time from the system folder
# (platform/dll_search.h).
set(KNOWN_DLLS_WINDOWS_7_TO_11
  advapi32.dll clbcatq.dll comdlg32.dll difxapi.dll gdi32.dll imagehlp.dll imm32.dll
  kernel32.dll msctf.dll msvcrt.dll normaliz.dll nsi.dll ntdll.dll ole32.dll oleaut32.dll
  psapi.dll rpcrt4.dll sechost.dll setupapi.dll shell32.dll shlwapi.dll user32.dll
  wldap32.dll ws2_32.dll)

set(_KNOWN_DLLS_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_known_dll_imports.cmake)

#
# add_known_dlls_import_test(<test name> <target> <file>): the same for the
# program file a custom target makes (a program with its payloads appended).
function(add_known_dlls_import_test test_name target)
  if(ARGC GREATER 2)
    set(exe ${ARGV2})
  else()
    set(exe $<TARGET_FILE:${target}>)
  endif()
  if(NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "add_known_dlls_import_test: the toolchain has no objdump")
  endif()
  string(REPLACE ";" "," _known "${KNOWN_DLLS_WINDOWS_7_TO_11}")
  add_test(NAME ${test_name}
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXE=${exe}
                   -DKNOWN=${_known} -P ${_KNOWN_DLLS_CHECK_SCRIPT})
endfunction()

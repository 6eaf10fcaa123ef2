# Wine test rig: a project-local 32-bit prefix, HOME and zh_CN locale under the
# build tree, a wrapper that runs Windows programs there, and add_wine_gtest().

set(WINE_PREFIX  ${CMAKE_BINARY_DIR}/wineprefix)
set(WINE_HOME    ${CMAKE_BINARY_DIR}/winehome)
set(WINE_LOCPATH ${CMAKE_BINARY_DIR}/locale)

# Wine's ANSI code page follows the glibc locale, which must exist or files with
# Chinese names fail; generate it into the build tree instead of the system.
# zh_CN gives code page 936, the one the setup is made for; en_US gives 1252,
# for tests of what a Western Windows does with the same bytes
# (WINE_LOCALE=en_US.UTF-8 build/wine-run ...); hi_IN, a locale without an
# ANSI code page of its own, gives 65001 (UTF-8) under Wine 8, as Windows'
# "Use Unicode UTF-8" setting does (Wine ignores the registry's Nls\CodePage
# ACP value).
foreach(_locale zh_CN en_US hi_IN)
  if(NOT EXISTS ${WINE_LOCPATH}/${_locale}.UTF-8/LC_CTYPE)
    file(MAKE_DIRECTORY ${WINE_LOCPATH})
    execute_process(COMMAND localedef -i ${_locale} -f UTF-8 ${WINE_LOCPATH}/${_locale}.UTF-8
                    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS ${WINE_LOCPATH}/${_locale}.UTF-8/LC_CTYPE)
      message(FATAL_ERROR "localedef could not make the ${_locale}.UTF-8 locale (package 'locales')")
    endif()
  endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-prefix.sh.in ${CMAKE_BINARY_DIR}/wine-prefix @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_RUN})

# The prefix is made once, during the build, because test discovery already runs
# the test programs.
add_custom_command(OUTPUT ${WINE_PREFIX}/.prepared
                   COMMAND ${CMAKE_BINARY_DIR}/wine-prefix start
                   COMMENT "Preparing the Wine prefix")
add_custom_target(wine_prefix ALL DEPENDS ${WINE_PREFIX}/.prepared)

# CTest fixture: wineserver started off CTest's pipes before the first test and
# stopped after the last, so each test costs ~0.1 s instead of ~2.7 s.
add_test(NAME wineserver_start COMMAND ${CMAKE_BINARY_DIR}/wine-prefix start)
set_tests_properties(wineserver_start PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wineserver_stop COMMAND ${CMAKE_BINARY_DIR}/wine-prefix stop)
set_tests_properties(wineserver_stop PROPERTIES FIXTURES_CLEANUP wine)

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# add_wine_gtest(<name> SOURCES ... [LIBS ...] [PROPERTIES ...])
# A GoogleTest program run under Wine; every test case becomes a CTest test in
# the 'wine' fixture. PROPERTIES are extra CTest properties for every case
# (e.g. RESOURCE_LOCK for tests that share the prefix's desktop or registry).
function(add_wine_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  # The shared test helpers (file checks, machine checks, automation).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/automation)
  add_dependencies(${name} wine_prefix)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES FIXTURES_REQUIRED wine ${T_PROPERTIES})
endfunction()

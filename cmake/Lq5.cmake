# Build helpers shared by every folder.

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(lq5_add_children dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt")
  list(SORT children)
  foreach(child ${children})
    get_filename_component(child_dir "${child}" DIRECTORY)
    add_subdirectory("${child_dir}")
  endforeach()
endfunction()

# Several developers share one tree: a program whose sources are not all written yet is left
# out with a warning, so that the rest still configures. CI (CI=true) treats it as an error.
function(lq5_sources_missing out)
  set(missing "")
  foreach(src ${ARGN})
    get_filename_component(abs "${src}" ABSOLUTE)
    if(NOT EXISTS "${abs}" AND NOT src MATCHES "^\\$<")
      list(APPEND missing "${src}")
    endif()
  endforeach()
  if(missing AND "$ENV{CI}" STREQUAL "")
    message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: left out, missing ${missing}")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# lq5_library(name [GROUP core|dialogs] [DEPS lib...] [RC file.rc...])
# A static library of every .cpp in the current folder. A library in a GROUP is linked into
# both add-ins through that group's interface target (lq5core, lq5dialogs). Its RC files
# (dialog templates, bitmaps; never string tables: see *.strings) are compiled into each add-in
# and each test program, with LQ5_HOST_WORD or LQ5_HOST_WORDPERFECT defined.
function(lq5_library name)
  cmake_parse_arguments(ARG "" "GROUP" "DEPS;SOURCES;RC" ${ARGN})
  foreach(rc ${ARG_RC})
    get_filename_component(rc "${rc}" ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY LQ5_RC_FILES "${rc}")
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(APPEND srcs ${ARG_SOURCES})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)  # headers only, so far
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
  endif()
  if(ARG_GROUP)
    set_property(GLOBAL APPEND PROPERTY LQ5_GROUP_${ARG_GROUP} ${name})
  endif()
endfunction()

# Makes the group's interface target once all its libraries are known.
function(lq5_finish_group group target)
  add_library(${target} INTERFACE)
  get_property(libs GLOBAL PROPERTY LQ5_GROUP_${group})
  if(libs)
    target_link_libraries(${target} INTERFACE ${libs})
  endif()
endfunction()

set(LQ5_PLATFORM_RC "${CMAKE_SOURCE_DIR}/platform/afx/afxstrings.rc" CACHE INTERNAL "")

# The string tables of both add-ins, merged from every *.strings file (tools/gen_strings.py).
set(LQ5_GEN_DIR "${CMAKE_BINARY_DIR}/gen")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/tools/gen_strings.py"
                        "${CMAKE_SOURCE_DIR}" "${LQ5_GEN_DIR}"
                OUTPUT_VARIABLE lq5_string_files RESULT_VARIABLE lq5_strings_result
                ERROR_VARIABLE lq5_strings_error)
if(NOT lq5_strings_result EQUAL 0)
  message(FATAL_ERROR "string tables: ${lq5_strings_error}")
endif()
string(REPLACE "\n" ";" lq5_string_files "${lq5_string_files}")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${lq5_string_files} "${CMAKE_SOURCE_DIR}/tools/gen_strings.py")
file(GLOB_RECURSE lq5_all_string_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/core/*.strings"
     "${CMAKE_SOURCE_DIR}/dialogs/*.strings" "${CMAKE_SOURCE_DIR}/platform/*.strings"
     "${CMAKE_SOURCE_DIR}/word/*.strings" "${CMAKE_SOURCE_DIR}/wordperfect/*.strings")

# lq5_use_resources(target word|wordperfect): the framework strings, the add-in's string table
# and every library's RC files, attached once all folders have been read.
function(lq5_use_resources target host)
  set_property(GLOBAL APPEND PROPERTY LQ5_RC_CONSUMERS "${target}:${host}")
endfunction()

function(lq5_attach_resources)
  get_property(consumers GLOBAL PROPERTY LQ5_RC_CONSUMERS)
  get_property(rc_files GLOBAL PROPERTY LQ5_RC_FILES)
  foreach(entry ${consumers})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 target)
    list(GET parts 1 host)
    string(TOUPPER "${host}" HOST)
    target_sources(${target} PRIVATE ${LQ5_PLATFORM_RC} "${LQ5_GEN_DIR}/strings_${host}.rc" ${rc_files})
    target_compile_definitions(${target} PRIVATE LQ5_HOST_${HOST})
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/platform/afx")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL lq5_attach_resources)

# Tests run in the build's own Wine prefix, quietly, however ctest is started.
if(DEFINED ENV{WINEPREFIX})
  set(LQ5_WINEPREFIX "$ENV{WINEPREFIX}" CACHE PATH "Wine prefix of the tests")
else()
  set(LQ5_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix of the tests")
endif()
set(LQ5_TEST_ENV "WINEPREFIX=${LQ5_WINEPREFIX};WINEARCH=win32;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=" CACHE INTERNAL "")

# lq5_tool(name SOURCES file... [LIBS lib...] [RC file...] [HOST word|wordperfect]): a program
# (benchmarks, simulated peers) with the resources of one add-in (Word unless HOST says
# otherwise). Answers in `made` whether the program was made (it is not while sources are missing).
function(lq5_tool name)
  cmake_parse_arguments(ARG "" "HOST" "SOURCES;LIBS;RC" ${ARGN})
  lq5_sources_missing(skip ${ARG_SOURCES} ${ARG_RC})
  set(made FALSE PARENT_SCOPE)
  if(skip)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES} ${ARG_RC})
  lq5_defer_require_desktop()
  if(NOT ARG_HOST)
    set(ARG_HOST word)
  endif()
  lq5_use_resources(${name} ${ARG_HOST})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(made TRUE PARENT_SCOPE)
endfunction()

# lq5_test(name SOURCES file... [LIBS lib...] [RC file...] [HOST word|wordperfect]
#          [LOCKS lock...] [TIMEOUT s] [NOWINDOWS])
# A GoogleTest program run under Wine by CTest, with the resources of one add-in (Word unless
# HOST says otherwise). A test that touches the shared Wine registry takes the "registry" lock.
# Test programs share one Wine desktop, where activation and focus are global: they take the
# "desktop" lock and run one at a time, unless they create no windows (NOWINDOWS).
function(lq5_test name)
  cmake_parse_arguments(ARG "NOWINDOWS" "TIMEOUT;HOST" "SOURCES;LIBS;RC;LOCKS" ${ARGN})
  if(NOT ARG_NOWINDOWS)
    list(APPEND ARG_LOCKS desktop)
  endif()
  lq5_tool(${name} SOURCES ${ARG_SOURCES} RC ${ARG_RC} HOST "${ARG_HOST}" LIBS lq5testmain ${ARG_LIBS})
  if(NOT made)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${LQ5_TEST_ENV}")
  if(ARG_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
  endif()
endfunction()

# For a test added with add_test: the build's Wine prefix and the desktop lock.
function(lq5_test_properties name)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${LQ5_TEST_ENV}" RESOURCE_LOCK desktop)
endfunction()

# Every test but the desktop's own start and stop requires the held Wine desktop
# (tests/desktop), however it was added: each folder that makes a program sets it on its tests
# once they are all known.
function(lq5_require_desktop_here)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    if(NOT test MATCHES "^wine_desktop_")
      set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine_desktop)
    endif()
  endforeach()
endfunction()
function(lq5_defer_require_desktop)
  get_property(done DIRECTORY PROPERTY LQ5_REQUIRES_DESKTOP)
  if(NOT done)
    set_property(DIRECTORY PROPERTY LQ5_REQUIRES_DESKTOP TRUE)
    cmake_language(DEFER CALL lq5_require_desktop_here)
  endif()
endfunction()

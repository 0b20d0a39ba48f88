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

# lq5_library(name [GROUP core|dialogs] [DEPS lib...])
# A static library of every .cpp in the current folder. A library in a GROUP is linked into
# both add-ins through that group's interface target (lq5core, lq5dialogs).
function(lq5_library name)
  cmake_parse_arguments(ARG "" "GROUP" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(APPEND srcs ${ARG_SOURCES})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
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

# lq5_test(name SOURCES file... [LIBS lib...] [RC file...] [LOCKS lock...] [TIMEOUT s] [GUI])
# A GoogleTest program run under Wine by CTest. Every test program carries the platform
# strings; a test that touches the shared Wine registry takes the "registry" lock.
function(lq5_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;RC;LOCKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${LQ5_PLATFORM_RC} ${ARG_RC})
  target_link_libraries(${name} PRIVATE lq5testmain ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
  endif()
endfunction()

# lq5_tool(name SOURCES file... [LIBS lib...]): a console program (benchmarks, sims).
function(lq5_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;RC" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${LQ5_PLATFORM_RC} ${ARG_RC})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

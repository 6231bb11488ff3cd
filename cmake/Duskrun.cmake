# duskrun_module(NAME <target> DEPS <targets...> [SOURCES <files...>] [EXCLUDE <files...>])
# One library per folder, from every .cpp in it. Headers are included by their path
# from the repository root: #include "engine/core/SceneObject.h". SOURCES names the
# files instead (a second module of a folder); EXCLUDE leaves files to such a module.
#
# Modules are object libraries: types register themselves from static initialisers
# next to their classes, and a static archive would let the linker drop every object
# file nothing calls into directly (a component only ever created from a template).
# Executables therefore link the whole closure of modules they use, through
# duskrun_link_modules.
function(duskrun_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  if(M_SOURCES)
    set(sources ${M_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  foreach(excluded IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  add_library(${M_NAME} OBJECT ${sources})
  target_include_directories(${M_NAME} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  set_property(GLOBAL PROPERTY DUSKRUN_MODULE_DEPS_${M_NAME} "${M_DEPS}")
  set_property(GLOBAL APPEND PROPERTY DUSKRUN_MODULES ${M_NAME})
endfunction()

# Every module reachable from the given targets, each once.
function(duskrun_module_closure out)
  set(result "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue item)
    get_property(known GLOBAL PROPERTY DUSKRUN_MODULE_DEPS_${item} SET)
    if(known AND NOT item IN_LIST result)
      list(APPEND result ${item})
      get_property(deps GLOBAL PROPERTY DUSKRUN_MODULE_DEPS_${item})
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links an executable with the given modules and everything they build on.
function(duskrun_link_modules target)
  duskrun_module_closure(modules ${ARGN})
  target_link_libraries(${target} PRIVATE ${ARGN} ${modules})
endfunction()

# duskrun_test(NAME <target> DEPS <targets...>)
# One GoogleTest program per tests/ folder, from every .cpp in it. Tests find content
# through DUSKRUN_TEST_CONTENT and write only under a temporary data folder.
function(duskrun_test)
  cmake_parse_arguments(T "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${T_NAME} ${sources})
  duskrun_link_modules(${T_NAME} ${T_DEPS})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    DUSKRUN_TEST_CONTENT="${DUSKRUN_CONTENT_DIR}"
    DUSKRUN_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# duskrun_benchmark(NAME <target> DEPS <targets...>)
function(duskrun_benchmark)
  cmake_parse_arguments(B "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${B_NAME} ${sources})
  duskrun_link_modules(${B_NAME} ${B_DEPS})
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark)
  target_compile_definitions(${B_NAME} PRIVATE DUSKRUN_TEST_CONTENT="${DUSKRUN_CONTENT_DIR}")
endfunction()

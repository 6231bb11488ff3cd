# duskrun_module(NAME <target> DEPS <targets...> [SOURCES <files...>] [EXCLUDE <files...>])
# One library per folder, from every .cpp in it. Headers are included by their path
# from the repository root: #include "engine/core/SceneObject.h". SOURCES names the
# files instead (a second module of a folder); EXCLUDE leaves files to such a module.
#
# Folders are layers. A module sees its own folder and the folders of the modules it
# builds on (DEPS and what they build on), and no other: its include root is a tree of
# links to exactly those folders, so an include that climbs a layer is refused by the
# compiler ("No such file or directory"). DEPS may name only modules made before it;
# DUSKRUN_FOLDERS in the top CMakeLists.txt is the order, lowest first, and
# CONVENTIONS.md says why.
#
# Modules are object libraries: types register themselves from static initialisers
# next to their classes, and a static archive would let the linker drop every object
# file nothing calls into directly (a component only ever created from a template).
# Executables therefore link the whole closure of modules they use, through
# duskrun_link_modules.
function(duskrun_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  foreach(dep IN LISTS M_DEPS)
    get_property(known GLOBAL PROPERTY DUSKRUN_MODULE_DEPS_${dep} SET)
    if(NOT known AND NOT TARGET ${dep})
      message(FATAL_ERROR "${M_NAME} builds on ${dep}, which is neither a folder below it nor a package; "
                          "a folder may build only on the folders before it in DUSKRUN_FOLDERS")
    endif()
  endforeach()
  if(M_SOURCES)
    set(sources ${M_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  foreach(excluded IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  add_library(${M_NAME} OBJECT ${sources})
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL PROPERTY DUSKRUN_MODULE_FOLDER_${M_NAME} "${folder}")
  set_property(GLOBAL PROPERTY DUSKRUN_MODULE_DEPS_${M_NAME} "${M_DEPS}")
  set_property(GLOBAL APPEND PROPERTY DUSKRUN_MODULES ${M_NAME})

  duskrun_module_closure(below ${M_DEPS})
  set(folders "")
  foreach(module IN LISTS below ITEMS ${M_NAME})
    get_property(seen GLOBAL PROPERTY DUSKRUN_MODULE_FOLDER_${module})
    list(APPEND folders "${seen}")
  endforeach()
  # A folder may hold more than one module (save's result rules, shared with the server).
  list(REMOVE_DUPLICATES folders)
  set(root "${CMAKE_BINARY_DIR}/layers/${M_NAME}")
  file(REMOVE_RECURSE "${root}")
  foreach(seen IN LISTS folders)
    get_filename_component(parent "${root}/${seen}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${seen}" "${root}/${seen}" SYMBOLIC)
  endforeach()
  target_include_directories(${M_NAME} PRIVATE "${root}")
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})

  # A header only higher folders include is held to the same rule: every header of
  # the folder is compiled once more, in one file, with the same view (the folder's
  # own module's; a module of some of its files only does not check them).
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(headers AND NOT M_SOURCES)
    set(text "// Every header of ${folder}, seen only with the folders below it.\n")
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH included "${CMAKE_SOURCE_DIR}" "${header}")
      string(APPEND text "#include \"${included}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/layers/${M_NAME}_headers.cpp" CONTENT "${text}")
    add_library(${M_NAME}_headers OBJECT "${CMAKE_BINARY_DIR}/layers/${M_NAME}_headers.cpp")
    target_include_directories(${M_NAME}_headers PRIVATE "${root}")
    target_link_libraries(${M_NAME}_headers PRIVATE ${M_DEPS})
  endif()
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

# Links an executable with the given modules and everything they build on. Programs
# sit above every folder, so they include from the repository root.
function(duskrun_link_modules target)
  duskrun_module_closure(modules ${ARGN})
  target_link_libraries(${target} PRIVATE ${ARGN} ${modules})
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
endfunction()

# duskrun_test(NAME <target> DEPS <targets...>)
# One GoogleTest program per tests/ folder, from every .cpp in it. Tests find content
# through DUSKRUN_TEST_CONTENT and write only under a temporary data folder; the
# fixtures several folders share are in tests/support/.
function(duskrun_test)
  cmake_parse_arguments(T "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${T_NAME} ${sources})
  duskrun_link_modules(${T_NAME} ${T_DEPS})
  target_include_directories(${T_NAME} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    DUSKRUN_TEST_CONTENT="${DUSKRUN_CONTENT_DIR}"
    DUSKRUN_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# Counts every allocation of a test or benchmark program (tests/support/AllocationCounter.h).
function(duskrun_count_allocations target)
  target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support/AllocationCounter.cpp")
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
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

# duskrun_fuzzer(NAME <target> SOURCES <files...> DEPS <modules...>)
# A libFuzzer target. The code under test needs the coverage instrumentation and the
# sanitizers too, not only the harness, so every module it runs is built that way.
include_guard(GLOBAL)

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "the fuzzers need clang for libFuzzer (configure with -DCMAKE_CXX_COMPILER=clang++-14); "
                      "found ${CMAKE_CXX_COMPILER_ID}")
endif()

function(duskrun_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;DEPS" ${ARGN})
  set(DUSKRUN_FUZZ_SANITIZERS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE ${DUSKRUN_FUZZ_SANITIZERS})
  target_link_options(${F_NAME} PRIVATE ${DUSKRUN_FUZZ_SANITIZERS})
  target_compile_definitions(${F_NAME} PRIVATE DUSKRUN_FUZZ_CONTENT="${DUSKRUN_CONTENT_DIR}")
  duskrun_link_modules(${F_NAME} ${F_DEPS})
  duskrun_module_closure(modules ${F_DEPS})
  foreach(module IN LISTS modules)
    get_property(done TARGET ${module} PROPERTY DUSKRUN_FUZZ_INSTRUMENTED)
    if(done)
      continue()
    endif()
    set_property(TARGET ${module} PROPERTY DUSKRUN_FUZZ_INSTRUMENTED TRUE)
    target_compile_options(${module} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${module} INTERFACE -fsanitize=address,undefined)
  endforeach()
endfunction()

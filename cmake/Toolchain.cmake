# Compiler settings shared by every target: warnings, ccache, sanitizers and
# the fuzzing instrumentation.

find_program(VELMORA_CCACHE ccache)
if(VELMORA_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${VELMORA_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${VELMORA_CCACHE}")
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(VELMORA_SANITIZE)
  set(_velmora_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
                          -fno-omit-frame-pointer)
  add_compile_options(${_velmora_sanitizers})
  add_link_options(${_velmora_sanitizers})
endif()

if(VELMORA_BUILD_FUZZERS)
  # std::source_location needs clang 15 or later with Debian's libstdc++.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
    message(FATAL_ERROR "The fuzz targets need clang 15 or later: configure with -DCMAKE_CXX_COMPILER=clang++-16")
  endif()
  # Everything is instrumented for coverage; only the fuzz programs link the
  # libFuzzer driver (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

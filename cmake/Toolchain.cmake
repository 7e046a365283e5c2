# Compiler settings shared by every target: warnings, ccache, sanitizers, the
# race detector and the fuzzing instrumentation.

# ccache serves every checkout of the machine alike: paths below the source
# tree are hashed relative to it and the working folder is not hashed, so a
# fresh clone in another folder compiles from the cache. No compile command
# may carry an absolute path of the checkout for this to hold: paths that
# tests need at run time come from generated headers (velmora_test_paths).
# The inode cache keeps the hash of each file the cache reads, so that the
# precompiled headers (some 60 MB each) are hashed once rather than for each
# source that uses them: a cache hit of such a source takes 10 ms, not 60.
# The settings reach ccache through env(1) rather than `cmake -E env`, which
# takes some 13 ms more to start: in a warm build nearly every compile is a
# cache hit, and a hit took twice as long through cmake (57 ms, against 28).
find_program(VELMORA_CCACHE ccache)
find_program(VELMORA_ENV env)
if(VELMORA_CCACHE AND VELMORA_ENV)
  set(_velmora_launcher ${VELMORA_ENV}
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_INODECACHE=1
      ${VELMORA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_velmora_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_velmora_launcher})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# lld links the large sanitized test programs and the many modules in a
# fraction of the time of GNU ld (scripts/install-deps installs it); without
# it the compiler's default linker serves. Debian 12's mold is not used: on
# some layouts (they follow section sizes, so the checkout's path decides)
# it starts the read-only-after-relocation range at a thread-local section
# below the writable segment, and the program fails to load with "cannot
# apply additional memory protection after relocation".
find_program(VELMORA_LLD ld.lld)
if(VELMORA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(VELMORA_SANITIZE)
  set(_velmora_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
                          -fno-omit-frame-pointer)
  add_compile_options(${_velmora_sanitizers})
  add_link_options(${_velmora_sanitizers})
  # The sanitized test build trades optimisation and full debug information
  # for build time: -Og compiles in about two thirds of the time of -O1 (the
  # sanitizers' checks are the same, and the tests run some 5 % slower),
  # keeps ASan's reports exact, and -g1 keeps file and line numbers in its
  # stack traces.
  add_compile_options(-Og -g1)
endif()

# ThreadSanitizer cannot share a process with AddressSanitizer: the race
# build is a build folder of its own, run by hand for the concurrency tests
# (README.md), outside CI's time budget.
if(VELMORA_TSAN)
  if(VELMORA_SANITIZE OR VELMORA_BUILD_FUZZERS)
    message(FATAL_ERROR "VELMORA_TSAN excludes VELMORA_SANITIZE and VELMORA_BUILD_FUZZERS: configure a build folder of its own")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=thread)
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

# CI builds with warnings as errors, so that the build stays free of them.
# So does the fuzz build, the one clang build, whose warnings gcc does not
# give (a missing `override` beside others, a hidden overload): it is on
# there unless turned off. Other local builds only report them.
if(VELMORA_BUILD_FUZZERS)
  set(_velmora_werror_default ON)
else()
  set(_velmora_werror_default OFF)
endif()
option(VELMORA_WERROR "Treat compiler warnings as errors (on by default in the fuzz build)" ${_velmora_werror_default})
if(VELMORA_WERROR)
  add_compile_options(-Werror)
  # g++ 12's flow-based checks report overlaps, bounds and dangling pointers
  # inside the standard library's own inlined string and tree code of the
  # optimised builds that the code cannot reach; they stay warnings so that
  # they are seen. (The sanitized build optimises less and reports none.)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND NOT VELMORA_SANITIZE)
    add_compile_options(-Wno-error=restrict -Wno-error=array-bounds -Wno-error=dangling-pointer)
  endif()
endif()

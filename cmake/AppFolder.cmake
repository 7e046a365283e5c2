# The runnable application folder and the helpers that place every
# deliverable in it:
#
#   app/bin                      programs
#   app/lib                      shared libraries
#   app/lib/Components           component bundles
#   app/lib/ServerModules        server modules
#   app/lib/AssetStores          asset-store plug-ins (scanned on first use)
#   app/lib/Filters              filter plug-ins (scanned on first use)
#   app/conf, app/var, app/etc   configuration, registry and logs, users catalog
#
# Run paths are relative to $ORIGIN, so the folder can be moved as a whole.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(TestProcesses)

set(VELMORA_APP_DIR "${CMAKE_BINARY_DIR}/app")
set(VELMORA_MODULE_FOLDERS Components ServerModules AssetStores Filters)

foreach(_dir bin lib conf var etc)
  file(MAKE_DIRECTORY "${VELMORA_APP_DIR}/${_dir}")
endforeach()
foreach(_folder IN LISTS VELMORA_MODULE_FOLDERS)
  file(MAKE_DIRECTORY "${VELMORA_APP_DIR}/lib/${_folder}")
endforeach()

set(VELMORA_INCLUDE_DIR "${CMAKE_SOURCE_DIR}/Import/Include")
set(VELMORA_GLUE_DIR "${CMAKE_SOURCE_DIR}/Import/src/moduleglue")

# velmora_compile_glue(<target> <module name> [WITHOUT_ENTRY_POINTS])
# Compiles the module glue (Import/src/CMakeLists.txt) into a deliverable:
# its identity under <module name> (getModuleName, its resource record, its
# own copy of the error raising) and, unless WITHOUT_ENTRY_POINTS, its five
# entry points, live-object count and class-factory list. The helpers below
# call it for every deliverable; WITHOUT_ENTRY_POINTS is for test modules
# that write their own entry points.
function(velmora_compile_glue target name)
  cmake_parse_arguments(ARG "WITHOUT_ENTRY_POINTS" "" "" ${ARGN})
  set(VELMORA_MODULE_NAME "${name}")
  set(_name_source "${CMAKE_CURRENT_BINARY_DIR}/${target}_ModuleName.cpp")
  configure_file("${VELMORA_GLUE_DIR}/com_OrvanModuleName.cpp.in" "${_name_source}" @ONLY)
  target_sources(${target} PRIVATE "${_name_source}")
  target_link_libraries(${target} PRIVATE OrvanModuleIdentity)
  if(NOT ARG_WITHOUT_ENTRY_POINTS)
    target_link_libraries(${target} PRIVATE OrvanModuleGlue)
  endif()
endfunction()

# Compile options of the code of a shared library built with
# READ_ONLY_EXPORTS (velmora_shared_library), also of object libraries
# compiled into one: its inline variables and the static data of its
# templates become plain weak symbols, which bind inside the library like
# the rest of its data, rather than unique ones, which the loader looks up
# process-wide at every start. (clang makes no unique symbols.)
set(VELMORA_READ_ONLY_EXPORTS_COMPILE_OPTIONS $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-gnu-unique>)

# velmora_shared_library(<target> SOURCES ... [LIBS ...] [READ_ONLY_EXPORTS])
# A shared library of the lib folder. The target is named as the deliverable
# (libOrvanLib) and gives the file libOrvanLib.so; its module name drops the
# "lib" (OrvanLib). Its calls to what it defines itself bind inside it, so
# that the entry points of a program compiled in beside it do not take the
# place of its own.
# READ_ONLY_EXPORTS: its references to its own exported data bind inside it
# as well, which spares the loader a symbol lookup for each of them at every
# start. A program that uses an exported variable directly holds a copy of
# it, which the library then never sees; so the library may export no
# writable data, which a check after each link holds it to.
function(velmora_shared_library target)
  cmake_parse_arguments(ARG "READ_ONLY_EXPORTS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${target}
    LIBRARY_OUTPUT_DIRECTORY "${VELMORA_APP_DIR}/lib"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  target_include_directories(${target} PUBLIC "${VELMORA_INCLUDE_DIR}")
  if(ARG_READ_ONLY_EXPORTS)
    target_compile_options(${target} PRIVATE ${VELMORA_READ_ONLY_EXPORTS_COMPILE_OPTIONS})
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/cmake/check_read_only_exports.py"
              ${CMAKE_READELF} "$<TARGET_FILE:${target}>"
      VERBATIM)
  else()
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  string(REGEX REPLACE "^lib" "" _module_name "${target}")
  velmora_compile_glue(${target} ${_module_name})
endfunction()

# velmora_add_module(<name> FOLDER <module folder> SOURCES ... [LIBS ...])
# velmora_add_module(<name> OUTPUT_DIRECTORY <folder> SOURCES ... [LIBS ...]
#                    [OWN_ENTRY_POINTS])
# A loadable module: <name>.so in lib/<folder> of the application folder, or
# in another folder (test fixtures, which tests lay out themselves), with the
# module glue compiled in under the module name <name>. Modules export only
# their entry points; everything else stays hidden and binds inside the
# module, and the registry loads them with local symbols, so that code
# compiled into several modules answers for its own module. OWN_ENTRY_POINTS
# leaves the glue's entry points out, for test modules that write theirs.
function(velmora_add_module name)
  cmake_parse_arguments(ARG "OWN_ENTRY_POINTS" "FOLDER;OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(ARG_OUTPUT_DIRECTORY)
    set(_output "${ARG_OUTPUT_DIRECTORY}")
  elseif(ARG_FOLDER IN_LIST VELMORA_MODULE_FOLDERS)
    set(_output "${VELMORA_APP_DIR}/lib/${ARG_FOLDER}")
  else()
    message(FATAL_ERROR "Module ${name}: FOLDER must be one of ${VELMORA_MODULE_FOLDERS}, or give OUTPUT_DIRECTORY")
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${_output}"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  # The fuzzing build's clang leaves the sanitizer runtime to the program, so
  # there a module keeps undefined runtime symbols until it is loaded.
  if(NOT VELMORA_BUILD_FUZZERS)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_OWN_ENTRY_POINTS)
    velmora_compile_glue(${name} ${name} WITHOUT_ENTRY_POINTS)
  else()
    velmora_compile_glue(${name} ${name})
  endif()
endfunction()

# velmora_compile_filter_module(<target>)
# Compiles the filter base class (FilterModule.h, the FilterModule object
# library of Import/src/CMakeLists.txt) and what its helpers use (the
# resource-fork reader MacResMgr, AssetInformationText) into the filter
# plug-in <target>, a module of velmora_add_module, with the base library
# they build on.
function(velmora_compile_filter_module target)
  target_link_libraries(${target} PRIVATE FilterModule MacResMgr AssetInformationText libOrvanLib)
endfunction()

# velmora_add_filter(<PlugIn> SOURCES ... [LIBS ...] [RESOURCES <folder>]
#                    [OUTPUT_DIRECTORY <folder>])
# A filter plug-in: <PlugIn>.so in lib/Filters (in OUTPUT_DIRECTORY for the
# tests' plug-ins), with the filter base class and what the raster filters
# share compiled in, and its string resources (<PlugIn>.lproj/<locale>/
# Strings.xml: the plug-in's name 100, format names 200 and up, error texts
# 1000 and 8000) copied beside it from RESOURCES, by default the resources
# folder beside the plug-in's sources (Filters/<PlugIn>/resources).
function(velmora_add_filter name)
  cmake_parse_arguments(ARG "" "RESOURCES;OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(ARG_OUTPUT_DIRECTORY)
    set(_folder "${ARG_OUTPUT_DIRECTORY}")
    velmora_add_module(${name} OUTPUT_DIRECTORY "${_folder}" SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  else()
    set(_folder "${VELMORA_APP_DIR}/lib/Filters")
    velmora_add_module(${name} FOLDER Filters SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  endif()
  velmora_compile_filter_module(${name})
  target_link_libraries(${name} PRIVATE RasterFilterShared)
  if(NOT ARG_RESOURCES)
    set(ARG_RESOURCES "${CMAKE_CURRENT_SOURCE_DIR}/resources")
  endif()
  velmora_copy_resources("${ARG_RESOURCES}" "${_folder}")
endfunction()

# velmora_add_program(<name> SOURCES ... [LIBS ...])
function(velmora_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${VELMORA_APP_DIR}/bin"
    BUILD_RPATH "$ORIGIN/../lib"
    INSTALL_RPATH "$ORIGIN/../lib")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  velmora_compile_glue(${name} ${name})
endfunction()

# velmora_test_paths(<target> [<NAME> <path> ...])
# Gives <target> the header TestPaths.h, in which each <NAME> names the
# string <path> (generator expressions allowed), a `const char*`. Paths of
# the checkout and the build folder reach test programs, benchmarks and
# fuzz targets this way rather than as compile definitions or string
# literals, so that every compile command and every header is the same in
# any folder and a fresh checkout compiles from the shared cache (see the
# ccache settings of Toolchain.cmake): the header only declares the names,
# and the strings are defined in TestPaths.cpp beside it, one small source
# of <target> that alone differs from checkout to checkout. A name is no
# string literal, so it joins other strings at run time (std::string's +),
# not by placing literals side by side.
function(velmora_test_paths target)
  string(MAKE_C_IDENTIFIER "velmora_test_paths_${target}" _namespace)
  set(_header "// Generated by CMake: paths of this build for ${target}, defined in TestPaths.cpp.\n#pragma once\n")
  set(_declarations "")
  set(_names "")
  set(_definitions "")
  set(_pairs ${ARGN})
  while(_pairs)
    list(POP_FRONT _pairs _name _path)
    string(APPEND _declarations "extern const char* const ${_name};\n")
    string(APPEND _names "#define ${_name} ::${_namespace}::${_name}\n")
    string(APPEND _definitions "extern const char* const ${_name} = \"${_path}\";\n")
  endwhile()
  set(_folder "${CMAKE_CURRENT_BINARY_DIR}/${target}.paths")
  if(_declarations)
    string(APPEND _header "namespace ${_namespace} {\n${_declarations}}\n${_names}")
    set(_source "${_folder}/TestPaths.cpp")
    file(GENERATE OUTPUT "${_source}"
         CONTENT "// Generated by CMake: paths of this build for ${target}.\nnamespace ${_namespace} {\n${_definitions}}\n")
    # It includes nothing: a precompiled header would only slow it down.
    set_source_files_properties("${_source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    target_sources(${target} PRIVATE "${_source}")
  endif()
  file(GENERATE OUTPUT "${_folder}/TestPaths.h" CONTENT "${_header}")
  target_include_directories(${target} PRIVATE "${_folder}")
endfunction()

# velmora_speed_up_test_build(<target>)
# Test code is compiled for build time, not speed: without optimisation
# (the sanitizers still instrument it; the libraries under test keep their
# own optimisation), with GoogleTest and the standard headers that most
# tests use precompiled once for all test programs (velmora_test_headers),
# and in batches (velmora_compile_in_batches).
function(velmora_speed_up_test_build target)
  target_compile_options(${target} PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS})
  velmora_test_headers(_headers)
  target_precompile_headers(${target} REUSE_FROM ${_headers})
  velmora_compile_in_batches(${target} 8)
endfunction()

# Compile options of test code (velmora_speed_up_test_build).
set(VELMORA_TEST_COMPILE_OPTIONS -O0)

# velmora_test_headers(<out>)
# Sets <out> to the target whose precompiled header every test program
# reuses: GoogleTest and the standard headers that most tests use. Test
# programs are compiled with the same options (position-independent code
# for a program), as a precompiled header asks of those that use it; one
# compiled with others gets a warning, an error where warnings are.
function(velmora_test_headers out)
  set(_target VelmoraTestHeaders)
  if(NOT TARGET ${_target})
    set(_source "${CMAKE_CURRENT_BINARY_DIR}/${_target}.cpp")
    file(GENERATE OUTPUT "${_source}" CONTENT "// Generated by CMake: the host of the tests' precompiled header.\n")
    add_library(${_target} OBJECT "${_source}")
    set_target_properties(${_target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${_target} PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS} -fPIE)
    target_link_libraries(${_target} PRIVATE GTest::gtest)
    target_precompile_headers(${_target} PRIVATE
      <gtest/gtest.h> <algorithm> <atomic> <cstring> <filesystem> <fstream> <functional>
      <memory> <string> <thread> <vector>)
  endif()
  set(${out} ${_target} PARENT_SCOPE)
endfunction()

# velmora_compile_in_batches(<target> <batch size>)
# Compiles the C++ sources of <target> from the source tree as a few compile
# units, each of which includes <batch size> of them in the order given: the
# headers, templates and inline code that they share are compiled once per
# batch rather than once per file, which halves the time of test code and
# takes two fifths off that of the libraries. Compiler messages name the
# source file and line as ever. (CMake's own UNITY_BUILD includes the
# sources by their absolute paths, which would give every checkout other
# compile units and so spoil the shared compiler cache; these batches
# include them relative to the batch file.) A source whose
# names clash with those of another in its batch (file-local helpers of the
# same name) is compiled alone: its source property VELMORA_OWN_COMPILE_UNIT
# is set. It keeps its place in the batches, so that taking a source out
# never brings two others together. Sources that include TestPaths.h are
# batched apart from the rest in the same way, as they were when that header
# held the checkout's paths: batched with the rest, they would regroup every
# batch after the first, and bring together sources whose file-local names
# were never compiled side by side.
#
# A build configured with -DVELMORA_BATCH_EVERY_SOURCE=ON batches the marked
# sources too: its compiler errors name the file-local names that still
# clash, and a marked source without errors need not be marked. It checks
# the marks; it is no build to test or ship.
function(velmora_compile_in_batches target size)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  set(_folder "${CMAKE_CURRENT_BINARY_DIR}/${target}.batches")
  velmora_test_paths_include_pattern(_uses_paths)
  set(_kept "")
  set(_batch "")
  set(_paths_batch "")
  set(_place 0)
  foreach(_source IN LISTS _sources)
    cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY "${_source_dir}" NORMALIZE OUTPUT_VARIABLE _path)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${_path}" NORMALIZE _generated)
    if(NOT _path MATCHES "\\.cpp$" OR _generated)
      list(APPEND _kept "${_source}")
      continue()
    endif()
    get_source_file_property(_own "${_path}" VELMORA_OWN_COMPILE_UNIT)
    if(VELMORA_BATCH_EVERY_SOURCE)
      set(_own OFF)
    endif()
    file(STRINGS "${_path}" _paths_include REGEX "${_uses_paths}")
    file(RELATIVE_PATH _relative "${_folder}" "${_path}")
    if(_own)
      list(APPEND _kept "${_source}")
    elseif(_paths_include)
      list(APPEND _paths_batch "#include \"${_relative}\"")
      list(LENGTH _paths_batch _paths_count)
      if(_paths_count EQUAL size)
        velmora_write_batch("${_folder}" "paths" "${_paths_batch}" _kept)
        set(_paths_batch "")
      endif()
    else()
      list(APPEND _batch "#include \"${_relative}\"")
    endif()
    math(EXPR _place "${_place} + 1")
    if(_place EQUAL size)
      velmora_write_batch("${_folder}" "" "${_batch}" _kept)
      set(_batch "")
      set(_place 0)
    endif()
  endforeach()
  velmora_write_batch("${_folder}" "" "${_batch}" _kept)
  velmora_write_batch("${_folder}" "paths" "${_paths_batch}" _kept)
  set_property(TARGET ${target} PROPERTY SOURCES ${_kept})
endfunction()

# velmora_write_batch(<folder> <kind> <include lines> <list>)
# Writes the next batch of <kind> holding the lines, if there are any, and
# appends it to <list>. Batches are numbered in the order written.
function(velmora_write_batch folder kind lines list)
  if(NOT lines)
    return()
  endif()
  set(_sources ${${list}})
  list(LENGTH _sources _number)
  list(JOIN lines "\n" _content)
  set(_file "${folder}/${kind}batch${_number}.cpp")
  file(GENERATE OUTPUT "${_file}"
       CONTENT "// Generated by CMake: one compile unit of several sources.\n${_content}\n")
  list(APPEND _sources "${_file}")
  set(${list} ${_sources} PARENT_SCOPE)
endfunction()

# velmora_test_paths_include_pattern(<out>)
# A pattern matching the include lines that bring in TestPaths.h: the header
# itself, or any test-support header of the project that includes it,
# directly or through another.
function(velmora_test_paths_include_pattern out)
  get_property(_pattern GLOBAL PROPERTY VELMORA_TEST_PATHS_INCLUDE_PATTERN)
  if(NOT _pattern)
    # The tests folders of every deliverable (Import/tests, Core/X/tests,
    # Filters/X/tests and so on), not those of build folders in the tree.
    file(GLOB_RECURSE _headers "${PROJECT_SOURCE_DIR}/*/tests/*.h" "${PROJECT_SOURCE_DIR}/*/*/tests/*.h"
         "${PROJECT_SOURCE_DIR}/fuzz/*.h" "${PROJECT_SOURCE_DIR}/bench/*.h")
    list(FILTER _headers EXCLUDE REGEX "^${CMAKE_BINARY_DIR}/")
    set(_names TestPaths)
    set(_grown TRUE)
    while(_grown)
      set(_grown FALSE)
      list(JOIN _names "|" _alternatives)
      foreach(_header IN LISTS _headers)
        get_filename_component(_name "${_header}" NAME_WE)
        if(NOT _name IN_LIST _names)
          file(STRINGS "${_header}" _hit REGEX "^#include \"([^\"]*/)?(${_alternatives})\\.h\"")
          if(_hit)
            list(APPEND _names ${_name})
            set(_grown TRUE)
          endif()
        endif()
      endforeach()
    endwhile()
    list(JOIN _names "|" _alternatives)
    set(_pattern "^#include \"([^\"]*/)?(${_alternatives})\\.h\"")
    set_property(GLOBAL PROPERTY VELMORA_TEST_PATHS_INCLUDE_PATTERN "${_pattern}")
  endif()
  set(${out} "${_pattern}" PARENT_SCOPE)
endfunction()

# velmora_add_tests(<name> SOURCES ... [LIBS ...] [INCLUDES ...]
#                   [PATHS <NAME> <path> ...] [SHARDS <n>])
# One GoogleTest program per deliverable, kept out of the application folder,
# with the module glue of its own (module name <name>) and the header
# TestPaths.h of velmora_test_paths with the PATHS given. ctest runs it in
# <n> shards (default 2) beside the suites that need a process of their own
# (TestProcesses.cmake). A broken test program fails its tests rather than
# the build.
function(velmora_add_tests name)
  if(NOT VELMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS;INCLUDES;PATHS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # Test support headers are included by their path from the tests folder.
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  velmora_compile_glue(${name} ${name})
  velmora_test_paths(${name} ${ARG_PATHS})
  velmora_speed_up_test_build(${name})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 2)
  endif()
  velmora_test_entries(${name} ${ARG_SHARDS})
endfunction()

# velmora_copy_resources(<source folder> <destination folder>)
# Copies a deliverable's resource bundles (<name>.lproj/<locale>/...) from
# <source folder> into <destination folder> of the application folder, the
# folder that holds the deliverable's file, keeping their layout.
function(velmora_copy_resources source destination)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE "${source}" "${source}/*")
  foreach(_file IN LISTS _files)
    configure_file("${source}/${_file}" "${destination}/${_file}" COPYONLY)
  endforeach()
endfunction()

# The installation's versions file: its text identifies the build, so that
# compiled resource caches of another build are not used.
file(WRITE "${VELMORA_APP_DIR}/versions.txt" "Velmora ${PROJECT_VERSION}\n")

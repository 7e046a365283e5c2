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

set(VELMORA_APP_DIR "${CMAKE_BINARY_DIR}/app")
set(VELMORA_MODULE_FOLDERS Components ServerModules AssetStores Filters)

foreach(_dir bin lib conf var etc)
  file(MAKE_DIRECTORY "${VELMORA_APP_DIR}/${_dir}")
endforeach()
foreach(_folder IN LISTS VELMORA_MODULE_FOLDERS)
  file(MAKE_DIRECTORY "${VELMORA_APP_DIR}/lib/${_folder}")
endforeach()

set(VELMORA_INCLUDE_DIR "${CMAKE_SOURCE_DIR}/Import/Include")

# velmora_shared_library(<target> SOURCES ... [LIBS ...])
# A shared library of the lib folder. The target is named as the deliverable
# (libOrvanLib) and gives the file libOrvanLib.so.
function(velmora_shared_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${target}
    LIBRARY_OUTPUT_DIRECTORY "${VELMORA_APP_DIR}/lib"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  target_include_directories(${target} PUBLIC "${VELMORA_INCLUDE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()

# velmora_add_module(<name> FOLDER <module folder> SOURCES ... [LIBS ...])
# velmora_add_module(<name> OUTPUT_DIRECTORY <folder> SOURCES ... [LIBS ...])
# A loadable module: <name>.so in lib/<folder> of the application folder, or
# in another folder (test fixtures, which tests lay out themselves). Modules
# export only their entry points; everything else stays hidden and binds
# inside the module, so that code compiled into several modules answers for
# its own module.
function(velmora_add_module name)
  cmake_parse_arguments(ARG "" "FOLDER;OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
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
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions -Wl,--no-undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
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
endfunction()

# velmora_add_tests(<name> SOURCES ... [LIBS ...] [INCLUDES ...])
# One GoogleTest program per deliverable, kept out of the application folder.
# Tests are listed when ctest runs, so a broken test program fails its tests
# rather than the build.
function(velmora_add_tests name)
  if(NOT VELMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

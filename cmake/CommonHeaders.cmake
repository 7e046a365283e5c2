# The standard headers that most of the tree's code includes, precompiled
# for every target that has no precompiled header of its own (the test
# programs have theirs, velmora_test_headers): parsing them is about two
# fifths of the compile time of a typical library source or batch, and a
# precompiled header of them is read in a fraction of that.
#
# A precompiled header serves only compile commands of the options it was
# compiled with, and compiling one takes some seconds, which a module of two
# sources would not win back; so one header is compiled for each set of
# options in use (position-independent code for a library or a program,
# symbol visibility, the language standard, the target's compile options
# and those its libraries ask of their users, as -pthread) and every target
# compiled with that set reuses it. The compiler checks each use
# (-Winvalid-pch, an error where warnings are), so a target whose commands
# differ in what counts shows at once.
#
# Only the standard library is precompiled: its headers do not change with
# the tree, and a source still has to include the tree's headers it uses.
# (Like the batches, the header can hide a standard include a source
# forgot: each source still includes what it uses.)

set(VELMORA_COMMON_HEADERS
    <algorithm> <array> <atomic> <cassert> <climits> <cstdarg> <cstdint> <cstdio> <cstdlib>
    <cstring> <ctime> <functional> <iterator> <limits> <map> <memory> <mutex> <ostream> <set>
    <source_location> <string> <string_view> <system_error> <tuple> <unordered_map> <utility>
    <vector>)

# velmora_precompile_common_headers()
# Gives every C++ target of the build that has no precompiled header the
# common one of its options. Called once, after the last target is defined.
# Only with g++: clang rejects a precompiled header whose command-line macros
# differ from the command that uses it, and each module defines its own
# (<module>_EXPORTS).
function(velmora_precompile_common_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  velmora_targets_below("${CMAKE_SOURCE_DIR}" _targets)
  foreach(_target IN LISTS _targets)
    velmora_common_headers_wanted(${_target} _wanted)
    if(_wanted)
      velmora_common_headers_host(${_target} _host)
      target_precompile_headers(${_target} REUSE_FROM ${_host})
    endif()
  endforeach()
endfunction()

# velmora_targets_below(<folder> <out>)
# Sets <out> to the targets defined in <folder> and the folders below it.
function(velmora_targets_below folder out)
  get_property(_targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(_folder IN LISTS _folders)
    velmora_targets_below("${_folder}" _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# velmora_common_headers_wanted(<target> <out>)
# Sets <out> true if <target> compiles C++ sources, and only those (a
# target's C sources would look for a C header of its host), and has no
# precompiled header yet.
function(velmora_common_headers_wanted target out)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(_type ${target} TYPE)
  if(NOT _type MATCHES "^(OBJECT|STATIC|SHARED|MODULE)_LIBRARY$|^EXECUTABLE$")
    return()
  endif()
  get_target_property(_own ${target} PRECOMPILE_HEADERS)
  get_target_property(_reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(_own OR _reused)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  set(_cxx ${_sources})
  list(FILTER _cxx INCLUDE REGEX "\\.cpp$")
  list(FILTER _sources INCLUDE REGEX "\\.c$")
  if(_cxx AND NOT _sources)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# velmora_common_headers_host(<target> <out>)
# Sets <out> to the target that compiles the common header with the options
# of <target>, defining it the first time those options come up.
function(velmora_common_headers_host target out)
  get_target_property(_type ${target} TYPE)
  get_target_property(_pic ${target} POSITION_INDEPENDENT_CODE)
  get_target_property(_visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(_inlines ${target} VISIBILITY_INLINES_HIDDEN)
  get_target_property(_standard ${target} CXX_STANDARD)
  get_target_property(_options ${target} COMPILE_OPTIONS)
  velmora_usage_compile_options(${target} _usage)
  list(APPEND _options ${_usage})
  # The properties' values as the compile commands see them: ON and True
  # give the same command. A program's position-independent code is -fPIE,
  # a library's -fPIC; the host, an object library, is given the program's
  # option by hand.
  velmora_switch(_pic)
  velmora_switch(_inlines)
  if(NOT _visibility)
    set(_visibility "")
  endif()
  set(_program OFF)
  if(_type STREQUAL "EXECUTABLE" AND _pic)
    set(_program ON)
  endif()
  string(MD5 _key "${_program}|${_pic}|${_visibility}|${_inlines}|${_standard}|${_options}")
  get_property(_host GLOBAL PROPERTY VELMORA_COMMON_HEADERS_${_key})
  if(NOT _host)
    get_property(_hosts GLOBAL PROPERTY VELMORA_COMMON_HEADERS_HOSTS)
    list(LENGTH _hosts _number)
    set(_host VelmoraCommonHeaders${_number})
    set(_source "${CMAKE_BINARY_DIR}/${_host}.cpp")
    file(GENERATE OUTPUT "${_source}" CONTENT "// Generated by CMake: the host of a precompiled header of standard headers.\n")
    add_library(${_host} OBJECT "${_source}")
    set_target_properties(${_host} PROPERTIES COMPILE_OPTIONS "${_options}")
    if(_program)
      set_target_properties(${_host} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${_host} PRIVATE -fPIE)
    else()
      set_target_properties(${_host} PROPERTIES POSITION_INDEPENDENT_CODE "${_pic}")
    endif()
    set_target_properties(${_host} PROPERTIES VISIBILITY_INLINES_HIDDEN ${_inlines} CXX_STANDARD ${_standard})
    if(_visibility)
      set_target_properties(${_host} PROPERTIES CXX_VISIBILITY_PRESET ${_visibility})
    endif()
    target_precompile_headers(${_host} PRIVATE ${VELMORA_COMMON_HEADERS})
    set_property(GLOBAL APPEND PROPERTY VELMORA_COMMON_HEADERS_HOSTS ${_host})
    set_property(GLOBAL PROPERTY VELMORA_COMMON_HEADERS_${_key} ${_host})
  endif()
  set(${out} ${_host} PARENT_SCOPE)
endfunction()

# velmora_switch(<variable>)
# Sets <variable> to ON if its value is true, else to OFF.
macro(velmora_switch variable)
  if(${variable})
    set(${variable} ON)
  else()
    set(${variable} OFF)
  endif()
endmacro()

# velmora_usage_compile_options(<target> <out>)
# Sets <out> to the compile options that the libraries <target> links, and
# the libraries they pass on, ask of the code that uses them. A pkg-config
# target found in a folder below is not seen here; its options are those
# pkg-config gave (<prefix>_CFLAGS_OTHER, kept in the cache).
function(velmora_usage_compile_options target out)
  get_target_property(_libraries ${target} LINK_LIBRARIES)
  set(_options "")
  set(_seen "")
  while(_libraries)
    list(POP_FRONT _libraries _library)
    if(_library IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_library})
    if(NOT TARGET "${_library}")
      if(_library MATCHES "^PkgConfig::(.+)$")
        list(APPEND _options ${${CMAKE_MATCH_1}_CFLAGS_OTHER})
      endif()
      continue()
    endif()
    get_target_property(_asked ${_library} INTERFACE_COMPILE_OPTIONS)
    if(_asked)
      list(APPEND _options ${_asked})
    endif()
    get_target_property(_passed ${_library} INTERFACE_LINK_LIBRARIES)
    if(_passed)
      list(APPEND _libraries ${_passed})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES _options)
  set(${out} ${_options} PARENT_SCOPE)
endfunction()

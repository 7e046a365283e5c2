# How ctest runs the GoogleTest programs.
#
# Each program runs in a few processes, not one per case: ctest gets one
# entry per GoogleTest shard of the program (GTEST_TOTAL_SHARDS,
# GTEST_SHARD_INDEX; the cases are dealt out in turn), so that a sanitized
# process start, the loading of the modules and the first set-up are paid a
# few times per program, while the shards keep every core busy. So every
# case of a sharded program must pass whatever ran before it in its process,
# in any order: the program passes run whole, also with --gtest_shuffle.
#
# Output of a failing entry names the failing case ("[  FAILED  ] Suite.Case",
# or the "[ RUN      ]" line before a crash); a shard stops at a crash, so
# the cases after it run when it is mended.
#
# The suites that need a process of their own are the ones named below with
# velmora_test_process, each with its reason; the shards leave them out.

# velmora_test_process(<program> <suite pattern> EACH_CASE <reason>)
# Each case of the suites of <program> matching <suite pattern> (a
# GoogleTest filter of suite names, "*" for the whole program) runs in a
# process of its own, apart from the program's shards.
function(velmora_test_process program pattern mode reason)
  if(NOT mode STREQUAL "EACH_CASE")
    message(FATAL_ERROR "velmora_test_process(${program} ${pattern}): EACH_CASE, not ${mode}")
  endif()
  set_property(GLOBAL APPEND PROPERTY VELMORA_TEST_PROCESSES_${program} "${pattern}")
endfunction()

# --- The suites that need a process of their own ---------------------------

# The application folders are worked out once per process and kept; every
# case sets up folders of its own before they are.
velmora_test_process(OrvanLibAppFolderTests "*" EACH_CASE
  "the application folders are worked out once per process")

# --- The entries -----------------------------------------------------------

# velmora_test_entries(<program> <shards>)
# The ctest entries of <program>: <shards> shards of every case outside the
# suites named above, and the processes of those suites. <shards> is chosen
# by the program's running time, so that its shards are of a few tens of
# seconds; ctest starts the costlier entries first.
function(velmora_test_entries program shards)
  get_property(_processes GLOBAL PROPERTY VELMORA_TEST_PROCESSES_${program})
  set(_apart "")
  set(_sharded TRUE)
  foreach(_pattern IN LISTS _processes)
    if(_pattern STREQUAL "*")
      set(_sharded FALSE)
      set(_filter "*")
    else()
      set(_filter "${_pattern}.*")
      list(APPEND _apart "${_filter}")
    endif()
    gtest_discover_tests(${program} TEST_FILTER "${_filter}"
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endforeach()
  if(NOT _sharded)
    return()
  endif()

  set(_filter "*")
  if(_apart)
    list(JOIN _apart ":" _apart)
    set(_filter "-${_apart}")
  endif()
  foreach(_index RANGE 1 ${shards})
    math(EXPR _gtest_index "${_index} - 1")
    set(_name "${program}.shard${_index}of${shards}")
    add_test(NAME ${_name} COMMAND ${program} --gtest_filter=${_filter})
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${_gtest_index}"
      COST ${shards})
  endforeach()
endfunction()

// Running a case again in a new process of this test program, for cases
// that need what a process works out once and keeps: its application
// folders above all (ospAppFolders.h), which a forked child inherits from
// every case that ran before it in the parent.
//
// The case in the new process is a disabled one, skipped in ordinary runs:
// it finds the value handed to it in an environment variable, does its work
// only when the variable is set, and says so at its end.

#ifndef VELMORACLASSES_TESTS_CASE_IN_NEW_PROCESS_H
#define VELMORACLASSES_TESTS_CASE_IN_NEW_PROCESS_H

#include <string>

// Runs the case `fullName` ("Suite.DISABLED_Case") of this program in a new
// process, with `variable`=`value` added to this process's environment less
// the test framework's sharding and report settings, and expects it to end
// with status 0 having called caseInNewProcessPassed (a misspelt name runs
// no case, and passes).
void runCaseInNewProcess(const char* fullName, const char* variable, const std::string& value);

// Called by the case in the new process at its end: marks it passed when it
// has no failure.
void caseInNewProcessPassed();

#endif  // VELMORACLASSES_TESTS_CASE_IN_NEW_PROCESS_H

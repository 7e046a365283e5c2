// An application folder of the test process's own, and the test program's
// path in it.
//
// In-process cases run the library in an application folder, and the
// library writes there: option packs beside their XML, users' options,
// temporary files, string caches. The build's folder is shared with every
// other test program, which copy it and run in it at the same time, so
// this program runs in a copy of it (ApplicationFolderCopy.h: the programs
// and libraries hard links, the configuration copied), laid out beside the
// build's folder on first use and removed when the process ends.

#ifndef VELMORACLASSES_TESTS_PROCESS_APPLICATION_FOLDER_H
#define VELMORACLASSES_TESTS_PROCESS_APPLICATION_FOLDER_H

#include <string>

// The environment variable that hands the program's path in that folder to
// the programs that cases start (the IPC worker), which run there too.
constexpr char kTestProgramVariable[] = "VELMORA_TEST_PROGRAM";

// The program's path in that folder's bin, to hand to ofiInit.
const char* testProgramPath();

// The folder itself, its links resolved.
std::string testApplicationFolder();

#endif  // VELMORACLASSES_TESTS_PROCESS_APPLICATION_FOLDER_H

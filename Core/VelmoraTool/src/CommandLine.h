// The command line of VelmoraTool: one command with its options and the
// objects of the command as positional arguments, or, without a command,
// the two keys of a worker process.
//
// The parsed line lives in process-wide variables. Option values point into
// the argument vector, except the password and the text to encrypt, which
// are copied and then blanked in the vector so that other users of the
// machine do not read them in the process list. Unset values are null.
// Option names are compared without the leading "-" and without regard to
// case; a value option takes the next argument as its value, whatever it
// looks like.

#ifndef VELMORA_TOOL_COMMAND_LINE_H
#define VELMORA_TOOL_COMMAND_LINE_H

#include <cstdio>

#include "CListOf.h"

// g_command: the command chosen, the last one given.
enum tToolCommand : unsigned {
  kToolWorker = 0,  // no command: a worker process of the class library
  kToolCatalog = 1,
  kToolCheckIn = 2,
  kToolConvert = 3,
  kToolConvertFiles = 4,
  kToolUpdate = 5,
  kToolRepair = 6,
  kToolEncrypt = 7,
  kToolAssetAction = 8,
};

extern unsigned g_command;
extern char* g_pszUser;
extern char* g_pszPassword;
extern char* g_pszServer;
extern char* g_pszCatalog;
extern char* g_pszCheckinUser;
extern char* g_pszComment;
extern char* g_pszMutexKey;
extern char* g_pszShmemKey;
extern char* g_pszCatOptPath;
extern char* g_pszDstPath;
extern char* g_pszModule;
extern char* g_pszConvParam;
extern char* g_pszAHSet;
extern char* g_pszPermTemplate;
extern char* g_pszAssetAction;
extern int g_bForce;
extern int g_bIncludeContained;
// Set when "-h", "-help" or "--help" stood in an option position.
extern int g_bHelpAsked;
// Set when an option the tool does not know stood in the line.
extern int g_bUnknownOption;

// The exit status of a line refused for an unknown option; other refused
// lines end with 255.
constexpr int kToolUnknownOptionStatus = 2;

// The environment variable a command that logs in takes its password from
// when the command line gives none.
constexpr const char* kToolPasswordVariable = "VELMORA_PASSWORD";

// Parses argv[1] to argv[argc - 1] into the variables and `positional` (in
// command-line order): 1 when the line is well formed. A value option given
// twice or standing last makes it ill formed; parsing then goes on with the
// next argument. An unknown option, named once on stderr, makes it ill
// formed too (g_bUnknownOption): a mistyped option must not let the command
// run without it. REQUIRES: the variables are as resetCommandLine leaves
// them.
int parseCommandLine(int argc, char** argv, CListOf<char*>* positional);

// Whether the parsed line is accepted for its command, filling the defaults
// of the commands that work on a catalog or on files (also when it is
// rejected); repair, encrypt and the worker mode leave unset values unset.
// Only unset values are filled, so a second call answers the same.
int checkArguments(const CListOf<char*>& positional);

// Writes the usage text to `to` and flushes it.
void printHelp(FILE* to = stderr);

// Forgets the parsed line: every variable unset or 0.
void resetCommandLine();

#endif  // VELMORA_TOOL_COMMAND_LINE_H

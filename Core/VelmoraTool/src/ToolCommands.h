// The commands that VelmoraTool carries out on its own, without a catalog
// server: each works over the positional arguments and reports on
// standard output and standard error. Each returns 1 when everything it
// was asked to do was done, else 0.

#ifndef VELMORA_TOOL_TOOL_COMMANDS_H
#define VELMORA_TOOL_TOOL_COMMANDS_H

#include "CListOf.h"

// The variant of the text protection (uscTextProtection.h) for passwords
// in configuration files; their readers use the same.
inline constexpr int kConfigurationPasswordVariant = 0x43666750;

// Rebuilds each catalog file without migrating it, its progress as dots on
// standard output. A file that cannot be opened, is read-only (error 2007,
// left unchanged) or fails its rebuild gets one line on standard error:
// Error repairing "<path>": <message> encountered in module "<module>" file
// "<source>" (<line>). The other files are still repaired.
int repairCatalogs(const CListOf<char*>& positional);

// Protects the first positional argument, as UTF-16 units in big-endian
// order, and prints the protected bytes as upper-case hexadecimal digits
// and a line feed; nothing on failure.
int encryptPassword(const CListOf<char*>& positional);

// The environment variable that shortens the worker's wait for its parent
// (milliseconds, at most the parent's own 600000).
inline constexpr char kToolConnectTimeoutVariable[] = "VELMORA_WORKER_CONNECT_MS";

// Worker mode: connects to the parent of the -x key and serves its
// requests until it sends its end or its channel fails.
int serveParent();

// -catalog, -checkin, -update, -convert or -doassetaction (g_command) over
// the catalog of -catname: logs in with a new connection identifier and
// write access (-convert only reads), then calls the client once per
// positional argument, a path for -catalog, a record ID (a decimal number
// from 1 to 2147483647, else the argument fails with an "Error:" line) for
// the others. -convertFiles converts its paths without any catalog or
// server. The converter is the module that -module names by class ID text
// or by its exact name; without one each argument fails. After each call
// its errors are printed as "Error:" lines, and after each path cataloged
// and each record updated the line "<argument>: <n> added, <n> updated,
// <n> ignored, <n> failed" of its files, on stderr. A catalog that cannot
// be opened fails the command before any argument. 1 only when every
// argument succeeded and no error line was printed.
int runCatalogCommand(const CListOf<char*>& positional);

// A record ID of the command line: a decimal number from 1 to 2147483647
// and nothing else. False, with *recordID unchanged, for any other text.
bool readRecordID(const char* text, int* recordID);

#endif  // VELMORA_TOOL_TOOL_COMMANDS_H

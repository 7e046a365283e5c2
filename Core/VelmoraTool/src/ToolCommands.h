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

#endif  // VELMORA_TOOL_TOOL_COMMANDS_H

// CCommandProcParams: the parameters of the command processor and the
// generic saver, one command set (CExternalCommands.h) and its flags,
// exchanged as a text of lines separated by carriage returns (U+000D) and,
// inside option packs, as that text under the key 'Parm'. Keys compare
// without case:
//
//   CmdWin=, CmdMac=, CmdLin=, CmdSol=  the command of Windows, Macintosh,
//                                       Linux, Solaris (the value as it
//                                       stands; empty empties it)
//   LockWin, LockMac, LockLin, LockSol  the platform's lock flag: off for
//                                       the value "false" (any case) or
//                                       "0", on otherwise, also for the key
//                                       alone
//   MacNativePath                       clears the use-Unix-path flag, the
//                                       value "false" or "0" sets it
//
// Blanks, tabs and carriage returns in front of a line are skipped; the
// key is the text before the first "=" (the whole line without one), the
// value the rest with blanks and tabs around it removed. A line that
// begins with "=" and a key not listed are passed over. Writing gives the
// commands that are set, then the lock flags that are on, then
// MacNativePath when the flag is cleared; reading that text gives back the
// same settings.
//
// A plain value; the success flags of the operations are 1 and 0.

#ifndef COMMAND_PROCESSOR_PARAMS_H
#define COMMAND_PROCESSOR_PARAMS_H

#include <string>

#include "CExternalCommands.h"
#include "CXString.h"

class IPack;
class IPackSDK;

class CCommandProcParams {
 public:
  // Empty commands, no lock flags, the use-Unix-path flag set.
  void reset() { m_commands.reset(); }

  // Resets, then reads `text`. 1.
  int initFromString(const CXString& text);
  // The text of the settings; 0 without `text`.
  int getAsString(CXString* text) const;
  // The same as a new UTF-16 text; 0 without `text`.
  int getAsUString(unsigned short** text) const;

  // The text under 'Parm' when the pack has that key (initFromString's
  // result); the settings unchanged and 1 when it has not; 0 without a
  // pack or when the key cannot be looked up or the text read.
  int initFromPack(IPack* pack);
  // The text under 'Parm'; 1 on success.
  int saveToPack(IPack* pack) const;
  // The same through the IPack that `pack` answers; 0 without one.
  int initFromPackSDK(IPackSDK* pack);
  int saveToPackSDK(IPackSDK* pack) const;

  const CExternalCommands& commands() const { return m_commands; }
  CExternalCommands& commands() { return m_commands; }

 private:
  // Acts on one line's key and value.
  void apply(const std::u16string& key, const std::u16string& value);

  CExternalCommands m_commands;
};

#endif  // COMMAND_PROCESSOR_PARAMS_H

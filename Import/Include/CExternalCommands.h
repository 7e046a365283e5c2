// CExternalCommands: one shell command line per operating system, which an
// administrator configures, run for assets. The variables "$INPUT",
// "$PREVIEW", "$OUTPUT" and "$METADATA" in the line stand for the files of
// a run: the asset's file (a temporary copy when it has none), a preview
// and a metadata file to be written, and an output path built from the
// asset's name.
//
// A variable's token runs from its first occurrence (not at the start of
// the line: a line that begins with a variable leaves it as written) up to
// the first blank, double quote, "}", ")", "]", "/" or ":". The text after
// the token's first "." is the variable's file type; after "$OUTPUT", "="
// names a fixed output file and any other suffix is appended to the name
// derived from the asset ($OUTPUT.jpg for "Photo 12.tif" gives
// "Photo 12.jpg").
//
// The file names come from outside and never become text of the command:
// the line runs as `/bin/sh -c <line> sh <values...>` from an argument
// vector, every token replaced by a reference to its value's positional
// parameter, quoted so that the shell takes the value as one word (or, for
// the inputs of a collection, one word each) whatever it holds and in
// whatever quoting of the line the token stands. Only the administrator's
// line is shell text.
//
// Platforms: 0 Windows, 1 Macintosh, 2 Linux, 3 Solaris. The commands and
// lock flags of all four are stored; those of the running platform (Linux)
// are the ones run. A command whose lock flag is set runs under one
// process-wide lock of the deliverable, so such commands never overlap.
//
// A plain value class, compiled into each deliverable that runs commands
// (the configurable filter, the command processor). Operations answer 1 for
// success and 0 for failure; running records error 16 when there is no
// shell and error 19 when the command exits with another status than 0
// (the deliverable's texts of those numbers). The configuration is not
// locked: an owner does not change it while a command runs.

#ifndef C_EXTERNAL_COMMANDS_H
#define C_EXTERNAL_COMMANDS_H

#include <string>
#include <vector>

#include "CXString.h"

class IAssetAccess;
class IAssetAccessCollection2;
class IAssetStoreMgr;
class IProgressSDK;

enum tExternalPlatform : int {
  kExternalPlatformWindows = 0,
  kExternalPlatformMac = 1,
  kExternalPlatformLinux = 2,
  kExternalPlatformSolaris = 3,
};
// The platform whose command and lock flag run here.
inline constexpr tExternalPlatform kExternalPlatformRunning = kExternalPlatformLinux;
inline constexpr int kExternalPlatformCount = 4;

// A command ready to run: the shell script (the configured line with the
// tokens replaced by parameter references) and the parameters' values.
struct tPreparedCommand {
  std::string script;
  std::vector<std::string> arguments;
};

class CExternalCommands {
 public:
  CExternalCommands();

  // ---- Configuration; a platform outside 0 to 3 fails and changes nothing.

  int getCommand(int platform, CXString* text) const;
  // *changed (when given) becomes 1 only when the text differs exactly.
  int setCommand(int platform, const CXString& text, int* changed);
  // The platform's lock flag; without a platform the running one's.
  int useLock(int platform) const;
  int useLock() const { return useLock(kExternalPlatformRunning); }
  int setUseLock(int platform, int flag, int* changed);
  // Kept and copied for the parameter texts that hold it; paths reaching a
  // command are POSIX paths whatever it says.
  int useUnixPathOnMac() const { return m_useUnixPathOnMac; }
  int setUseUnixPathOnMac(int flag, int* changed);
  // Empties the commands, clears the lock flags, sets the path flag.
  void reset();

  // ---- The running platform's command line

  // The token of `variable` ("$PREVIEW"); 0 when it is not in the line.
  int getVariable(const char* variable, CXString* token) const;
  // The token's text after its first "." (empty without one); 0 when the
  // variable is not in the line.
  int getVariableFileType(const char* variable, CXString* type) const;
  // The line with every variable that is in it replaced by its value:
  // $INPUT by `inputs` (one word each), $PREVIEW, $OUTPUT and $METADATA by
  // theirs (an empty value is an empty word).
  int prepareCommand(const std::vector<std::string>& inputs, const std::string& output, const std::string& preview,
                     const std::string& metadata, tPreparedCommand* command) const;
  // Runs a prepared command (under the lock when the running platform's
  // flag is set); 1 when it exits with status 0.
  int executeCommand(const tPreparedCommand& command) const;

  // ---- Runs for assets. A temporary copy made as the input file is
  // deleted afterwards, whatever the result, with errors silenced.

  // For `asset`, the output into `destination` (a folder; may be null: no
  // output path); the output path in *outputPath. Nothing runs when the
  // asset has no file or the output path cannot be built.
  int executeCommand(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess* destination,
                     CXString* outputPath) const;
  // Once for every asset of `assets` (at least one), the output into
  // `destination`, named after the asset when there is one, else
  // "GenericAsset"; `progress` (may be null) gets the count as maximum
  // before and as progress after a successful run.
  int executeCommand(IAssetStoreMgr* manager, IAssetAccessCollection2* assets, IAssetAccess* destination,
                     IProgressSDK* progress, CXString* outputPath) const;
  // With $OUTPUT the path of `output` (null: empty).
  int executeCommand(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess* output) const;
  // With $PREVIEW and $METADATA the paths of the two files (either may be
  // null: empty) and $OUTPUT empty.
  int getInfoByCommand(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess* preview,
                       IAssetAccess* metadata) const;

  // The output path in `destination`'s folder: the fixed name of
  // "$OUTPUT=name", else the source's name (no source: `fallbackName`, or
  // "GenericAsset" when that is empty) with an extension of up to four
  // characters cut and the token's suffix appended. 0 without a
  // destination, without "$OUTPUT", or for a name that would leave the
  // folder ("..", or one holding "/").
  int buildDestinationPath(IAssetAccess* source, const CXString& fallbackName, IAssetAccess* destination,
                           CXString* path) const;
  // The asset as a file: itself, its native file, or a temporary copy
  // (*isTemporary 1) made by the manager; 0 for a multi-type asset that is
  // no file, or when no copy can be made.
  static int getFileAsset(IAssetStoreMgr* manager, IAssetAccess* asset, IAssetAccess** file, int* isTemporary);
  // The asset's original name, else its name in its container.
  static int getIAssetAccessName(IAssetAccess* asset, CXString* name);

 private:
  std::string runningCommand() const;

  CXString m_commands[kExternalPlatformCount];
  int m_useUnixPathOnMac = 1;
  int m_locks[kExternalPlatformCount] = {};
};

#endif  // C_EXTERNAL_COMMANDS_H

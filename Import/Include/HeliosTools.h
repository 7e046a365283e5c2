// Running the tools of the OPI server installed on the same machine: the
// layout tool (converts or renders an image into a new file), the
// image-information tool "oiimginfo" and the server-information tool
// "oiinfo", whose output HELIOSUtils.h reads. Each call runs one child
// process through fork and exec (no shell: arguments are handed over as
// they are) in a process group of its own, with no descriptor of this
// process but the three standard ones it is given, and blocks its thread
// until the child ends or its time limit passes; then the child's process
// group is killed and the call fails with error 15 of the calling module,
// whose parameter names the tool and the limit. The tool's exit status is
// not examined, so a tool that fails shows as output the readers refuse.
//
// A tool is looked for only in the installation's folders, in this order:
// the "bin" folder and the folder of the install path named by the first
// word of the HELIOSInstallPath file (/etc/HELIOSInstallPath; tests name
// another in osFileSharingPlatform.h's record), /usr/local/es and its
// "bin", /usr/local/helios's "bin" and itself. Never along PATH or in the
// working folder: whoever can write there would choose the program that
// runs as the server's user. The first candidate that is a regular file
// readable and executable by owner, group and others wins.
//
// Compiled into the ImageServer processor and the OPI-server filter.

#ifndef HELIOS_TOOLS_H
#define HELIOS_TOOLS_H

#include <chrono>
#include <string>
#include <vector>

#include "CXString.h"
#include "HELIOSUtils.h"
#include "osFileSpec.h"

class IAssetAccess;
class IAssetStoreMgr;
class IOptions;

// The integer option of the image server's module options that bounds one
// run of a tool, in seconds.
// {DAD72153-C782-4767-88DC-5BE15A1220E4}
inline constexpr _GUID oidHeliosToolTimeLimit = {
    0xDAD72153, 0xC782, 0x4767, {0x88, 0xDC, 0x5B, 0xE1, 0x5A, 0x12, 0x20, 0xE4}};
// The bound when the option has no value above 0.
inline constexpr std::chrono::milliseconds kHeliosToolTimeLimit = std::chrono::seconds(300);
// The bound that `options` (may be null) set.
std::chrono::milliseconds heliosToolTimeLimit(IOptions* options);

// The first word of the HELIOSInstallPath file, when it names an existing
// file or folder.
bool getHeliosInstallPath(CXString* path);
// A regular file with all six read and execute bits set.
bool isExecutableFile(const char* path);
// The full path of `tool`; false when no candidate is executable.
bool getHeliosCmdPath(const char* tool, osFileSpec* path);

// Splits `text` into arguments: blanks, tabs, CR and LF separate them; an
// argument that begins with a double or single quote runs to the next
// same quote (not kept; a missing one takes the rest). Appends them to
// `arguments`.
void parseParameters(const std::string& text, std::vector<std::string>* arguments);

// The argument vector of the layout tool for converting `source` (a PDF
// file when `sourceIsPDF`) into `output` with `parameters`, the extra
// parameters inserted in front of "-l" when the vector then has fewer than
// 512 entries with its terminating null.
std::vector<std::string> layoutArguments(const std::string& tool, const std::string& source, bool sourceIsPDF,
                                         const tImageInfo& parameters, const CXString& extraParameters, int fast,
                                         const std::string& output);

// Runs the layout tool on `source` (which must hold more than 4 bytes),
// appending the arguments to `logFile` and the tool's standard error to
// `errorFile` when given. True when the tool ran and ended within
// `timeLimit`.
bool callHeliosLayout(const osFileSpec& source, const tImageInfo* parameters, const CXString& extraParameters, int fast,
                      const osFileSpec& output, const CXString* logFile, const CXString* errorFile,
                      std::chrono::milliseconds timeLimit);
// A local POSIX file of `asset`: the file behind it (through its native
// file access when it has one), else a temporary copy made by `manager`
// (not of a multi-type asset, which keeps copies of its own). On success
// *isTemporary tells whether a copy was made, which the caller deletes
// when done; a copy that cannot be used is deleted at once.
bool getAssetAsFile(IAssetAccess* asset, IAssetStoreMgr* manager, int* isTemporary, CXString* path,
                    IAssetAccess** fileAccess);
// Runs "oiimginfo" on `file` with its standard output into `output`; true
// when it ended within `timeLimit`.
bool callHeliosImageInfo(const osFileSpec& file, const osFileSpec& output, std::chrono::milliseconds timeLimit);
// Runs "oiinfo" with its standard output into `output`; true when it ended
// within `timeLimit`.
bool callHeliosInfo(const osFileSpec& output, std::chrono::milliseconds timeLimit);

#endif  // HELIOS_TOOLS_H

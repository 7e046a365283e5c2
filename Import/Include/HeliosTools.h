// Running the tools of the OPI server installed on the same machine: the
// layout tool (converts or renders an image into a new file), the
// image-information tool "oiimginfo" and the server-information tool
// "oiinfo", whose output HELIOSUtils.h reads. Each call runs one child
// process through fork and exec (no shell: arguments are handed over as
// they are) and blocks its thread until the child ends, without time
// limit; the tool's exit status is not examined, so a tool that fails
// shows as output the readers refuse.
//
// A tool is looked for, in this order, in the "bin" folder and the folder
// of the install path named by the first word of /etc/HELIOSInstallPath,
// in /usr/local/es and its "bin", in /usr/local/helios's "bin" and itself,
// in each folder of PATH, and in the working folder (PWD). The first
// candidate that is a regular file readable and executable by owner, group
// and others wins.
//
// Compiled into the ImageServer processor and the OPI-server filter.

#ifndef HELIOS_TOOLS_H
#define HELIOS_TOOLS_H

#include <string>
#include <vector>

#include "CXString.h"
#include "HELIOSUtils.h"
#include "osFileSpec.h"

class IAssetAccess;
class IAssetStoreMgr;

// The first word of /etc/HELIOSInstallPath, when it names an existing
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
// `errorFile` when given. True when the tool ran.
bool callHeliosLayout(const osFileSpec& source, const tImageInfo* parameters, const CXString& extraParameters, int fast,
                      const osFileSpec& output, const CXString* logFile, const CXString* errorFile);
// A local POSIX file of `asset`: the file behind it (through its native
// file access when it has one), else a temporary copy made by `manager`
// (not of a multi-type asset, which keeps copies of its own). On success
// *isTemporary tells whether a copy was made, which the caller deletes
// when done; a copy that cannot be used is deleted at once.
bool getAssetAsFile(IAssetAccess* asset, IAssetStoreMgr* manager, int* isTemporary, CXString* path,
                    IAssetAccess** fileAccess);
// Runs "oiimginfo" on `file` with its standard output into `output`.
bool callHeliosImageInfo(const osFileSpec& file, const osFileSpec& output);
// Runs "oiinfo" with its standard output into `output`.
bool callHeliosInfo(const osFileSpec& output);

#endif  // HELIOS_TOOLS_H

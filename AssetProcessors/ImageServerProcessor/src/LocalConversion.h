// The conversion of an asset on this machine by the OPI server's layout
// tool (HeliosTools.h): the asset as a file (a QuarkXPress or InDesign
// document through its XPV preview file), the tool writing into a new
// temporary file, its standard error into a second one, and every argument
// vector logged to "ImageServerProcessor.log" in the logs folder, which is
// emptied at the first conversion of each day (UTC). The result loses the
// OPI server's own marks (OutputCleanup.h).

#ifndef IMAGE_SERVER_LOCAL_CONVERSION_H
#define IMAGE_SERVER_LOCAL_CONVERSION_H

#include <chrono>
#include <ctime>
#include <string>

#include "CXString.h"
#include "ConversionParameters.h"
#include "HELIOSUtils.h"

class IAssetAccess;
class IAssetStoreMgr;
class IDataStream;

// Converts `source` with the parameter string `parameters`. Returns 1 with
// *result the converted file's stream at position 0 (one reference; the
// file goes with the stream's last release). Returns 0 with *result null,
// or, when the tool left its error output, a stream over that output (one
// reference) that the caller turns into the error message. Only a bad
// parameter string raises an error of its own (51012), and a tool that ran
// past `timeLimit` (15, HeliosTools.h). `manager` copies a source that is no
// local file.
int convertLocalAsset(IAssetAccess* source, const CXString& parameters, IAssetStoreMgr* manager,
                      std::chrono::milliseconds timeLimit, IDataStream** result);

// The layout tool's request for the parsed parameters.
tImageInfo layoutRequestOf(const tParameters& parameters);
// Empties the log file at `path` when it was last changed on a day (UTC)
// other than the one of `now`; a link at `path` is not followed and a file
// that is not this user's private log is left as it is (ofiFiles.h).
void upkeepLogFile(const std::string& path, time_t now);

#endif  // IMAGE_SERVER_LOCAL_CONVERSION_H

// The path texts of the POSIX file access: the parts of a path, paths
// composed within the 1024-byte buffer, the conversions between UTF-16 and
// the file system's UTF-8, and the recording of the access's errors.

#ifndef UNIX_FILE_PATH_TEXT_H
#define UNIX_FILE_PATH_TEXT_H

#include <string>

#include "IUnknown.h"
#include "ofiFiles.h"

typedef char tUnixPath[kofiPathBufferSize];

// The last component: the text after the last "/", the whole path without.
const char* unixNameOf(const char* path);
// The "." that begins the extension of the last component, or null.
const char* unixExtensionDotOf(const char* path);
// `folder`, "/" (unless `folder` ends with one), `name` and `suffix`: false
// when the whole does not fit the buffer.
bool unixJoinPath(tUnixPath out, const char* folder, const char* name, const char* suffix = "");
// The bytes of `units` in UTF-8: false for text that is not valid UTF-16.
bool unixUTF8Of(const unsigned short* units, std::string* out);
// The canonically decomposed form (NFD) of the text.
bool unixDecomposedUTF8Of(const unsigned short* units, std::string* out);
// A new UTF-16 text of `utf8`, freed with uStringDispose.
tResultCode unixNewUTF16(const char* utf8, unsigned short** out);

// Record the module's error `number`, or the base library's, with `param`
// as message parameter, and answer 0x80000008.
tResultCode unixModuleError(int number, const char* param = nullptr);
tResultCode unixBaseError(int number, const char* param = nullptr);

#endif  // UNIX_FILE_PATH_TEXT_H

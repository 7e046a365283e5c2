// Names of temporary files: new GUIDs in /tmp.

#include <sys/stat.h>

#include <string>

#include "CGUIDUtils.h"
#include "CXString.h"
#include "ofiFileRef.h"
#include "ofiInternal.h"
#include "uerErrors.h"

int ofiMakeTempFileRef(const CXString& prefix, unsigned char*** ref) {
  if (prefix.indexOf('/') >= 0) return uerNoError(kofiErrBadArgument);  // the name would leave /tmp
  struct stat info;
  if (stat("/tmp", &info) != 0) return noFileErr(0, kofiErrNotAFolder, "/tmp");
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return noFileErr(0, kofiErrNotAFolder, "/tmp");
  }
  const char* prefixText = prefix.getCharBuf();
  if (!prefixText) return 0;
  const std::string start = std::string("/tmp/") + prefixText;
  std::string name;
  do {
    _GUID guid;
    if (!CGUIDUtils::createGUID(&guid)) return 0;
    const CXString braced(guid);
    name = start + braced.substring(1, 36).getCharBuf() + ".tmp";
  } while (lstat(name.c_str(), &info) == 0);
  return ofiMakeUnixFileRef(name.c_str(), ref);
}

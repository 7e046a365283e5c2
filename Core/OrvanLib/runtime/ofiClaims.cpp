// Claims on files (ofiClaims.h): open-file-description locks, which belong
// to one open of the file rather than to the process, so that two claims in
// one process conflict as two processes' do.

#include "ofiClaims.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "CXString.h"
#include "ofiFiles.h"
#include "ofiInternal.h"

int ofiClaimFile(const CXString& path, int* claim, int* heldElsewhere) {
  *claim = -1;
  *heldElsewhere = 0;
  const char* const name = path.getCharBuf();
  if (!name) return 0;
  int fd = -1;
  if (!ofiCallWithPath(name, [&](const char* each) {
        return (fd = ::open(each, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) >= 0;
      })) {
    return noFileErr(0, kofiErrPermission, name);
  }
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
    const int reason = errno;
    ::close(fd);
    if (reason == EAGAIN || reason == EACCES) {
      *heldElsewhere = 1;
      return 0;
    }
    errno = reason;
    return noFileErr(0, kofiErrPermission, name);
  }
  *claim = fd;
  return 1;
}

void ofiReleaseClaim(int claim) {
  if (claim >= 0) ::close(claim);
}

// How the file layer hands paths to the system and reports its failures:
// the table from system error codes to the layer's errors, and the
// decomposed form of a path for the retry after ENOENT.

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "CXString.h"
#include "ofiFiles.h"
#include "ofiInternal.h"
#include "uerErrors.h"

int ofiErrorForSystemCode(int code, int defaultNumber) {
  switch (code) {
    case ENOENT:
      return kofiErrNotFound;
    case EIO:
      return kofiErrIO;
    case ENXIO:
    case EBADF:
    case EFAULT:
    case EINVAL:
    case ELOOP:
    case ENAMETOOLONG:
      return kofiErrBadArgument;
    case EACCES:
      return kofiErrPermission;
    case EEXIST:
    case EISDIR:
      return kofiErrExists;
    case ENOTDIR:
      return kofiErrNotAFolder;
    case ENFILE:
    case EMFILE:
      return kofiErrTooManyFiles;
    case ETXTBSY:
      return kofiErrBusy;
    case ENOSPC:
      return kofiErrVolumeFull;
    case EROFS:
      return kofiErrReadOnlyVolume;
    default:
      return defaultNumber;
  }
}

int noFileErr(unsigned char success, int defaultNumber, const char* path) {
  if (success) return success;
  const int number = ofiErrorForSystemCode(errno, defaultNumber);
  if (path) {
    CXString param(path);
    uerNoErrorParam(number, &param);
  } else {
    uerNoError(number);
  }
  errno = 0;
  return 0;
}

bool ofiDecomposedPath(const char* path, std::string* decomposed) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(path);
  std::string roundTrip;
  text.toUTF8String(roundTrip);
  if (roundTrip != path) return false;  // not UTF-8: nothing to decompose

  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return false;
  const icu::UnicodeString normalised = nfd->normalize(text, status);
  if (U_FAILURE(status) || normalised == text) return false;
  decomposed->clear();
  normalised.toUTF8String(*decomposed);
  return true;
}

bool ofiStatPath(const char* path, struct stat* info) {
  return ofiCallWithPath(path, [&](const char* name) { return stat(name, info) == 0; });
}

// The path texts of the POSIX file access (UnixFilePathText.h).

#include "UnixFilePathText.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstring>
#include <vector>

#include "CXString.h"
#include "uStringUtils.h"
#include "uerErrors.h"

// Takes paths apart, joins them, converts them between UTF-16 and UTF-8, and records the store's
// errors. The name and extension functions return pointers into the caller's string, valid only as
// long as that string. The converters measure first and then fill, and the decomposing one ends by
// calling the plain one.
const char* unixNameOf(const char* path) {
  const char* const slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Searching only the name keeps folder dots out: "/a.b/c" gives null, "x.tar.gz" gives ".gz".
const char* unixExtensionDotOf(const char* path) { return std::strrchr(unixNameOf(path), '.'); }

bool unixJoinPath(tUnixPath out, const char* folder, const char* name, const char* suffix) {
  const size_t folderLength = std::strlen(folder);
  const char* const separator = folderLength != 0 && folder[folderLength - 1] == '/' ? "" : "/";
  const size_t length = folderLength + std::strlen(separator) + std::strlen(name) + std::strlen(suffix);
  // Tested before anything is copied, so a path that is too long leaves `out` untouched. Equality
  // fails too, because the terminator needs a byte.
  if (length >= sizeof(tUnixPath)) return false;
  std::strcpy(out, folder);
  std::strcat(out, separator);
  std::strcat(out, name);
  std::strcat(out, suffix);
  return true;
}

bool unixUTF8Of(const unsigned short* units, std::string* out) {
  const UChar* const text = reinterpret_cast<const UChar*>(units);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8(nullptr, 0, &length, text, -1, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out->assign(size_t(length), '\0');
  // ICU calls do nothing when handed a failing status, so the overflow from measuring must be
  // cleared.
  status = U_ZERO_ERROR;
  u_strToUTF8(out->data(), length, nullptr, text, -1, &status);
  // The buffer has no room for ICU's terminator, hence the accepted warning; std::string keeps its
  // own.
  return U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING;
}

bool unixDecomposedUTF8Of(const unsigned short* units, std::string* out) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* const nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) return false;
  const UChar* const text = reinterpret_cast<const UChar*>(units);
  const int32_t length = u_strlen(text);
  int32_t needed = unorm2_normalize(nfd, text, length, nullptr, 0, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  // U+00E9 becomes U+0065 U+0301, so `needed` is 2 and the buffer 3: unixUTF8Of reads up to a
  // terminator.
  std::vector<UChar> decomposed(size_t(needed) + 1);
  status = U_ZERO_ERROR;
  needed = unorm2_normalize(nfd, text, length, decomposed.data(), needed + 1, &status);
  if (U_FAILURE(status)) return false;
  decomposed[size_t(needed)] = 0;
  return unixUTF8Of(reinterpret_cast<const unsigned short*>(decomposed.data()), out);
}

tResultCode unixNewUTF16(const char* utf8, unsigned short** out) {
  return tResultCode(uStringNewFromCharString(utf8, out));
}

tResultCode unixModuleError(int number, const char* param) {
  CXString text(param ? param : "");
  // A null `param` records no parameter at all, unlike an empty text. The fixed failure result
  // lets callers return this call directly.
  uerNoErrorParam(number, param ? &text : nullptr);
  return kcomFailure;
}

tResultCode unixBaseError(int number, const char* param) {
  CXString text(param ? param : "");
  uerNoModuleErr_func(unsigned(number), nullptr, 0, 0, param ? &text : nullptr, nullptr, __FILE__, __LINE__);
  return kcomFailure;
}

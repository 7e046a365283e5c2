// Text functions of the file-sharing configuration readers (fsiConfigText.h).

#include "fsiConfigText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

#include "CFileSharingInfo.h"
#include "ofiFiles.h"
#include "platform/osFileSharingPlatform.h"
#include "runtime/ofiInternal.h"
#include "uerErrors.h"

namespace {

// Cuts configuration lines in place and carries text between files, strings and the fixed-width
// fields of volume entries. The trimming functions share one routine that takes the character test
// as a parameter. readValueFromFile builds on fsiReadFile for the bytes and on fsiCopyField for
// the bounded copy, so its limits are theirs.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isQuote(char c) { return c == '"' || c == '\''; }

// Removes the leading and trailing characters that `strip` selects.
template <class Strip>
void trimWhere(char* text, Strip strip) {
  size_t length = strlen(text);
  while (length > 0 && strip(text[length - 1])) --length;
  size_t start = 0;
  while (start < length && strip(text[start])) ++start;
  // The two ranges can overlap, hence memmove. For "  ab " the length is cut to 4 and start is 2,
  // so two bytes move to the front and the NUL lands at index 2.
  memmove(text, text + start, length - start);
  text[length - start] = 0;
}

}  // namespace

void splitString(char* text, const char* separators, char** token, char** rest) {
  char* end = text;
  if (isQuote(*end)) {
    char* closing = strchr(end + 1, *end);
    // An unclosed quote takes the whole remaining text, so no separator is found. With ":" as
    // separator, "a:b":c yields the token "a:b", quotes kept, and the rest c.
    end = closing ? closing + 1 : end + strlen(end);
  }
  end = strpbrk(end, separators);
  *token = text;
  *rest = nullptr;
  if (end) {
    *end = 0;
    *rest = end + 1;
  }
}

void trimString(char* text) { trimWhere(text, isBlank); }

void trimStringQuotes(char* text) { trimWhere(text, isQuote); }

int readValueFromFile(const char* path, const char* key, char* value, unsigned long size) {
  assert(size >= 1);
  std::string text;
  if (!fsiReadFile(path, &text) || text.empty()) return 0;
  size_t at = text.find(key);
  if (at == std::string::npos) return 0;
  at += strlen(key);
  while (at < text.size() && isBlank(text[at])) ++at;
  const size_t end = text.find_first_of("\n\r", at);
  const std::string found = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  fsiCopyField(value, size, found.c_str());
  return 1;
}

int createTempFile(char* path, unsigned long size) {
  std::string name = osFileSharingPlatform().tempFolder + "/OrvanXXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return noFileErr(0, kofiErrPermission, name.c_str());
  close(fd);
  // The file already exists here, so a path that does not fit must be unlinked or it would stay
  // behind. errno is set after unlink, which may change it.
  if (name.size() >= size) {
    unlink(name.c_str());
    errno = ENAMETOOLONG;
    return noFileErr(0, kofiErrBadArgument, name.c_str());
  }
  memcpy(path, name.c_str(), name.size() + 1);
  return 1;
}

void assurePathEndingSlash(tVolConfig* entry) {
  const size_t length = strlen(entry->volumePath);
  if (length > 0 && entry->volumePath[length - 1] == '/') return;
  // Two bytes are needed, one for the slash and one for the NUL; a path that leaves no room stays
  // as it is.
  if (length + 1 < sizeof entry->volumePath) {
    entry->volumePath[length] = '/';
    entry->volumePath[length + 1] = 0;
  }
}

bool fsiReadFile(const std::string& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes->clear();
  char buffer[8192];
  ssize_t got;
  try {
    while ((got = read(fd, buffer, sizeof buffer)) != 0) {
      // A read interrupted by a signal is repeated, not treated as the end of the file.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      bytes->append(buffer, size_t(got));
    }
  } catch (const std::bad_alloc&) {
    close(fd);
    return uerNoError(1000);
  }
  close(fd);
  // Only a final count of 0 means the end was reached; after a read error *bytes may hold the part
  // read so far.
  return got == 0;
}

bool fsiModificationTime(const std::string& path, u32* time) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  *time = u32(info.st_mtime);
  return true;
}

bool fsiIsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool fsiEncode(const CXString& text, tMultiByteEncoding encoding, std::string* bytes) {
  // Four bytes per unit hold every listed encoding.
  std::string buffer(size_t(text.length()) * 4 + 1, '\0');
  if (!text.getChars(buffer.data(), u32(buffer.size()), encoding)) return false;
  // Assigning from a C string drops the zero padding left in the oversized buffer.
  bytes->assign(buffer.c_str());
  return true;
}

void fsiCopyField(char* field, size_t width, const char* value) {
  assert(width >= 1);
  const size_t length = strnlen(value, width - 1);
  memcpy(field, value, length);
  field[length] = 0;
}

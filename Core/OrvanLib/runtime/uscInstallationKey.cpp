// The installation's key file (uscInstallationKey.h). A new key goes to a
// temporary file beside the key file first and is linked to the key file's
// name only when complete, so that no reader ever meets half a key, and a
// key that another process linked first wins.

#include "uscInstallationKey.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "CPrefs.h"
#include "CXString.h"
#include "configuration/regStore.h"
#include "ofiFiles.h"
#include "ofiInternal.h"
#include "uerErrors.h"

namespace {

constexpr int kErrNotAKey = 1003;
constexpr size_t kKeyTextSize = 2 * kuscInstallationKeySize + 1;  // the digits and the line feed
constexpr char kDigits[] = "0123456789abcdef";

int hexValue(char c) {
  const char* const at = c ? std::strchr(kDigits, c) : nullptr;
  return at ? int(at - kDigits) : -1;
}

bool parseKey(const char* text, size_t length, unsigned char* key) {
  if (length != kKeyTextSize || text[kKeyTextSize - 1] != '\n') return false;
  for (unsigned i = 0; i < kuscInstallationKeySize; ++i) {
    const int high = hexValue(text[2 * i]), low = hexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

bool notAKey(const std::string& path) {
  CXString parameter(path.c_str());
  uerNoErrorParam(kErrNotAKey, &parameter);
  return false;
}

// Reads the existing key file; false with *missing (and no error) when
// there is none.
bool readKeyFile(const std::string& path, unsigned char* key, bool* missing) {
  *missing = false;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      *missing = true;
      return false;
    }
    if (errno == ELOOP) return notAKey(path);
    return noFileErr(0, kofiErrPermission, path.c_str()) != 0;
  }
  struct stat info;
  char text[kKeyTextSize + 1];
  const bool own = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
  const ssize_t length = own ? read(fd, text, sizeof text) : -1;
  close(fd);
  const bool parsed = length > 0 && parseKey(text, size_t(length), key);
  explicit_bzero(text, sizeof text);
  return parsed || notAKey(path);
}

// Writes a new random key to a temporary file and links it to `path`
// unless a key file is there already.
bool makeKeyFile(const std::string& path) {
  unsigned char key[kuscInstallationKeySize];
  char text[kKeyTextSize];
  if (getrandom(key, sizeof key, 0) != ssize_t(sizeof key)) return noFileErr(0, kofiErrIO, path.c_str()) != 0;
  for (unsigned i = 0; i < kuscInstallationKeySize; ++i) {
    text[2 * i] = kDigits[key[i] >> 4];
    text[2 * i + 1] = kDigits[key[i] & 0xF];
  }
  text[kKeyTextSize - 1] = '\n';
  explicit_bzero(key, sizeof key);
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  bool written = fd >= 0 && write(fd, text, sizeof text) == ssize_t(sizeof text) && fsync(fd) == 0;
  explicit_bzero(text, sizeof text);
  if (fd >= 0) written = close(fd) == 0 && written;
  const bool linked = written && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  const int failure = errno;
  if (fd >= 0) unlink(temporary.c_str());
  errno = failure;
  return linked || noFileErr(0, kofiErrPermission, path.c_str()) != 0;
}

}  // namespace

std::string uscInstallationKeyPath() {
  const CXString setting = CPrefs().getPrefString(kprefInstallationKeyFileKey, "", 1);
  const char* const named = setting.getCharBuf();
  if (named && *named) return named;
  const std::string registry = regStorePath();
  return registry.substr(0, registry.rfind('/') + 1) + "installation.key";
}

bool uscReadInstallationKey(bool create, unsigned char key[kuscInstallationKeySize]) {
  const std::string path = uscInstallationKeyPath();
  bool missing = false;
  if (readKeyFile(path, key, &missing)) return true;
  if (!missing || !create) return false;
  return makeKeyFile(path) && readKeyFile(path, key, &missing);
}

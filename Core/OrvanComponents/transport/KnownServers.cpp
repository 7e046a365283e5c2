// The known-servers file (KnownServers.h). Lines are read whole; a line
// that is no "address fingerprint" pair is passed over, so that a damaged
// line pins nothing and hides no other.

#include "transport/KnownServers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "CXString.h"
#include "OrvanComponentsErrors.h"
#include "oslSystemLog.h"
#include "transport/TransportPreferences.h"
#include "uerErrors.h"

namespace {

constexpr int kPinEventText = 284;  // "%s"
// A file larger than this is no list of servers; it is not read.
constexpr off_t kLargestPinFile = 16 << 20;

std::string fileName() { return transportKnownServersFile().getUTF8String(); }

// The fingerprint of `address` in the text of the file; empty when none.
std::string fingerprintIn(const std::string& text, const std::string& address) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string named, fingerprint, rest;
    if (!(fields >> named >> fingerprint) || (fields >> rest)) continue;
    if (named == address) return fingerprint;
  }
  return std::string();
}

// The whole text of the open file.
bool readPins(int file, std::string* text) {
  const off_t size = lseek(file, 0, SEEK_END);
  if (size < 0 || size > kLargestPinFile || lseek(file, 0, SEEK_SET) != 0) return false;
  text->assign(size_t(size), '\0');
  for (size_t done = 0; done < text->size();) {
    const ssize_t count = read(file, text->data() + done, text->size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += size_t(count);
  }
  return true;
}

bool appendPin(int file, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t count = write(file, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += size_t(count);
  }
  return true;
}

void warnUnpinned(const std::string& address, const std::string& file) {
  CXString line(("The certificate of the server " + address + " cannot be kept in " + file + " (" +
                 std::strerror(errno) + "): it is not checked at the next connection")
                    .c_str());
  oslReportEvent(koslWarning, kPinEventText, &line, nullptr);
}

int changed(const std::string& address, const std::string& file) {
  CXString what((address + " (" + file + ")").c_str());
  return uerNoErrorParam(kcomsErrServerCertificateChanged, &what);
}

}  // namespace

std::string knownServerFingerprint(const std::string& address) {
  const int file = open(fileName().c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::string();
  std::string text;
  flock(file, LOCK_SH);
  const bool read = readPins(file, &text);
  close(file);
  return read ? fingerprintIn(text, address) : std::string();
}

int checkKnownServer(const std::string& address, const std::string& fingerprint) {
  const std::string path = fileName();
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) {
    // Nothing can be pinned, but a file that exists read-only still
    // holds its pins.
    const std::string known = knownServerFingerprint(address);
    if (!known.empty() && known != fingerprint) return changed(address, path);
    if (known.empty()) warnUnpinned(address, path);
    return 1;
  }
  std::string text;
  int result = 1;
  if (flock(file, LOCK_EX) != 0 || !readPins(file, &text)) {
    warnUnpinned(address, path);
  } else {
    const std::string known = fingerprintIn(text, address);
    if (!known.empty() && known != fingerprint) {
      result = changed(address, path);
    } else if (known.empty()) {
      const std::string line = (text.empty() || text.back() == '\n' ? "" : "\n") + address + " " + fingerprint + "\n";
      if (lseek(file, 0, SEEK_END) < 0 || !appendPin(file, line) || fsync(file) != 0) warnUnpinned(address, path);
    }
  }
  close(file);
  return result;
}

// Reading /proc/self/mountinfo. Each line holds: mount ID, parent ID,
// major:minor, root, mount point, mount options, optional fields, "-",
// file-system type, source, super options. Blanks, tabs, line feeds and
// backslashes inside fields are written as octal escapes ("\040").

#include "osMountTable.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

constexpr const char* kProcessMountTable = "/proc/self/mountinfo";

std::string decodeOctalEscapes(const std::string& field) {
  std::string decoded;
  for (size_t i = 0; i < field.size(); ++i) {
    const bool escape = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7';
    if (escape) {
      decoded += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      decoded += field[i];
    }
  }
  return decoded;
}

bool parseLine(const std::string& line, tMountEntry* entry) {
  std::istringstream fields(line);
  std::string id, parent, device, root, mountPoint, options, field;
  if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) return false;
  while (fields >> field && field != "-") {
  }
  if (field != "-" || !(fields >> entry->fileSystemType >> entry->source)) return false;
  entry->mountPoint = decodeOctalEscapes(mountPoint);
  entry->fileSystemType = decodeOctalEscapes(entry->fileSystemType);
  entry->source = decodeOctalEscapes(entry->source);
  return !entry->mountPoint.empty() && entry->mountPoint[0] == '/';
}

bool holds(const std::string& mountPoint, const std::string& path) {
  if (mountPoint == "/") return true;
  return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The whole text of the open table `fd` from its start.
bool readWhole(int fd, std::string* text) {
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  text->clear();
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    text->append(buffer, size_t(got));
  }
}

// The process's mount table, read again only when the kernel reports that
// a mount or an unmount changed it: the volume of a path is looked up in
// it several times for every file a cataloging run reads, and each read
// has the kernel write out and this process parse every mount. The table
// stays open for the reports, which a poll of it gives as a priority
// event once for each change since the last poll; the poll goes before
// the read, so that a change during the read is reported to the next one.
class CProcessMountTable {
 public:
  bool read(std::vector<tMountEntry>* entries) {
    const std::lock_guard<std::mutex> guard(m_lock);
    // A forked child holds the parent's open table: its reads would move
    // the parent's offset, its polls take the parent's change reports, and
    // the table is the parent's (of the parent's mount name space). The
    // child opens its own.
    if (m_fd >= 0 && m_owner != getpid()) {
      close(m_fd);
      m_fd = -1;
    }
    if (m_fd < 0) {
      m_fd = open(kProcessMountTable, O_RDONLY | O_CLOEXEC);
      if (m_fd < 0) return false;
      m_owner = getpid();
      m_known = false;
    }
    pollfd changed = {m_fd, POLLPRI, 0};
    if (poll(&changed, 1, 0) != 0) m_known = false;
    if (!m_known) {
      std::string text;
      if (!readWhole(m_fd, &text)) return false;
      m_entries = osParseMountInfo(text);
      m_known = true;
    }
    *entries = m_entries;
    return true;
  }

 private:
  std::mutex m_lock;
  int m_fd = -1;
  pid_t m_owner = 0;  // the process that opened m_fd
  bool m_known = false;
  std::vector<tMountEntry> m_entries;
};

CProcessMountTable& processMountTable() {
  // Never destroyed: threads may still ask while the process ends.
  static CProcessMountTable* const table = new CProcessMountTable;
  return *table;
}

}  // namespace

std::vector<tMountEntry> osParseMountInfo(const std::string& text) {
  std::vector<tMountEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    tMountEntry entry;
    if (parseLine(line, &entry)) entries.push_back(entry);
  }
  return entries;
}

bool osReadMountTable(std::vector<tMountEntry>* entries) { return processMountTable().read(entries); }

bool osReadMountTableFile(const std::string& path, std::vector<tMountEntry>* entries) {
  // Another file (a table written for a test) reports no changes: it is
  // read every time.
  if (path == kProcessMountTable) return osReadMountTable(entries);
  std::ifstream table(path);
  if (!table) return false;
  std::ostringstream text;
  text << table.rdbuf();
  *entries = osParseMountInfo(text.str());
  return true;
}

std::string osMountPointIn(const std::vector<tMountEntry>& entries, const std::string& path) {
  std::string best = "/";
  for (const tMountEntry& entry : entries) {
    if (entry.mountPoint.size() > best.size() && holds(entry.mountPoint, path)) best = entry.mountPoint;
  }
  return best;
}

bool osMountPointOf(const std::string& path, std::string* mountPoint) {
  std::vector<tMountEntry> entries;
  if (!osReadMountTable(&entries)) return false;
  *mountPoint = osMountPointIn(entries, path);
  return true;
}

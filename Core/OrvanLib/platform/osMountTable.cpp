// Reading /proc/self/mountinfo. Each line holds: mount ID, parent ID,
// major:minor, root, mount point, mount options, optional fields, "-",
// file-system type, source, super options. Blanks, tabs, line feeds and
// backslashes inside fields are written as octal escapes ("\040").

#include "osMountTable.h"

#include <fstream>
#include <sstream>

namespace {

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

bool osReadMountTable(std::vector<tMountEntry>* entries) {
  std::ifstream table("/proc/self/mountinfo");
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

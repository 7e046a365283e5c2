// The mounted volumes of the system, read from the process's mount table
// (/proc/self/mountinfo). Linux's statfs names no mount point, so the mount
// point of a path's volume is found here: the longest mount point that is a
// whole-element prefix of the path.

#ifndef OS_MOUNT_TABLE_H
#define OS_MOUNT_TABLE_H

#include <string>
#include <vector>

struct tMountEntry {
  std::string mountPoint;  // octal escapes of the table decoded
  std::string fileSystemType;
  std::string source;
};

// Parses the text of a mountinfo table; lines that do not have its form are
// skipped. Returns the entries in table order.
std::vector<tMountEntry> osParseMountInfo(const std::string& text);

// Reads the process's mount table; false when it cannot be read. The table
// is parsed again only after a mount or an unmount changed it.
bool osReadMountTable(std::vector<tMountEntry>* entries);
// Reads a mount table in mountinfo form from `path`; false when it cannot be
// read. The process's table is read as osReadMountTable reads it.
bool osReadMountTableFile(const std::string& path, std::vector<tMountEntry>* entries);

// The mount point in `entries` that holds the absolute path `path`: the
// longest mount point equal to the path or followed in it by "/". "/" when
// none matches.
std::string osMountPointIn(const std::vector<tMountEntry>& entries, const std::string& path);

// osMountPointIn over the process's mount table; false when it cannot be
// read.
bool osMountPointOf(const std::string& path, std::string* mountPoint);

#endif  // OS_MOUNT_TABLE_H

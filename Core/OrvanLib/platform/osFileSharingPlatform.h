// What the file-sharing information (CFileSharingInfo.h) asks of the machine:
// the fixed places of the file-server configurations, the mount table, the
// folder for temporary files, the host name and the machine's IPv4
// addresses.
//
// They are gathered in one process-wide record so that tests can point every
// fixed place into a folder of their own and inject the host name and the
// addresses. The record is not guarded: change it only while no
// CFileSharingInfo works.

#ifndef OS_FILE_SHARING_PLATFORM_H
#define OS_FILE_SHARING_PLATFORM_H

#include <functional>
#include <string>
#include <vector>

struct tFileSharingPlatform {
  // Its first word names the HELIOS installation folder.
  std::string heliosInstallPathFile = "/etc/HELIOSInstallPath";
  // Searched after the installation folder, in this order.
  std::vector<std::string> heliosFolders = {"/usr/local/helios", "/usr/local/es", "/usr/local/pcshare"};
  // "FileSharing.info"; empty: the one in the application's etc folder.
  std::string fileSharingInfoPath;
  std::string sambaConfigPath = "/etc/samba/smb.conf";
  std::string mountTablePath = "/proc/self/mountinfo";
  // Where the output of the HELIOS preference tool is collected.
  std::string tempFolder = "/tmp";
  // The host name as the system reports it; empty when it has none.
  std::function<std::string()> hostName;
  // The IPv4 addresses of the network interfaces in dotted decimal, in the
  // order the system lists the interfaces, without 127.0.0.1.
  std::function<std::vector<std::string>()> localAddresses;
};

// The record in force; starts with the system's places and functions.
tFileSharingPlatform& osFileSharingPlatform();

// The system's answers that the record starts with.
std::string osSystemHostName();
std::vector<std::string> osSystemLocalAddresses();

#endif  // OS_FILE_SHARING_PLATFORM_H

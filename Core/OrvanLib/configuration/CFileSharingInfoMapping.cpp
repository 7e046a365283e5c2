// The path mapping of CFileSharingInfo (CFileSharingInfo.h): client paths in
// the Macintosh and UNC forms to local POSIX paths and back.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CCthLockGuard.h"
#include "CFileSharingInfo.h"
#include "fsiConfigText.h"
#include "fsiMachine.h"
#include "fsiMountedVolumes.h"
#include "fsiNames.h"
#include "ofiFiles.h"
#include "uerErrors.h"

namespace {

CXString textOf(const char* bytes, tMultiByteEncoding encoding) {
  CXString text;
  CFileSharingInfo::mapToXString(bytes, encoding, &text);
  return text;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The client's name, in the entry's encoding, equals the stored name,
// ignoring the case of ASCII letters only (the bytes of other letters depend
// on the encoding).
bool sameStoredName(const CXString& client, const char* stored, tMultiByteEncoding encoding) {
  std::string bytes;
  if (!fsiEncode(client, encoding, &bytes) || bytes.size() != strlen(stored)) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (asciiLower(bytes[i]) != asciiLower(stored[i])) return false;
  }
  return true;
}

int refusePath(const CXString& path) {
  CXString param(path);
  return uerNoErrorParam(kofiErrBadArgument, &param);
}

int handOut(const std::string& bytes, const CXString& text, char* unixPath, CXString* unixText) {
  if (bytes.size() >= size_t(kofiPathBufferSize)) return refusePath(text);
  memcpy(unixPath, bytes.c_str(), bytes.size() + 1);
  if (unixText) *unixText = text;
  return 1;
}

// The entry's folder followed by `relative` in the entry's encoding.
int handOutInEntry(const tVolConfig& entry, const CXString& relative, char* unixPath, CXString* unixText) {
  std::string bytes;
  if (!fsiEncode(relative, entry.encoding, &bytes)) return 0;
  return handOut(entry.volumePath + bytes, textOf(entry.volumePath, entry.encoding) + relative, unixPath, unixText);
}

// `folder` and `relative` joined by exactly one "/"; the folder alone for an
// empty relative path.
std::string joinPath(std::string folder, const std::string& relative) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  const size_t start = relative.find_first_not_of('/');
  if (start == std::string::npos) return folder.empty() ? "/" : folder;
  return folder + "/" + relative.substr(start);
}

// A Macintosh path on a mounted volume of that name and server.
int mapOnMountedVolume(const CXString& server, const CXString& volume, const CXString& path, char* unixPath,
                       CXString* unixText) {
  tMountEntry mounted;
  if (!findVolumeByName(server, volume, &mounted)) return 0;
  CXString relative(path);
  relative.replaceAllSubstrings(":", "/");
  if (!fsiStaysInside(relative)) return refusePath(path);
  const CXString joined(joinPath(mounted.mountPoint, relative.getUTF8String()).c_str());
  if (exists(joined.getUTF8String())) return handOut(joined.getUTF8String(), joined, unixPath, unixText);
  CXString decomposed;
  if (joined.getDecomposed(&decomposed) && exists(decomposed.getUTF8String())) {
    return handOut(decomposed.getUTF8String(), joined, unixPath, unixText);
  }
  return 0;
}

struct tUncPath {
  CXString server, share, path;
};

// \\server\share\path, with every backslash after the first two read as
// "/"; the path may be empty, the separator after the share may not.
bool parseUNC(const CXString& unc, tUncPath* parts) {
  if (unc.charAt(0) != '\\' || unc.charAt(1) != '\\') return false;
  CXString rest = unc.substring(2, unc.length());
  rest.replaceAllSubstrings("\\", "/");
  const int32 afterServer = rest.indexOf('/');
  const int32 afterShare = afterServer < 0 ? -1 : rest.indexOf(CXString("/"), u32(afterServer) + 1);
  if (afterShare < 0) return false;
  parts->server = rest.substring(0, u32(afterServer));
  parts->share = rest.substring(u32(afterServer) + 1, u32(afterShare - afterServer - 1));
  parts->path = rest.substring(u32(afterShare) + 1, rest.length());
  return true;
}

// A UNC path on a mounted network volume of its server: the mount point
// stands for the share path of the mount's description.
int mapOnMountedShare(const tUncPath& unc, char* unixPath, CXString* unixText) {
  const CXString sharePath = unc.share + "/" + unc.path;
  for (const tMountEntry& mounted : fsiMountedVolumes()) {
    std::vector<unsigned char> block;
    CXString server, mountedShare;
    if (!getVolumeMountInfo(mounted, &block) ||
        !CFileSharingInfo::getInfoFromVolumeMountInfo(block.data(), u32(block.size()), false, false, &server,
                                                      &mountedShare) ||
        !server.equals(unc.server, kStringCompareIgnoreCase)) {
      continue;
    }
    while (mountedShare.endsWith("/", kStringCompareExact))
      mountedShare = mountedShare.substring(0, mountedShare.length() - 1);
    const u32 length = mountedShare.length();
    const bool holds = length == 0 || (sharePath.substring(0, length).equals(mountedShare, kStringCompareIgnoreCase) &&
                                       (sharePath.length() == length || sharePath.charAt(length) == '/'));
    if (!holds) continue;
    const CXString joined(
        joinPath(mounted.mountPoint, sharePath.substring(length, sharePath.length()).getUTF8String()).c_str());
    return exists(joined.getUTF8String()) ? handOut(joined.getUTF8String(), joined, unixPath, unixText) : 0;
  }
  return 0;
}

// The mounted volume that holds a POSIX path, as a client sees it.
struct tHoldingVolume {
  CXString name;               // the last component of the mount point
  CXString server;             // of the mount description; this machine's name for a local volume
  CXString sharePath;          // of the mount description
  const char* rest = nullptr;  // the path after the mount point
};

// False when no named volume holds the path (the root file system has no
// name).
bool findHoldingVolume(const char* unixPath, tHoldingVolume* volume) {
  tMountEntry mounted;
  if (!fsiVolumeHolding(unixPath, &mounted) || fsiVolumeName(mounted).empty() ||
      !fsiPathInFolder(unixPath, mounted.mountPoint.c_str(), &volume->rest)) {
    return false;
  }
  volume->name = fsiVolumeName(mounted).c_str();
  std::vector<unsigned char> block;
  if (getVolumeMountInfo(mounted, &block)) {
    CFileSharingInfo::getInfoFromVolumeMountInfo(block.data(), u32(block.size()), false, false, &volume->server,
                                                 &volume->sharePath);
  } else {
    getComputerName(0, &volume->server);
  }
  return true;
}

// The first entry that `matches`; null when none does.
template <class Matches>
const tVolConfig* firstEntry(const CListOf<tVolConfig>& volumes, Matches matches) {
  const tVolConfig* begin = volumes.elements;
  const tVolConfig* end = begin + volumes.count;
  const tVolConfig* found = std::find_if(begin, end, matches);
  return found == end ? nullptr : found;
}

CXString backslashed(CXString path) {
  path.replaceAllSubstrings("/", "\\");
  return path;
}

// \\server\share\path with every "/" of the path as a backslash.
CXString uncOf(const CXString& server, const CXString& share, const CXString& path) {
  return CXString("\\\\") + server + "\\" + share + "\\" + backslashed(path);
}

}  // namespace

int CFileSharingInfo::mapToUnixPath(const CXString& server, const CXString& volume, const CXString& path,
                                    char* unixPath, CXString* unixText) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  readConfigFile_locked();
  const tVolConfig* entry = firstEntry(m_volumes, [&](const tVolConfig& candidate) {
    return candidate.isMacintosh &&
           (server.isEmpty() || sameStoredName(server, candidate.serverName, candidate.encoding)) &&
           sameStoredName(volume, candidate.volumeName, candidate.encoding);
  });
  if (!entry) return mapOnMountedVolume(server, volume, path, unixPath, unixText);
  const CXString stored = fsiClientToStored(path, entry->escaping, fsiIsAFPVolumeMounted(volume));
  if (!fsiStaysInside(stored)) return refusePath(path);
  return handOutInEntry(*entry, stored, unixPath, unixText);
}

int CFileSharingInfo::mapToUnixPath(const CXString& unc, char* unixPath, CXString* unixText) {
  tUncPath parts;
  if (!parseUNC(unc, &parts)) return 0;
  if (!fsiStaysInside(parts.share + "/" + parts.path)) return refusePath(unc);
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  readConfigFile_locked();
  const tVolConfig* entry = firstEntry(m_volumes, [&](const tVolConfig& candidate) {
    return !candidate.isMacintosh && sameStoredName(parts.server, candidate.serverName, candidate.encoding) &&
           sameStoredName(parts.share, candidate.volumeName, candidate.encoding);
  });
  if (entry) return handOutInEntry(*entry, parts.path, unixPath, unixText);
  std::string folder;
  CXString host;
  if (m_smbShares.get(parts.share.getUTF8String(), &folder) && getComputerName(1, &host) &&
      host.equals(parts.server, kStringCompareIgnoreCase)) {
    const std::string path = parts.path.getUTF8String();
    const bool separate = !path.starts_with('/') && !folder.empty() && !folder.ends_with('/');
    const std::string joined = folder + (separate ? "/" : "") + path;
    return handOut(joined, CXString(joined.c_str()), unixPath, unixText);
  }
  guard.unlock();
  return mapOnMountedShare(parts, unixPath, unixText);
}

int CFileSharingInfo::mapFromUnixPath(const char* unixPath, CXString* zone, CXString* server, CXString* volume,
                                      CXString* path) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  readConfigFile_locked();
  const char* rest = nullptr;
  const tVolConfig* entry = firstEntry(m_volumes, [&](const tVolConfig& candidate) {
    return candidate.isMacintosh && fsiPathInFolder(unixPath, candidate.volumePath, &rest);
  });
  if (entry) {
    mapToXString(entry->zoneName, entry->encoding, zone);
    mapToXString(entry->serverName, entry->encoding, server);
    mapToXString(entry->volumeName, entry->encoding, volume);
    *path = fsiStoredToClient(textOf(rest, entry->encoding), entry->escaping);
    return 1;
  }
  // The mount table is read without the lock: every thread naming a file
  // asks this, and the table is no member.
  guard.unlock();
  tHoldingVolume holding;
  if (!findHoldingVolume(unixPath, &holding)) return 0;
  zone->setChars(nullptr);
  *server = holding.server;
  *volume = holding.name;
  path->setChars(holding.rest);
  path->replaceAllSubstrings("/", ":");
  return 1;
}

int CFileSharingInfo::mapFromUnixPath(const char* unixPath, CXString* unc) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  readConfigFile_locked();
  const char* rest = nullptr;
  const tVolConfig* entry = firstEntry(m_volumes, [&](const tVolConfig& candidate) {
    return !candidate.isMacintosh && fsiPathInFolder(unixPath, candidate.volumePath, &rest);
  });
  if (entry) {
    *unc = uncOf(textOf(entry->serverName, entry->encoding), textOf(entry->volumeName, entry->encoding),
                 textOf(rest, entry->encoding));
    return 1;
  }
  CStdMap<std::string, std::string>::CIterator shares;
  m_smbShares.iterator(&shares);
  std::string share, folder;
  while (shares.next(&share, &folder)) {
    if (!fsiPathInFolder(unixPath, folder.c_str(), &rest)) continue;
    CXString host;
    if (!getComputerName(1, &host)) break;
    *unc = uncOf(host, CXString(share.c_str()), CXString(rest));
    return 1;
  }
  guard.unlock();
  tHoldingVolume holding;
  if (!findHoldingVolume(unixPath, &holding) || holding.server.isEmpty()) return 0;
  // A network volume stands for its share path, whatever its mount point is
  // called.
  *unc = uncOf(holding.server, holding.sharePath.isEmpty() ? holding.name : backslashed(holding.sharePath),
               CXString(holding.rest));
  return 1;
}

int CFileSharingInfo::getUnicodeName(const char* unixPath, CXString* name) {
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  readConfigFile_locked();
  const char* slash = strrchr(unixPath, '/');
  const char* component = slash ? slash + 1 : unixPath;
  const char* rest = nullptr;
  const tVolConfig* entry = firstEntry(m_volumes, [&](const tVolConfig& candidate) {
    return candidate.isMacintosh && fsiPathInFolder(unixPath, candidate.volumePath, &rest);
  });
  if (!entry) {
    name->setChars(component);
    return 0;
  }
  *name = fsiStoredToClient(textOf(component, entry->encoding), entry->escaping);
  return 1;
}

// Mounted volumes and their mount descriptions (fsiMountedVolumes.h), and the
// decoder of the descriptions (CFileSharingInfo::getInfoFromVolumeMountInfo).

#include "fsiMountedVolumes.h"

#include <byteswap.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CFileSharingInfo.h"
#include "CXString.h"
#include "fsiMachine.h"
#include "platform/osFileSharingPlatform.h"

namespace {

// Reads numbers and strings of a description without leaving its bytes.
class CDescriptionReader {
 public:
  CDescriptionReader(const unsigned char* block, u32 size, bool swapped)
      : m_block(block), m_size(size), m_swapped(swapped) {
    u16 length = 0;
    if (u16At(0, &length)) m_size = std::min<u32>(m_size, length);
  }

  bool byteAt(u32 offset, u8* value) const {
    if (offset >= m_size) return false;
    *value = m_block[offset];
    return true;
  }
  bool u16At(u32 offset, u16* value) const {
    if (u64(offset) + 2 > m_size) return false;
    memcpy(value, m_block + offset, 2);
    if (m_swapped) *value = bswap_16(*value);
    return true;
  }
  bool u32At(u32 offset, u32* value) const {
    if (u64(offset) + 4 > m_size) return false;
    memcpy(value, m_block + offset, 4);
    if (m_swapped) *value = bswap_32(*value);
    return true;
  }
  // The NUL-terminated bytes at `offset`; false when no NUL ends them in
  // the block.
  bool stringAt(u32 offset, std::string* text) const {
    if (offset >= m_size) return false;
    const void* end = memchr(m_block + offset, 0, m_size - offset);
    if (!end) return false;
    text->assign(reinterpret_cast<const char*>(m_block + offset), static_cast<const char*>(end));
    return true;
  }
  // `count` bytes at `offset`.
  bool bytesAt(u32 offset, u32 count, std::string* bytes) const {
    if (u64(offset) + count > m_size) return false;
    bytes->assign(reinterpret_cast<const char*>(m_block + offset), count);
    return true;
  }

 private:
  const unsigned char* m_block;
  u32 m_size;
  bool m_swapped;
};

std::string dotted(const std::string& address) {
  char text[16];
  snprintf(text, sizeof text, "%d.%d.%d.%d", u8(address[0]), u8(address[1]), u8(address[2]), u8(address[3]));
  return text;
}

// The server of an AFP description: the counted name, or an IPv4 address of
// the alternate address list.
bool afpServer(const CDescriptionReader& reader, bool address, std::string* server) {
  if (!address) {
    u16 offset = 0;
    u8 length = 0;
    if (!reader.u16At(14, &offset) || !reader.byteAt(offset, &length) || !reader.bytesAt(offset + 1u, length, server)) {
      return false;
    }
    // A counted string stored inside a counted string.
    if (length > 0 && u8((*server)[0]) + 1 == length) server->erase(0, 1);
    return true;
  }
  u16 flags = 0, extendedFlags = 0, listOffset = 0;
  u8 version = 1, count = 0;
  if (!reader.u16At(6, &flags) || !(flags & 0x80) || !reader.u16At(24, &extendedFlags) || !(extendedFlags & 1) ||
      !reader.u16At(28, &listOffset) || int16_t(listOffset) <= 0 || !reader.byteAt(listOffset, &version) ||
      version != 0 || !reader.byteAt(listOffset + 1u, &count)) {
    return false;
  }
  u32 entry = listOffset + 2u;
  for (u8 i = 0; i < count; ++i) {
    u8 length = 0, type = 0;
    if (!reader.byteAt(entry, &length) || !reader.byteAt(entry + 1, &type) || length < 2) return false;
    std::string bytes;
    if (((type == 1 && length >= 6) || (type == 2 && length >= 8)) && reader.bytesAt(entry + 2, 4, &bytes)) {
      *server = dotted(bytes);
      return true;
    }
    entry += length;
  }
  return false;
}

// Server and share path of an SMB or NFS URL: the server follows the user
// ("user@") or the scheme and ends at the next "/".
bool urlServer(const std::string& url, std::string* server, std::string* path) {
  size_t start = std::string::npos;
  for (const char* scheme : {"cifs://", "smb://", "nfs://"}) {
    if (url.compare(0, strlen(scheme), scheme) == 0) start = strlen(scheme);
  }
  if (start == std::string::npos) {
    if (url.find('@') == std::string::npos) return false;
    start = 0;
  }
  const size_t slash = url.find('/', start);
  const size_t end = slash == std::string::npos ? url.size() : slash;
  const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at != std::string::npos && at >= start && at < end) start = at + 1;
  *server = url.substr(start, end - start);
  *path = slash == std::string::npos ? std::string() : url.substr(slash + 1);
  return true;
}

// Removes a port (":" and digits) from the end of a server name.
void stripPort(std::string* server) {
  const size_t colon = server->rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == server->size()) return;
  if (server->find_first_not_of("0123456789", colon + 1) == std::string::npos) server->erase(colon);
}

// The URL of a network mount's source, "" for other mounts.
std::string mountURL(const tMountEntry& volume) {
  const std::string& type = volume.fileSystemType;
  const std::string& source = volume.source;
  if ((type == "cifs" || type == "smb3") && source.compare(0, 2, "//") == 0 && source.size() > 2) {
    return "cifs://" + source.substr(2);
  }
  const size_t colon = source.find(":/");
  if ((type == "nfs" || type == "nfs4") && colon != std::string::npos && colon > 0) {
    return "nfs://" + source.substr(0, colon) + "/" + source.substr(colon + 2);
  }
  return std::string();
}

bool sameText(const CXString& a, const CXString& b) { return a.equals(b, kStringCompareIgnoreCase); }

// The server a description names: name form, failing that address form.
bool serverOfDescription(const std::vector<unsigned char>& block, CXString* server) {
  for (bool address : {false, true}) {
    if (CFileSharingInfo::getInfoFromVolumeMountInfo(block.data(), u32(block.size()), false, address, server,
                                                     nullptr)) {
      return true;
    }
  }
  return false;
}

}  // namespace

int CFileSharingInfo::getInfoFromVolumeMountInfo(const unsigned char* block, u32 size, bool swapped, bool address,
                                                 CXString* server, CXString* path) {
  const CDescriptionReader reader(block, size, swapped);
  u32 media = 0;
  u16 version = 0;
  std::string name, sharePath;
  if (!reader.u32At(2, &media)) return 0;
  bool found = false;
  if (media == kfsiMediaNamed) {
    found = reader.u16At(8, &version) && version == 3 && reader.stringAt(12, &name);
  } else if (media == kfsiMediaAFP) {
    found = afpServer(reader, address, &name);
  } else if (media == kfsiMediaSMB || media == kfsiMediaNFS) {
    std::string url;
    found = reader.stringAt(12, &url) && urlServer(url, &name, &sharePath);
  }
  stripPort(&name);
  if (!found || name.empty()) return 0;
  if (server) server->setChars(name.c_str());
  if (path) path->setChars(sharePath.c_str());
  return 1;
}

std::vector<tMountEntry> fsiMountedVolumes() {
  std::vector<tMountEntry> volumes;
  osReadMountTableFile(osFileSharingPlatform().mountTablePath, &volumes);
  return volumes;
}

std::string fsiVolumeName(const tMountEntry& volume) {
  return volume.mountPoint.substr(volume.mountPoint.rfind('/') + 1);
}

int getVolumeMountInfo(const tMountEntry& volume, std::vector<unsigned char>* block) {
  const std::string url = mountURL(volume);
  const size_t size = 12 + url.size() + 1;
  if (url.empty() || size > 0xFFFF) return 0;
  block->assign(size, 0);
  const u16 length = u16(size);
  const u32 media = url.compare(0, 4, "nfs:") == 0 ? kfsiMediaNFS : kfsiMediaSMB;
  memcpy(block->data(), &length, 2);
  memcpy(block->data() + 2, &media, 4);
  memcpy(block->data() + 12, url.c_str(), url.size());
  return 1;
}

int findVolumeByName(const CXString& server, const CXString& volume, tMountEntry* found) {
  for (const tMountEntry& mounted : fsiMountedVolumes()) {
    if (!sameText(CXString(fsiVolumeName(mounted).c_str()), volume)) continue;
    std::vector<unsigned char> block;
    CXString mountServer;
    const bool serverMatches =
        server.isEmpty() ||
        (getVolumeMountInfo(mounted, &block) ? serverOfDescription(block, &mountServer) && sameText(mountServer, server)
                                             : getComputerName(0, &mountServer) && mountServer == server);
    if (serverMatches) {
      *found = mounted;
      return 1;
    }
  }
  return 0;
}

bool fsiIsAFPVolumeMounted(const CXString& volume) {
  for (const tMountEntry& mounted : fsiMountedVolumes()) {
    std::vector<unsigned char> block;
    u32 media = 0;
    if (sameText(CXString(fsiVolumeName(mounted).c_str()), volume) && getVolumeMountInfo(mounted, &block) &&
        CDescriptionReader(block.data(), u32(block.size()), false).u32At(2, &media) && media == kfsiMediaAFP) {
      return true;
    }
  }
  return false;
}

int fsiVolumeHolding(const char* path, tMountEntry* found) {
  std::vector<tMountEntry> volumes;
  if (!osReadMountTableFile(osFileSharingPlatform().mountTablePath, &volumes)) return 0;
  const std::string mountPoint = osMountPointIn(volumes, path);
  for (auto volume = volumes.rbegin(); volume != volumes.rend(); ++volume) {
    if (volume->mountPoint == mountPoint) {
      *found = *volume;
      return 1;
    }
  }
  return 0;
}

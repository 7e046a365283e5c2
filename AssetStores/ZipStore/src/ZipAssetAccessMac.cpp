// The Macintosh data of a ZIP entry (ZipAssetAccess.h): type, creator and
// Finder flags from the blocks that Macintosh archivers put into the extra
// field, else from the AppleDouble companion entry that Mac OS X archivers
// store beside the entry, which also holds the resource fork.

#include <cstring>

#include "CByteReader.h"
#include "ZipAssetAccess.h"
#include "ZipStoreErrors.h"
#include "ommMemory.h"
#include "uStringUtils.h"

namespace {

constexpr u16 kMacintoshTag = 0x07C8;
constexpr u16 kZipItPackedTag = 0x2605;
constexpr u16 kZipItTag = 0x2705;
constexpr u16 kSmartZipTag = 0x334D;
constexpr u16 kDZipTag = 0x4D63;

// Four bytes at `offset` of the block as a type or creator.
void takeCode(CByteReader& block, u64 offset, char* code) {
  block.seek(offset);
  block.copyBytes(code, 4);
  code[4] = 0;
}

u16 flagsAt(CByteReader& block, u64 offset) {
  block.seek(offset);
  return block.readBE16();
}

int readMacBlock(u16 tag, u16 size, const u8* data, void* context, int* more) {
  CMacFileInfo* const info = static_cast<CMacFileInfo*>(context);
  CByteReader block(data, size);
  *more = 1;
  switch (tag) {
    case kMacintoshTag:
      if (size < 5 || !block.startsWith("JLEE", 4)) break;
      if (size > 7) takeCode(block, 4, info->type);
      if (size > 11) takeCode(block, 8, info->creator);
      if (size > 13) info->finderFlags = flagsAt(block, 12);
      break;
    case kZipItPackedTag: {
      if (size < 5 || !block.startsWith("ZPIT", 4)) break;
      // A Pascal file name of n bytes comes before type and creator.
      const u64 nameLength = data[4];
      if (size < nameLength + 13) break;
      takeCode(block, nameLength + 5, info->type);
      takeCode(block, nameLength + 9, info->creator);
      break;
    }
    case kZipItTag:
      if (size <= 11 || !block.startsWith("ZPIT", 4)) break;
      takeCode(block, 4, info->type);
      takeCode(block, 8, info->creator);
      if (size > 13) info->finderFlags = flagsAt(block, 12);
      break;
    case kSmartZipTag:
      if (size < 14) break;
      takeCode(block, 6, info->type);
      takeCode(block, 10, info->creator);
      break;
    case kDZipTag:
      if (size <= 11 || !block.startsWith("dZip", 4)) break;
      takeCode(block, 4, info->type);
      takeCode(block, 8, info->creator);
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace

void zipMacFileInfoFromExtraField(const u8* extra, u32 size, CMacFileInfo* info) {
  std::memset(info, 0, sizeof *info);
  parseExtraFieldData(extra, size, readMacBlock, info);
}

void CZipAssetAccess::readExtraFieldMacInfo(CMacFileInfo* info) {
  std::memset(info, 0, sizeof *info);
  u8* extra = nullptr;
  u32 size = 0;
  if (m_archive->getExtraFieldByName(archiveName(), &extra, &size) != kcomSuccess) return;
  zipMacFileInfoFromExtraField(extra, size, info);
  ommDisposePtr(extra);
}

bool CZipAssetAccess::openCompanion() {
  if (m_companion.isInitialized()) return true;
  if (!m_companionNotSearched) return false;
  m_companionNotSearched = 0;
  for (const CXString& name : companionNames(m_path)) {
    CInterfacePtr<IAssetAccess> companion;
    if (m_archive->getAccessByName(0, name, &companion) == kcomSuccess) return m_companion.init(companion) != 0;
  }
  return false;
}

tResultCode CZipAssetAccess::getMacFileInfo(u16** type, u16** creator) {
  *type = nullptr;
  *creator = nullptr;
  if (!requireArchive()) return kcomFailure;
  CMacFileInfo info;
  readExtraFieldMacInfo(&info);
  CXString typeText, creatorText;
  if (info.type[0] && info.creator[0]) {
    typeText = CXString(info.type);
    creatorText = CXString(info.creator);
  } else if (!openCompanion() || !m_companion.getMacFileInfo(&typeText, &creatorText)) {
    typeText = creatorText = CXString();
  }
  if (!typeText.getNewUString(type) || !creatorText.getNewUString(creator)) {
    uStringDispose(*type);
    uStringDispose(*creator);
    *type = *creator = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CZipAssetAccess::getFinderFlags(u16* flags) {
  if (!requireArchive()) return kcomFailure;
  CMacFileInfo info;
  readExtraFieldMacInfo(&info);
  if (info.finderFlags) {
    *flags = info.finderFlags;
    return kcomSuccess;
  }
  return openCompanion() && m_companion.getFinderFlags(flags) ? kcomSuccess : kcomFailure;
}

tResultCode CZipAssetAccess::getRsrcStream(int mode, IDataStream** out) {
  *out = nullptr;
  if (!requireArchive() || mode != 0) return kcomFailure;
  return openCompanion() && m_companion.getRsrcStream(out) ? kcomSuccess : kcomFailure;
}

// The OPI-server filter's formats and content tests (HeliosFormat.h).

#include "HeliosFormat.h"

#include <cstring>
#include <new>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "XPVReader.h"
#include "uStringUtils.h"

namespace {

constexpr u32 kNoString = 0xFFFFFFFF;
// The content tests look at no more than this.
constexpr u64 kTestBytes = 528;

std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : std::string();
  uStringDispose(units);
  return text;
}

bool startsWith(const std::vector<u8>& bytes, const void* prefix, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

// The image types' tests over the first bytes and the data's size.
bool hasContent(u32 imageType, const std::vector<u8>& b, u64 size) {
  static constexpr u8 kDosEps[4] = {0xC5, 0xD0, 0xD3, 0xC6};
  static constexpr u8 kJp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  switch (imageType) {
    case 0:
      return size > 4 && ((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M')) &&
             ((b[2] == 0 && b[3] == 0x2A) || (b[2] == 0x2A && b[3] == 0));
    case 1:
      return size >= 3 && b[0] == 0xFF && b[1] == 0xD8;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      return size > 12 && (startsWith(b, kDosEps, 4) || startsWith(b, "%!PS-Adobe", 10));
    case 10:
      return size > 82 && b[80] == 'C' && b[81] == 'T';
    case 11:
    case 12:
    case 13:
    case 14:
      return size > 4 && startsWith(b, "8BPS", 4);
    case 16:
    case 17:
    case 18:
      return size > 526 && ((b[522] == 0x11 && b[523] == 0x01) ||
                            (b[522] == 0x00 && b[523] == 0x11 && b[524] == 0x02 && b[525] == 0xFF));
    case 22:
      return size > 2 && b[0] == 'B' && b[1] == 'M';
    case 23:
      return size > 4 && startsWith(b, "\x89PNG", 4);
    case 24:
    case 25:
    case 26:
      return size > 5 && startsWith(b, "%PDF-", 5);
    case 29:
      return size >= 13 && ((b[0] == 0xFF && b[1] == 0x4F) || startsWith(b, kJp2Signature, 12));
    default:
      return false;
  }
}

}  // namespace

bool appendFormat(const char* extension, const char* macType, const char* creator, const char* mimeType, u32 imageType,
                  u32 nameString, const CXString& defaultName, int32 pageLayout, tHeliosFormatList* formats) {
  if (imageType == kheliosUnknownImageType || nameString == kNoString) return false;
  for (const auto& format : *formats) {
    if (format->imageType == imageType) return true;
  }
  auto format = std::unique_ptr<CHeliosFormat>(new (std::nothrow) CHeliosFormat);
  if (!format) return false;
  format->extension = extension;
  format->macType = macType;
  format->macCreator = creator;
  format->formatIdentifier = mimeType;
  format->imageType = imageType;
  format->pageLayout = pageLayout;
  format->displayName.loadRsrc(getModuleRsrcFile(), nameString, 0);
  if (format->displayName.isEmpty()) format->displayName = defaultName;
  formats->push_back(std::move(format));
  return true;
}

void appendServerFormats(const CHeliosInfo& server, tHeliosFormatList* formats) {
  for (unsigned index = 0; index < server.countMgrs(); ++index) {
    CMgr* manager = nullptr;
    server.getIndMgr(index, &manager);
    const tImageTypeEntry* row = nullptr;
    if (manager->mgrType == kheliosMgrImage && getImageTypeEntry(manager->fileType.getUTF8String().c_str(), &row)) {
      appendFormat(row->extension, row->macType, row->macCreator, row->mimeType, row->index, row->nameString,
                   manager->scope, 0, formats);
    } else if (manager->mgrType == kheliosMgrItoc && manager->fileType.getUTF8String() == "XPPV") {
      appendFormat("qxp", "XDOC", "XPR3", "application/qxp", 27, 1037, manager->scope, 1, formats);
      appendFormat("indd", "InDd", "InDn", "application/indd", 28, 212, manager->scope, 1, formats);
    }
  }
}

int formatPriority(u32 imageType) { return (imageType >= 2 && imageType <= 7) || (imageType >= 24 && imageType <= 26); }

bool isOfImageType(IAssetAccess* asset, u32 imageType) {
  if (!asset) return false;
  if (imageType == 15) {
    unsigned short* type = nullptr;
    unsigned short* creator = nullptr;
    const bool known = asset->getMacFileInfo(&type, &creator) == kcomSuccess;
    uStringDispose(creator);
    return known && takeText(type) == "8BIM";
  }
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess) {
    return false;
  }
  if (imageType == 27) return CXPVReader::isQXPDataStream(stream);
  if (imageType == 28) return CXPVReader::isInDesignDataStream(stream);
  std::vector<u8> bytes(size_t(std::min(size, kTestBytes)));
  if (stream->setPos(0) != kcomSuccess || (!bytes.empty() && stream->read(bytes.data(), bytes.size()) != kcomSuccess)) {
    return false;
  }
  return hasContent(imageType, bytes, size);
}

// The Office Open XML filter's pictures (OfficeOpenXMLFilterPictures.h).

#include "OfficeOpenXMLFilterPictures.h"

#include <vector>

#include "CByteReader.h"
#include "CCGContextPixmap.h"
#include "CInterfacePtr.h"
#include "CPNGPixmap.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "OfficeOpenXMLFilterIcons.h"
#include "OfficeOpenXMLFilterOverlay.h"
#include "OfficeOpenXMLFilterTables.h"
#include "OfficeOpenXMLPackage.h"
#include "comsComponentsFactory.h"

namespace {

// Turns thumbnail members and built-in icons into pixmaps. A package member is looked up and its
// bytes read whole; they go first to the JPEG route that draws the page number, and only when that
// gives nothing to the route chosen by first bytes. Icons take the numbered JPEG route alone. The
// functions outside the anonymous namespace set *out to null before anything else, so an early
// failure leaves no stale pointer.
const u8 kJPEGStart[] = {0xFF, 0xD8, 0xFF};
const u8 kPNGStart[] = {0x89, 'P', 'N', 'G'};

struct tIcon {
  const unsigned char* data;
  const unsigned* size;
};

// The icon of each format of the table, in format order.
const tIcon kIcons[kOOXMLFormatCount] = {
    {pcOOXMLIconWinWord, &pcOOXMLIconWinWordSize},         {pcOOXMLIconWinWord, &pcOOXMLIconWinWordSize},
    {pcOOXMLIconExcel, &pcOOXMLIconExcelSize},             {pcOOXMLIconExcel, &pcOOXMLIconExcelSize},
    {pcOOXMLIconPowerPoint, &pcOOXMLIconPowerPointSize},   {pcOOXMLIconPowerPoint, &pcOOXMLIconPowerPointSize},
    {pcOOXMLIconPowerPointShow, &pcOOXMLIconPowerPointShowSize}, {pcOOXMLIconXPS, &pcOOXMLIconXPSSize},
    {pcOOXMLIconExcel, &pcOOXMLIconExcelSize},             {pcOOXMLIconPowerPoint, &pcOOXMLIconPowerPointSize},
    {pcOOXMLIconXPSPage, &pcOOXMLIconXPSPageSize},
};

// The member's bytes, when it has a data stream of 1 to
// kOOXMLLargestThumbnail bytes that reads whole.
bool memberBytes(IAssetAccess* member, std::vector<u8>* bytes) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  // A nonzero answer from hasDataStream counts as no stream. The size is checked before the resize
  // below, so a huge member costs no memory, and the bound also keeps the later cast of the size
  // to u32 exact.
  if (member->hasDataStream() != 0 || member->getDataStream(0, &stream) != kcomSuccess || !stream ||
      stream->getSize(&size) != kcomSuccess || size == 0 || size > kOOXMLLargestThumbnail) {
    return false;
  }
  bytes->resize(size_t(size));
  return stream->setPos(0) == kcomSuccess && stream->read(bytes->data(), size) == kcomSuccess;
}

}  // namespace

int getPixmapFromStream(const void* jpeg, u32 size, u32 format, u32 pageNumber, IPixmap** out) {
  *out = nullptr;
  CCGContextPixmap* picture = nullptr;
  if (!pictureFromJPEG(jpeg, size, format, pageNumber, &picture)) return 0;
  // The query takes a reference of its own for *out. Releasing the first one afterwards leaves the
  // caller one reference, or frees the picture when the query failed.
  const tResultCode asked = picture->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  picture->ExternalRelease();
  return asked == kcomSuccess && *out ? 1 : 0;
}

int getPixmapFromAsset(const void* data, u32 size, IPixmap** out) {
  *out = nullptr;
  if (!data) return 0;
  const CByteReader start(data, u64(size));
  if (start.startsWith(kJPEGStart, sizeof kJPEGStart)) {
    // No page number reaches this route, so a JPEG that only this decoder accepts comes out
    // without one.
    return createMemoryPixmapInstanceFromJPEG(const_cast<void*>(data), size, 0, 0, out) == kcomSuccess && *out;
  }
  if (start.startsWith(kPNGStart, sizeof kPNGStart)) return CPNGPixmap::createPixmap(data, size, out);
  return 0;
}

int thumbnailFromPackage(IAssetAccess* package, const CXString& path, u32 format, u32 pageNumber, IPixmap** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> member;
  std::vector<u8> bytes;
  if (!package || path.isEmpty() || !findPackageMember(package, path, &member) || !member ||
      !memberBytes(member, &bytes)) {
    return 0;
  }
  const u32 size = u32(bytes.size());
  // PNG data fail the JPEG decoding of the first call and are recognised in the second.
  return getPixmapFromStream(bytes.data(), size, format, pageNumber, out) ||
         getPixmapFromAsset(bytes.data(), size, out);
}

int iconPicture(u32 format, u32 pageNumber, IPixmap** out) {
  *out = nullptr;
  // Guards the index into kIcons: 10 is the last row, 11 is refused.
  if (format >= kOOXMLFormatCount) return 0;
  return getPixmapFromStream(kIcons[format].data, *kIcons[format].size, format, pageNumber, out);
}

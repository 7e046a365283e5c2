// BmpImport: the filter plug-in of Windows and OS/2 bitmaps (.bmp),
// Windows icons (.ico) and cursors (.cur). It sets the size, resolution,
// colour mode and compression, makes the thumbnail from the bitmap (the
// first image of an icon or cursor file), and hands out the bitmap, or the
// images of a file that holds several as pages. It only reads.

#include <vector>

#include "BMPUtils.h"
#include "BmpCompressionNames.h"
#include "CBMPPixmap.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IconCursorPixmap.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterImageFields.h"

namespace {

// {7C3FE861-EE18-11D4-B4F3-0050BAEBA6C7}
constexpr _GUID kBmpImportClass = {0x7C3FE861, 0xEE18, 0x11D4, {0xB4, 0xF3, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// The values double as positions in kFormats, so the index a caller passes names the same format
// in the table and in the tests below. Reordering one without the other would check files against
// the wrong signature.
enum : unsigned { kFormatBmp = 0, kFormatIcon = 1, kFormatCursor = 2 };
enum : int { kColorModeBitmap = 0, kColorModeGrey = 1, kColorModeColor = 2 };

// The colour mode row of kFields gives this array together with its length, 3, so a new mode needs
// the enum, the array and that length changed together.
const u32 kColorModes[] = {0, 1, 2};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, 3, kColorModes, 0, nullptr},
    {g_fidCompression, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"bmp", 200, "BMP ", "ogle", "image/bmp"},
    {"ico", 201, "ICO ", "ogle", "image/x-icon"},
    {"cur", 202, "CUR ", "ogle", "image/x-cursor"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// Whether the asset's data look like the format of `formatIndex`.
bool quickTest(IDataStream* stream, unsigned formatIndex) {
  u64 size = 0;
  // A null stream is refused here, which lets the callers pass on what dataStreamOf returned
  // without looking at it.
  if (!stream || comFailed(stream->getSize(&size))) return false;
  if (formatIndex == kFormatBmp) {
    u8 type[2];
    // A file of just the two letters is refused, since its size 2 is below 3. The seek comes first
    // because earlier reads may have left the position anywhere.
    return size >= 3 && !comFailed(stream->setPos(0)) && !comFailed(stream->read(type, 2)) && type[0] == 'B' &&
           type[1] == 'M';
  }
  tIconCursorHeader header;
  // An index outside the three formats, such as 3, ends here as false without a read. The size
  // must exceed the 6 bytes of the header.
  return (formatIndex == kFormatIcon || formatIndex == kFormatCursor) && size >= 7 &&
         readIconCursorHeader(stream, &header) && header.reserved == 0 &&
         header.type == (formatIndex == kFormatIcon ? 1 : 2);
}

// Describes the bitmap, or the first image of an icon or cursor file, and
// gives the number of images.
bool describe(IDataStream* stream, unsigned formatIndex, tBitmapInfo* info, unsigned* imageCount) {
  *imageCount = 1;
  if (formatIndex == kFormatBmp) return getBitmapInformation(stream, 0, info);
  tIconCursorHeader header;
  if (!readIconCursorHeader(stream, &header)) return false;
  *imageCount = header.count;
  // An empty directory fails after the count has already become 0, so the count means something
  // only when the result is true.
  return header.count > 0 && describeIconCursorImage(stream, formatIndex == kFormatIcon, 0, info);
}

// Comparing all three channels with each other makes their stored order irrelevant. A fourth byte,
// where entries have one, is not looked at.
bool isGrey(const u8* entry) { return entry[0] == entry[1] && entry[1] == entry[2]; }

// Black and white for 1 bit or a table of black and white, grey for up to
// 8 bits or a table of greys, else colour.
int colorModeOf(IDataStream* stream, const tBitmapInfo& info) {
  u32 tableBytes = 0;
  getColorSizes(&info, nullptr, &tableBytes, nullptr);
  // With no table, or above 23 bits, the depth decides alone: 1 bit gives bitmap, 4 bits give
  // grey, 24 bits give colour.
  if (tableBytes == 0 || info.bitsPerPixel > 23) {
    if (info.bitsPerPixel == 1) return kColorModeBitmap;
    return info.bitsPerPixel <= 8 ? kColorModeGrey : kColorModeColor;
  }
  std::vector<u8> table;
  // A table that cannot be read gives colour instead of failing the whole import.
  if (info.kind > kBitmapKindWindows5 || !readBitmapColorTable(stream, info, &table)) return kColorModeColor;
  const u32 entryBytes = bitmapColorEntryBytes(info);
  // The division drops an incomplete last entry: 10 bytes at 4 bytes per entry count as 2 entries.
  const size_t entries = table.size() / entryBytes;
  // Without this, an empty table would leave allGrey true and be reported as grey.
  if (entries == 0) return kColorModeColor;
  bool allGrey = true, blackAndWhite = true;
  for (size_t i = 0; i < entries; ++i) {
    const u8* entry = table.data() + i * entryBytes;
    allGrey = allGrey && isGrey(entry);
    // Testing the first byte is enough, because the flag is used only after every entry has proved
    // grey.
    blackAndWhite = blackAndWhite && (entry[0] == 0 || entry[0] == 255);
  }
  if (!allGrey) return kColorModeColor;
  // Black and white give bitmap; {40, 40, 40} and white are both grey but not both extremes, so
  // they give grey.
  return entries == 2 && blackAndWhite ? kColorModeBitmap : kColorModeGrey;
}

// Both entry points pass the same gate, quickTest and then describe, before they use the bitmap's
// description. The class adds no fields of its own, so each call reads the file afresh.
class CBmpImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CBmpImport)
 public:
  CBmpImport() : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
    tBitmapInfo bitmap;
    unsigned imageCount = 0;
    // Both checks come before the first field is set, so a refused file leaves the information
    // untouched.
    if (!quickTest(stream, formatIndex) || !describe(stream, formatIndex, &bitmap, &imageCount)) return kcomFailure;
    const int colorMode = colorModeOf(stream, bitmap);
    setFileFormat(info, formatIndex);
    transferData(bitmap, colorMode, info);
    // The thumbnail is optional: when it cannot be made, the other fields stay and the result is
    // still success.
    setThumbnail(stream, bitmap, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                         void** preview) override {
    // Refused before the asset is opened and before the output is written, so the caller's pointer
    // keeps its value.
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
    tBitmapInfo bitmap;
    unsigned imageCount = 0;
    if (!quickTest(stream, formatIndex) || !describe(stream, formatIndex, &bitmap, &imageCount)) return kcomFailure;
    IPixmap* pixmap = nullptr;
    // One image goes out as a plain bitmap without IMultiPage. A bitmap file has a count of 1, so
    // the second branch sees only icons and cursors, whose pages object takes its own stream from
    // the asset.
    const tResultCode result = imageCount < 2
                                   ? CBMPPixmap::createPixmap(stream, &bitmap, &pixmap)
                                   : CIconCursorPixmap::createPixmap(asset, formatIndex == kFormatIcon, &pixmap);
    if (comFailed(result)) return kcomFailure;
    *preview = pixmap;
    // The reference that came with the pixmap passes to the caller, who must release it.
    return kcomSuccess;
  }

 private:
  void transferData(const tBitmapInfo& bitmap, int colorMode, IAssetInformation* info) {
    // A code without a name gives 0 and leaves the compression field unset; the import goes on.
    if (const u32 name = bmpCompressionNameString(bitmap.compression)) {
      CXString text;
      text.loadRsrc(getModuleRsrcFile(), name, 0);
      if (!text.isEmpty()) setFieldString(info, g_fidCompression, text);
    }
    // The stored height may be negative, so -50 is reported as 50. Widening before std::abs keeps
    // the lowest 32-bit value from overflowing.
    setRasterImageFields(info, u32(bitmap.width), u32(std::abs(int64(bitmap.height))), bitmap.horizontalResolution,
                         bitmap.verticalResolution);
    info->setFieldEnumValue(g_fidColorMode, colorMode);
  }

  static void setThumbnail(IDataStream* stream, const tBitmapInfo& bitmap, IAssetInformation* info) {
    int accepted = 0;
    IPixmap* thumbnail = nullptr;
    // The information is asked first, so no pixmap is built for one that does not take a
    // thumbnail.
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted ||
        comFailed(CBMPPixmap::createPixmap(stream, &bitmap, &thumbnail)))
      return;
    info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
    // Gives up the reference received from createPixmap, which this method owns whether or not the
    // field was set.
    thumbnail->Release();
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CBmpImport, kBmpImportClass, "Orvan.Filter.BMP.1", "Orvan BMP Filter", 1, kFilterCategories)

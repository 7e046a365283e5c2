// PhotoCdImport: the filter plug-in of Photo CD files. For an image pack
// it sets the size (turned upright), resolution, colour mode, scanning
// date and the scanner's and photofinisher's texts, and makes the
// thumbnail and the preview from one of the three readable base
// resolutions; for an overview pack it sets the size of the contact sheet
// of its images and hands the sheet out. It only reads.

#include <algorithm>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "KodakPCDPixmap.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RasterFilterOptions.h"
#include "RasterImageFields.h"
#include "StreamBytes.h"
#include "intf_IOptions.h"

namespace {

// {74729BC1-510A-11D5-B555-0050BAEBA6C7}
constexpr _GUID kPhotoCdImportClass = {0x74729BC1, 0x510A, 0x11D5, {0xB5, 0x55, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {1AD1AAB1-5BD2-11D5-B55E-0050BAEBA6C7}: the image kind of an image
// pack's preview.
constexpr _GUID ID_PreviewSize = {0x1AD1AAB1, 0x5BD2, 0x11D5, {0xB5, 0x5E, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// These values are row numbers of kFormats, and a formatIndex is compared with them, so the rows
// there have to keep this order.
enum : unsigned { kImagePack = 0, kOverviewPack = 1 };
enum : int { kColorModeColor = 2 };

// The information record of an image pack and its fields.
constexpr u64 kInformationOffset = 2055;
// Bytes 2055 to 2414 are read as one block, so a file needs 2415 bytes before the date or a text
// is set from it.
constexpr u64 kInformationSize = 360;
constexpr u64 kScanningTimeOffset = 2061;
// Offsets count from the start of the file; getImageInformation subtracts kInformationOffset, so
// 2090 becomes byte 35 of the record. A field has to end within the record's 360 bytes; the last
// one ends at 2273 - 2055 = 218.
struct tTextField {
  u64 offset;
  u32 length;
  const _GUID* field;
};
const tTextField kTextFields[] = {
    {2090, 20, &g_fidScannerManufacturer}, {2110, 16, &g_fidScannerModel}, {2126, 4, &g_fidFirmwareVersion},
    {2138, 20, &g_fidSerialNumber},        {2213, 60, &g_fidAuthor},
};

constexpr double kPixelsPerInch = 72.0;
constexpr u32 kOverviewCellWidth = 192, kOverviewCellHeight = 128, kOverviewColumns = 6;

// The colour mode's row in kFields states this array's length, 3, as a plain number, so the two
// change together.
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
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateCaptured, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidScannerModel, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidScannerManufacturer, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSerialNumber, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFirmwareVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"pcd", 200, "PCDI", "PCDv", "image/pcdi"},
    {"pcd", 316, "PCDO", "PCDv", "image/pcdo"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// Byte 255 counts as blank besides ASCII white space, so padding of either sort is trimmed.
bool isBlank(u8 byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == 255; }

// A text field: its bytes up to the first zero, trailing blanks dropped.
// Empty when nothing else is left.
CXString getCXString(const u8* bytes, u32 length) {
  // Without a zero std::find returns the end, so a full field such as a 4-byte firmware version
  // keeps its whole length.
  u32 end = u32(std::find(bytes, bytes + length, 0) - bytes);
  while (end > 0 && isBlank(bytes[end - 1])) --end;
  CXString text;
  if (end > 0) text.setChars(reinterpret_cast<const char*>(bytes), end, "ISO-8859-1");
  return text;
}

// Both formats share the extension pcd, so the signature tells them apart. The size has to exceed
// the signature's end: 2048 + 7 = 2055 means at least 2056 bytes for an image pack, and 8 for an
// overview pack. Format indexes other than 0 and 1 fail here, which is how readAssetInformation
// and getPreview turn them away.
bool quickTest(IDataStream* stream, unsigned formatIndex) {
  const u64 size = streamSizeOf(stream);
  std::string signature;
  if (formatIndex == kImagePack) return size > 2055 && readStreamRange(stream, size, 2048, 7, &signature) &&
                                        signature == "PCD_IPI";
  if (formatIndex == kOverviewPack) return size > 7 && readStreamRange(stream, size, 0, 7, &signature) &&
                                           signature == "PCD_OPA";
  return false;
}

// Both entry points fetch the stream from the asset and run quickTest before anything else is read
// from it. The class adds no data members, so each call works from the file and the stored options
// alone.
class CPhotoCdImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CPhotoCdImport)
 public:
  CPhotoCdImport() : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

  // There is no setup dialog (hasSetup answers 1, the default).
  tResultCode showSetupDialog(int*) override { return kcomFailure; }

  // Only a failed quickTest makes this fail. A pack cut short after its signature still succeeds,
  // with just the fields its bytes can give; a missing size, record or thumbnail is not reported.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override {
    const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
    if (!quickTest(stream, formatIndex)) return kcomFailure;
    setFileFormat(info, formatIndex);
    if (formatIndex == kImagePack)
      getImageInformation(stream, info);
    else
      getOverviewInformation(stream, info);
    setThumbnail(stream, formatIndex, info);
    return kcomSuccess;
  }

  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                         void** preview) override {
    // The type is checked before the asset or the result pointer is touched, so a foreign type is
    // refused even when both are null.
    if (type != IID_IPixmap) return kcomNotImplemented;
    *preview = nullptr;
    const CInterfacePtr<IDataStream> stream = CFilterModule::dataStreamOf(asset);
    if (!quickTest(stream, formatIndex)) return kcomFailure;
    // The stored option is passed on unchecked; createPixmap refuses the kinds it cannot decode.
    // Kind 7 it would accept, so for an image pack that one is ruled out below.
    const tPCDImageKind kind = formatIndex == kImagePack ? loadSettings() : kPCDOverview;
    // An image pack holds no overview sheet.
    IPixmap* pixmap = nullptr;
    if ((formatIndex == kImagePack && kind == kPCDOverview) || !CKodakPCDPixmap::createPixmap(stream, kind, &pixmap))
      return kcomFailure;
    *preview = pixmap;
    return kcomSuccess;
  }

 private:
  // The preview's kind from ID_PreviewSize; without a value the base,
  // which is then stored.
  tPCDImageKind loadSettings() {
    // Without an options object the base is used and nothing is stored.
    IOptions* settings = options();
    int kind = 0;
    if (settings && settings->getOptionIntegerValue(ID_PreviewSize, &kind) == kcomSuccess)
      return tPCDImageKind(unsigned(kind));
    if (settings) settings->setOptionIntegerValue(ID_PreviewSize, kPCDBase);
    return kPCDBase;
  }

  static void setSize(IAssetInformation* info, u32 width, u32 height) {
    setRasterImageFields(info, width, height, kPixelsPerInch, kPixelsPerInch);
    info->setFieldEnumValue(g_fidColorMode, kColorModeColor);
  }

  void getImageInformation(IDataStream* stream, IAssetInformation* info) {
    const u64 size = streamSizeOf(stream);
    unsigned rotation = 0;
    if (size >= kPCDImagePackMinimumSize && readPCDRotation(stream, &rotation)) {
      // A quarter turn swaps the sides, so rotation 1 or 3 gives 512 x 768; 0 and 2 keep 768 x
      // 512.
      const bool portrait = rotation == 1 || rotation == 3;
      setSize(info, portrait ? 512 : 768, portrait ? 768 : 512);
    }
    std::string record;
    // The size above and the record here are independent: a file of 3000 bytes gets its date and
    // texts but no size.
    if (!readStreamRange(stream, size, kInformationOffset, kInformationSize, &record)) return;
    const u8* bytes = reinterpret_cast<const u8*>(record.data());
    const u8* time = bytes + (kScanningTimeOffset - kInformationOffset);
    // The time is big-endian: 3B 9A CA 00 gives 1000000000. Each byte is widened to u32 first,
    // because shifting a promoted int by 24 would overflow from 0x80 on.
    info->setFieldDateValue(g_fidDateCaptured, u32(time[0]) << 24 | u32(time[1]) << 16 | u32(time[2]) << 8 | time[3]);
    for (const tTextField& text : kTextFields)
      setFieldString(info, *text.field, getCXString(bytes + (text.offset - kInformationOffset), text.length));
  }

  static void getOverviewInformation(IDataStream* stream, IAssetInformation* info) {
    std::string count;
    // A count of zero has to stop here, as it would make columns zero and the division below fail.
    if (!readStreamRange(stream, 11, 1, &count) || count[0] == 0) return;
    const u32 images = u8(count[0]);
    // Rows are rounded up: 13 images give 6 columns and (13 + 5) / 6 = 3 rows, 1152 x 384. Fewer
    // than six images narrow the sheet, so 2 give 384 x 128.
    const u32 columns = std::min(images, kOverviewColumns), rows = (images + columns - 1) / columns;
    setSize(info, kOverviewCellWidth * columns, kOverviewCellHeight * rows);
  }

  void setThumbnail(IDataStream* stream, unsigned formatIndex, IAssetInformation* info) {
    int accepted = 0;
    // Asking first saves decoding a whole image that the receiver would not take.
    if (info->canSetFieldValue(g_fidThumbnail, &accepted) != kcomSuccess || !accepted) return;
    // Kinds are tried in this order until one decodes. A thumbnail source other than 0, 1 and 2
    // leaves the list empty, and no thumbnail is set.
    std::vector<tPCDImageKind> kinds;
    if (formatIndex == kOverviewPack) {
      kinds = {kPCDOverview};
    } else {
      const tRasterFilterOptions settings = readRasterFilterOptions(options(), 2);
      if (settings.thumbnailSource == 0) kinds = {kPCDBase, kPCDBase2, kPCDBase4};
      if (settings.thumbnailSource == 1) kinds = {kPCDBase4, kPCDBase2, kPCDBase};
      if (settings.thumbnailSource == 2) {
        // This picks the smallest kind whose longer side reaches the wanted size: 192 gives 192 x
        // 128, 193 gives 384 x 256, and anything above 384 the base, even beyond 768.
        const tPCDImageKind bySize = settings.thumbnailSize <= 192   ? kPCDBase4
                                     : settings.thumbnailSize <= 384 ? kPCDBase2
                                                                     : kPCDBase;
        kinds = {bySize};
        if (bySize != kPCDBase) kinds.push_back(kPCDBase);
      }
    }
    for (tPCDImageKind kind : kinds) {
      IPixmap* thumbnail = nullptr;
      if (!CKodakPCDPixmap::createPixmap(stream, kind, &thumbnail)) continue;
      info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
      // createPixmap handed over one reference, which is given up once the field is set.
      thumbnail->Release();
      return;
    }
  }
};

}  // namespace

ORVAN_IMPLEMENT_CREATABLE(CPhotoCdImport, kPhotoCdImportClass, "Orvan.Filter.Kodak PhotoCD.1",
                          "Orvan Kodak PhotoCD Filter", 1, kFilterCategories)

// The JPEG filter (JpegImport.h): registration, field values, thumbnail,
// embedded metadata and previews. Reading touches only the header segments
// and the metadata payloads; the image is decoded only for the thumbnail,
// at a reduced scale.

#include "JpegImport.h"

#include <memory>
#include <string>

#include "CDataLoading.h"
#include "CInterfacePtr.h"
#include "CommHdlOwner.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICCProfile.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JPEGPixmap.h"
#include "JpegEmbeddedThumbnail.h"
#include "JpegIptcTrailer.h"
#include "PhotoshopResources.h"
#include "RasterFilterOptions.h"
#include "RasterImageFields.h"
#include "SubFilterClassIDs.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

// {2B2F4C50-C28B-11D3-8FE3-0080AD80C556}
constexpr _GUID kJpegImportClass = {0x2B2F4C50, 0xC28B, 0x11D3, {0x8F, 0xE3, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

const u32 kColorModes[] = {0, 1, 2};
const u32 kColorModels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The counts of the enum lists come from std::size, so a value added to a list above needs no
// change here.
const tFieldEntry3 kFields[] = {
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, std::size(kColorModes), kColorModes, 0, nullptr},
    {g_fidColorModel, 7, 0x28, 0, 0, std::size(kColorModels), kColorModels, 0, nullptr},
    {g_fidCompression, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidImageURL, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidICCProfileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSubject, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUserComment, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"jpg", 200, "JPEG", "8BIM", "image/jpeg"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr u32 kScanLoaderBuffer = 4096;
// The second place where quickTest looks for the start of the JPEG data.
constexpr u32 kPrefixedBaseOffset = 128;
constexpr unsigned kFirstCompressionString = 10056;
constexpr unsigned kOtherCompressionString = 10064;
constexpr double kCentimetresPerInch = 2.54;

// The module string naming the compression of a frame marker: the
// sequential, progressive and lossless kinds of the Huffman frames (C0 to
// C7) and of the arithmetic ones (C9 to CF) share their names.
unsigned compressionString(u32 frameMarker) {
  if (frameMarker == 0xC0) return kFirstCompressionString;
  // C4, C8 and CC lie in the range but start no frame: they are the Huffman table, a reserved code
  // and the arithmetic conditioning.
  if (frameMarker >= 0xC1 && frameMarker <= 0xCF && frameMarker != 0xC4 && frameMarker != 0xC8 &&
      frameMarker != 0xCC) {
    // The low three bits fold the arithmetic markers onto the Huffman ones: C2 and CA both give
    // 10056 + 2 = 10058. The highest result is 10063, just below the string for all other markers.
    return kFirstCompressionString + (frameMarker & 0x07);
  }
  return kOtherCompressionString;
}

// Replaces `horizontal` and `vertical` by the densities of `unit` (1 per
// inch, 2 per centimetre) when both exceed 1.
void takeDensities(u32 unit, u32 x, u32 y, double* horizontal, double* vertical) {
  // Either both values are replaced or neither is, so callers may test them together for "still
  // unknown". Any unit other than 1 and 2 leaves them alone too: 118 per centimetre becomes 299.72
  // per inch, while unit 0 gives no density at all.
  if (x <= 1 || y <= 1) return;
  if (unit == 1) {
    *horizontal = x;
    *vertical = y;
  } else if (unit == 2) {
    *horizontal = x * kCentimetresPerInch;
    *vertical = y * kCentimetresPerInch;
  }
}

// The lines of an XP keywords text: items end at "," or ";", blanks at an
// item's start are dropped, and the items are joined by carriage returns.
CXString keywordLines(const CXString& keywords) {
  u32 count = 0;
  const unsigned short* units = keywords.getUCharPtrReadOnly(&count);
  std::u16string lines;
  // True from the outset, so that blanks before the first item go as well. "sea; New York,sun"
  // becomes three lines, with the blank inside "New York" kept.
  bool atItemStart = true;
  for (u32 i = 0; i < count; ++i) {
    const char16_t unit = units[i];
    if (unit == u',' || unit == u';') {
      // Each separator writes its own carriage return: two in a row leave an empty line, and one
      // at the end leaves a trailing return.
      lines += u'\r';
      atItemStart = true;
    } else if (!(atItemStart && unit == u' ')) {
      lines += unit;
      atItemStart = false;
    }
  }
  CXString text;
  text.setUChars(reinterpret_cast<const unsigned short*>(lines.data()), u32(lines.size()), 0);
  return text;
}

// The text without the carriage returns and line feeds at its end.
CXString withoutTrailingLineBreaks(const CXString& text) {
  // A text of nothing but line breaks shrinks to length 0 and comes back empty.
  u32 length = text.length();
  while (length > 0 && (text.charAt(length - 1) == '\r' || text.charAt(length - 1) == '\n')) --length;
  return text.substring(0, length);
}

// A handle released with its owner; null when none was made.
typedef std::unique_ptr<unsigned char*, void (*)(unsigned char**)> tHandle;
// A null handle may be wrapped: unique_ptr does not call its deleter for null.
tHandle handleOf(unsigned char** handle) { return tHandle(handle, ommDisposeHdl); }

tHandle itemData(IDataStream* stream, const CItemList& items) {
  unsigned char** data = nullptr;
  // The result is not looked at. `data` stays null unless a handle was made, and callers test the
  // returned owner instead.
  CJPEGinfo::getItemDataHdl(stream, items, &data);
  return handleOf(data);
}

// The name of the ICC profile in `handle`; empty when it has none.
CXString profileName(unsigned char** handle) {
  CXString name;
  CICCProfile* const profile = new (std::nothrow) CICCProfile;
  if (!profile) return name;
  // A profile that does not parse leaves the name empty; the object is released on both paths.
  if (profile->initialize(*handle, ommGetHdlSize(handle), 0)) profile->getProfileName(&name);
  profile->ExternalRelease();
  return name;
}

bool errorPending() {
  unsigned number = 0;
  uerGetError(&number);
  return number != 0;
}

// Takes the thread's pending error unless it was pending already before
// (`wasPending`): it concerns no caller.
void ignoreErrorRaisedSince(bool wasPending) {
  // An error that was pending before belongs to an earlier failure and must stay for whoever
  // reports it.
  if (!wasPending && errorPending()) uerIgnoreError();
}

bool canSet(IAssetInformation* information, const _GUID& field) {
  int accepted = 0;
  // Both the call and its answer have to agree; a failed query counts as "not wanted".
  return information->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

}  // namespace

CJpegImport::CJpegImport()
    : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

int CJpegImport::quickTest(IDataStream* stream, CJPEGinfo* info) {
  u64 size = 0;
  u8 marker[2] = {};
  if (!stream || stream->getSize(&size) != kcomSuccess) return 0;
  for (const u32 base : {0u, kPrefixedBaseOffset}) {
    // Returning here skips no candidate, since a stream too short for this base is too short for
    // the later one as well.
    if (size < base + 3) return 0;
    // FF D8 is the start-of-image marker. A failed read at offset 0 does not end the test; offset
    // 128 is still tried.
    if (stream->setPos(base) == kcomSuccess && stream->read(marker, 2) == kcomSuccess && marker[0] == 0xFF &&
        marker[1] == 0xD8) {
      // getInformation starts its scan at this offset, so quickTest has to run first on the same
      // record.
      info->m_baseOffset = base;
      return 1;
    }
  }
  return 0;
}

int CJpegImport::getInformation(IDataStream* stream, CJPEGinfo* info) {
  CDataLoading* const loader = new (std::nothrow) CDataLoading;
  if (!loader) return 0;
  u8* cursor = nullptr;
  const u64 base = info->m_baseOffset;
  // The steps depend on each other from left to right: the stream is set, the position moved to
  // the base, and only then are the markers scanned. jpegGetInfoDL reports success as 0, hence the
  // comparison.
  const int scanned = loader->setStream(stream, &cursor, 0, kScanLoaderBuffer) && loader->setPos(base, &cursor) &&
                      jpegGetInfoDL(loader, &cursor, info) == 0;
  // Reached whether the scan succeeded or not, so the loader is released on both paths.
  loader->ExternalRelease();
  return scanned;
}

tResultCode CJpegImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                              IAssetInformation* information) {
  CInterfacePtr<IDataStream> stream;
  CJPEGinfo info;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || !quickTest(stream, &info)) {
    return kcomFailure;
  }
  // Set before the scan, so that a file with damaged markers is still known by its format.
  setFileFormat(information, formatIndex);
  if (!getInformation(stream, &info)) return kcomSuccess;
  // Filled by transferData but held back until the end of this method, behind the sub-filters.
  CXString photoshopSoftware;
  transferData(stream, info, information, &photoshopSoftware);
  getThumbnail(stream, info, information);
  // The order of these calls is the order of precedence: XMP before EXIF, EXIF before IPTC, and
  // the XP texts last.
  readItemsWithSubFilter(CLSID_XMPFilter, stream, info.m_xmp, information);
  readItemsWithSubFilter(CLSID_EXIFFilter, stream, info.m_exif, information);
  readIPTC(asset, stream, info, information);
  setXPTexts(info, information);
  // The first value of a field is the one kept: the program that the XMP
  // (CreatorTool) or EXIF (Software) names comes before the reader that
  // Photoshop's version resource names.
  setFieldString(information, g_fidCreatingSoftware, photoshopSoftware);
  return kcomSuccess;
}

void CJpegImport::transferData(IDataStream* stream, const CJPEGinfo& info, IAssetInformation* information,
                               CXString* photoshopSoftware) {
  // Negative means "not known yet". The sources that follow replace both values at once, so one
  // negative test after each step is enough.
  double horizontal = -1, vertical = -1;
  const tHandle photoshop = itemData(stream, info.m_photoshop);
  // Points into the handle owned by `photoshop`, which therefore has to live until the ICC lookup
  // at the end of this method.
  const u8* block = photoshop ? *photoshop : nullptr;
  const u32 blockSize = photoshop ? ommGetHdlSize(photoshop.get()) : 0;
  if (block) {
    CXString url;
    if (photoshopGetURLString(block, blockSize, &url)) {
      setFieldString(information, g_fidImageURL, withoutTrailingLineBreaks(url));
    }
    tPhotoshopResolution resolution = {};
    if (photoshopGetResInfo(block, blockSize, &resolution)) {
      // The resource stores 16.16 fixed-point numbers: 19660800 / 65536 = 300 pixels per inch.
      horizontal = resolution.horizontal / 65536.0;
      vertical = resolution.vertical / 65536.0;
    }
    tVersionInfo version;
    if (photoshopGetVersionInfo(block, blockSize, &version)) *photoshopSoftware = version.reader;
  }

  if (info.m_components == 1 || info.m_components == 3 || info.m_components == 4) {
    // One component gives 0, three give 1 and four give 3. For any other count the field is not
    // set.
    information->setFieldEnumValue(g_fidColorModel, info.m_components == 1 ? 0 : info.m_components == 3 ? 1 : 3);
  }
  setModuleString(information, g_fidCompression, compressionString(info.m_frameMarker));

  // Called without a condition, so usable JFIF densities replace those of the Photoshop resource.
  // The EXIF ones below are asked only when neither gave any.
  takeDensities(info.m_jfifUnit, info.m_jfifXDensity, info.m_jfifYDensity, &horizontal, &vertical);
  if (horizontal < 0 || vertical < 0) {
    takeDensities(info.m_exifUnit, info.m_exifXResolution, info.m_exifYResolution, &horizontal, &vertical);
  }
  if (horizontal < 0 || vertical < 0) horizontal = vertical = kDefaultPixelsPerInch;
  // Orientations 5 to 8 turn the image by a quarter: the fields describe
  // the upright image.
  if (info.m_orientation >= 5 && info.m_orientation <= 8) {
    // The densities change places together with the sides: 4000 x 3000 stored pixels at 300 x 150
    // per inch are reported as 3000 x 4000 at 150 x 300.
    setRasterImageFields(information, info.m_height, info.m_width, vertical, horizontal);
  } else {
    setRasterImageFields(information, info.m_width, info.m_height, horizontal, vertical);
  }
  information->setFieldEnumValue(g_fidColorMode, info.m_components == 1 ? 1 : 2);

  tHandle profile = itemData(stream, info.m_icc);
  unsigned char** fromPhotoshop = nullptr;
  // The profile in the ICC segments goes first; the Photoshop resource is only the fallback. The
  // new handle gets its owner at once.
  if (!profile && block && photoshopGetICCProfile(block, blockSize, &fromPhotoshop)) profile = handleOf(fromPhotoshop);
  if (profile && ommGetHdlSize(profile.get()) != 0) {
    setFieldString(information, g_fidICCProfileName, profileName(profile.get()));
  }
}

void CJpegImport::getThumbnail(IDataStream* stream, const CJPEGinfo& info, IAssetInformation* information) {
  // Asked first, because everything below may read and decode image data.
  if (!canSet(information, g_fidThumbnail)) return;
  const tRasterFilterOptions options = readRasterFilterOptions(this->options(), 0);
  // A negative option becomes 0 before the cast, which would otherwise turn it into a huge
  // unsigned size.
  const u32 size = u32(std::max(options.thumbnailSize, 0));
  const int source = options.thumbnailSource;
  CInterfacePtr<IPixmap> thumbnail;
  {
    // A failed attempt is expected, the next source is tried, and a file
    // without thumbnail is still read: nothing raised meanwhile concerns
    // the caller, but for a stop the user asked for.
    CuerSilentScope silence;
    // Source 0 always decodes the image. Source 1 prefers an embedded thumbnail of any size, and
    // source 2 takes one only if it is large enough; both fall back to decoding. Any other value
    // tries nothing.
    if (source == 1 || source == 2) thumbnail = embeddedThumbnail(stream, info, size, source == 2);
    IPixmap* decoded = nullptr;
    if (!thumbnail && source >= 0 && source <= 2 &&
        CJPEGPixmap::createPixmap(stream, info, size, size, &decoded) == kcomSuccess) {
      // The smart pointer takes a reference of its own, so the one from createPixmap is given back
      // on the next line.
      thumbnail = decoded;
      decoded->Release();
    }
  }
  // Also called when every source failed; the field is then handed a null pixmap.
  information->setFieldPixmapValue(g_fidThumbnail, thumbnail);
}

CInterfacePtr<IPixmap> CJpegImport::embeddedThumbnail(IDataStream* stream, const CJPEGinfo& info, u32 size,
                                                      bool largeOnly) {
  const auto wanted = [&](IPixmap* made) {
    // Takes over the pixmap from its maker: the smart pointer adds a reference and the maker's is
    // released. After this lambda `made` must not be used until it is filled again.
    CInterfacePtr<IPixmap> pixmap(made);
    made->Release();
    unsigned bits = 0, width = 0, height = 0;
    // With a size of 256 a 160 x 120 thumbnail is dropped and a 256 x 192 one is kept. A pixmap
    // that cannot tell its size counts as too small, but only when `largeOnly` asks for the test.
    if (largeOnly && (pixmap->getInfo(&bits, &width, &height) != kcomSuccess || std::max(width, height) < size)) {
      pixmap = nullptr;
    }
    return pixmap;
  };
  IPixmap* made = nullptr;
  CInterfacePtr<IPixmap> thumbnail;
  if (jpegMakeJFIFThumbnail(stream, info, &made)) thumbnail = wanted(made);
  if (thumbnail) return thumbnail;
  // The Photoshop resources are read from the stream only now, after the JFIF thumbnail was
  // missing or turned down.
  const tHandle photoshop = itemData(stream, info.m_photoshop);
  // Decoding is limited to `size`, and the test in `wanted` accepts a side equal to `size`, so a
  // thumbnail scaled down to the limit still passes.
  if (photoshop && jpegMakePhotoshopThumbnail(*photoshop, ommGetHdlSize(photoshop.get()), size, &made)) {
    thumbnail = wanted(made);
  }
  return thumbnail;
}

void CJpegImport::readItemsWithSubFilter(_GUID subFilter, IDataStream* stream, const CItemList& items,
                                         IAssetInformation* information) {
  CInterfacePtr<IAssetAccess> block;
  u64 offset = 0;
  u32 length = 0;
  // A window can cover only one unbroken range of the file. Several payloads have segment headers
  // between them and must be joined in memory first.
  if (items.count == 1) {
    // One segment is read in place, through a window onto the file.
    CInterfacePtr<IDataStream> window;
    if (!items.get(0, &offset, &length) || createSubStreamInstance(stream, offset, length, &window) != kcomSuccess ||
        createAssetAccessFromStream(window, nullptr, &block) != kcomSuccess) {
      return;
    }
  } else {
    const tHandle data = itemData(stream, items);
    if (!data || createAssetAccessFromHdl(data.get(), nullptr, &block) != kcomSuccess) return;
  }
  if (block) callSubFilter(subFilter, block, 0, information);
}

int CJpegImport::jpegGetAnpaHdl(IAssetAccess* asset, IDataStream* stream, const CJPEGinfo& info, tAnpaSource* source,
                                unsigned char*** out) {
  *out = nullptr;
  // Most files lack some of these sources, so a lookup that fails is part of the normal search.
  CuerSilentScope silence;
  unsigned char** data = nullptr;
  // Each source is asked only when the ones before it gave nothing. writeIPTC needs `*source` to
  // know whether the comment segments have to be rewritten too.
  if (const tHandle photoshop = itemData(stream, info.m_photoshop);
      photoshop && photoshopGetAnpaHdl(*photoshop, ommGetHdlSize(photoshop.get()), &data)) {
    *source = kAnpaFromPhotoshop;
  } else if (CJPEGinfo::getItemDataHdl(stream, info.m_iptc, &data) && data) {
    *source = kAnpaFromComments;
  } else if (jpegGetTrailerAnpaHdl(stream, &data)) {
    *source = kAnpaFromTrailer;
  } else if (getAnpaHdlFromFileRsrc(asset, 0, &data) == kcomSuccess && data) {
    *source = kAnpaFromResourceFork;
  }
  // Whichever source made the handle, it is released here on every return; the caller gets a
  // separate one.
  const tHandle found = handleOf(data);
  if (!found || ommGetHdlSize(found.get()) == 0) return 0;
  unsigned char** withHeader = nullptr;
  // The header goes into the new handle first and the data are appended to it, since the sources
  // are searched for bare datasets. writeIPTC takes the same header off again before it stores
  // them.
  if (!ummNewHdlFromPtr(g_kuiaAnpaHeader, sizeof g_kuiaAnpaHeader, &withHeader)) return 0;
  // `withHeader` has no owner yet, so a failed append has to dispose of it by hand.
  if (!ummAppendHdlToHdl(found.get(), withHeader)) {
    ommDisposeHdl(withHeader);
    return 0;
  }
  *out = withHeader;
  return 1;
}

void CJpegImport::readIPTC(IAssetAccess* asset, IDataStream* stream, const CJPEGinfo& info,
                           IAssetInformation* information) {
  tAnpaSource source = kAnpaFromPhotoshop;
  unsigned char** data = nullptr;
  if (!jpegGetAnpaHdl(asset, stream, info, &source, &data)) return;
  // Declared before `block`, so that the access object is destroyed first and the handle it was
  // made from after it.
  const tHandle iptc = handleOf(data);
  CInterfacePtr<IDataStream> fork;
  // The result is not checked: the IPTC data are read even when no resource fork can be opened.
  getRsrcStream(asset, 0, 1, &fork);
  CInterfacePtr<IAssetAccess> block;
  if (createAssetAccessFromHdl(iptc.get(), fork, &block) == kcomSuccess && block) {
    callSubFilterIPTC(block, 0, information);
  }
}

void CJpegImport::setXPTexts(const CJPEGinfo& info, IAssetInformation* information) {
  setFieldString(information, g_fidTitle, info.m_xpTitle);
  setFieldString(information, g_fidUserComment, info.m_xpComment);
  setFieldString(information, g_fidAuthor, info.m_xpAuthor);
  setFieldString(information, g_fidSubject, info.m_xpSubject);
  // Only the keywords are converted, as the XP text holds them in one string while the field takes
  // one per line.
  if (!info.m_xpKeywords.isEmpty()) setFieldString(information, g_fidKeywords, keywordLines(info.m_xpKeywords));
}

void CJpegImport::setModuleString(IAssetInformation* information, const _GUID& field, unsigned stringID) {
  unsigned short* text = nullptr;
  // The CXString is built from the text before that is disposed of below; the disposal also runs
  // when the lookup failed.
  if (getUIName(0, stringID, &text) == kcomSuccess && text) setFieldString(information, field, CXString(text));
  uStringDispose(text);
}

tResultCode CJpegImport::getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned width, unsigned height,
                                    void** preview) {
  // Other interfaces are refused before the stream is opened, and `*preview` is then left
  // untouched.
  if (type != IID_IPixmap && type != IID_IColorSyncPixmap) return kcomNotImplemented;
  *preview = nullptr;
  CInterfacePtr<IDataStream> stream;
  CJPEGinfo info;
  // Stricter than readAssetInformation: without a complete scan there is nothing to decode, so a
  // failed scan is a failure here.
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || !quickTest(stream, &info) ||
      !getInformation(stream, &info)) {
    return kcomFailure;
  }
  // This kind writes straight to `*preview` and returns its own result, without the error handling
  // below.
  if (type == IID_IColorSyncPixmap) return CJPEGColorSyncPixmap::createPixmap(stream, info, width, height, preview);
  IPixmap* pixmap = nullptr;
  // Has to be read before the decoding, or an error raised by it could not be told from an older
  // one.
  const bool wasPending = errorPending();
  const tResultCode made = CJPEGPixmap::createPixmap(stream, info, width, height, &pixmap);
  // On a failure the pending error is kept, so that the caller can learn the reason, and
  // `*preview` stays null.
  if (made != kcomSuccess) return made;
  // A scaled attempt that failed before the full-size one succeeded may
  // have left its error: the preview stands.
  ignoreErrorRaisedSince(wasPending);
  *preview = pixmap;
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(CJpegImport, kJpegImportClass, "Orvan.Filter.JPEG.1", "Orvan JPEG Filter", 1,
                          kFilterCategories)

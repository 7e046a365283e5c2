// The preview kinds of EPS and Illustrator files (EpsPreview.h): which
// source is tried first for each kind, the Photoshop and Illustrator
// thumbnails, the TIFF preview of a DOS EPS and the JPEG embedded by one
// page-layout program.

#include "EpsPreview.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "AIThumbnailPixmap.h"
#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "ColorSyncPixmap.h"
#include "EpsImageData.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "ITIFFFilter.h"
#include "PhotoshopResources.h"
#include "PixelSink.h"
#include "SubFilterClassIDs.h"
#include "comsComponentsFactory.h"
#include "flt_PostScript.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Errors are raised in two ways here: uerNoError in the helpers that answer yes or no, epsRaise in
// those that return a result code.
constexpr int kErrBadData = 37;
constexpr int kErrNoMemory = 1000;

// Both DCS kinds count, since either one has plates from which a composite can be built.
bool isDCS(const epsInfoRec& info) { return info.dcsKind == kepsDCS || info.dcsKind == kepsLinoDCS; }

// The image data, or the DCS composite and then the image data.
tResultCode fillSink(epsInfoRec* info, CPSData* reader, CPixelSink* sink) {
  // A DCS composite that fails is no error yet: the file's own image data are still tried, and
  // their result is the one returned.
  if (isDCS(*info) && getPhotoshopPreviewDCS(info, reader, sink) == kcomSuccess) return kcomSuccess;
  return getPhotoshopPreview(reader, sink);
}

// A memory pixmap and its operations for a sink; error 1000 when none can
// be made.
bool newMemoryPixmap(CInterfacePtr<IPixmap>& pixmap, CInterfacePtr<IPixmapOperations>& operations) {
  // QueryInterface runs only once a pixmap exists. Both pointers lead to the same object: the sink
  // writes through `operations`, the caller keeps `pixmap`.
  if (createMemoryPixmapInstance(&pixmap) != kcomSuccess ||
      pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)) != kcomSuccess) {
    uerNoError(kErrNoMemory);
    return false;
  }
  return true;
}

// The pixmap is held locally and detached into *out only after the sink is filled. A failure
// therefore releases it and leaves *out untouched, so getFullPixmap can go on to the next source.
tResultCode getImageDataPixmap(epsInfoRec* info, CPSData* reader, IPixmap** out) {
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<IPixmapOperations> operations;
  if (!newMemoryPixmap(pixmap, operations)) return kcomFailure;
  CDataPixelSinkOps sink(operations, info->iccProfile);
  if (fillSink(info, reader, &sink) != kcomSuccess) return kcomFailure;
  *out = pixmap.detach();
  return kcomSuccess;
}

// The TIFF filter's preview of the TIFF section of a DOS EPS.
tResultCode getTiffPreview(epsInfoRec* info, CPSData* reader, u32 width, u32 height, int tiffArgument,
                           IPixmap** out) {
  tDosEpsHeader header;
  // Both managers are needed: the asset store wraps the TIFF section as an asset, the filter
  // manager supplies the module that reads it. A zero offset or length in the header means there
  // is no TIFF section.
  if (!info->filterMgr || !info->assetStoreMgr || !reader->readDosEpsHeader(&header) || !header.tiffOffset ||
      !header.tiffLength) {
    return kcomFailure;
  }
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAssetAccess> asset;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IFilter1> filter;
  // Each step feeds the next, so the order is fixed: section stream, temporary asset, TIFF module,
  // filter interface. The first failure ends the chain.
  if (!reader->getSubStream(header.tiffOffset, header.tiffLength, &stream) ||
      info->assetStoreMgr->createTempAssetAccessFromData(nullptr, stream, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, &asset) != kcomSuccess ||
      info->filterMgr->getFilterModuleByClassID(CLSID_TiffImport, &module) != kcomSuccess ||
      module->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&filter)) != kcomSuccess) {
    return kcomFailure;
  }
  unsigned formats = 0;
  if (filter->countSupportedFormats(&formats) != kcomSuccess) return kcomFailure;
  CInterfacePtr<ITIFFFilter> tiff;
  // The TIFF interface is optional. Without it the general getPreview below is called, and
  // `tiffArgument` has no effect.
  if (module->QueryInterface(IID_ITIFFFilter, reinterpret_cast<void**>(&tiff)) != kcomSuccess) tiff = nullptr;
  for (unsigned index = 0; index < formats; ++index) {
    void* preview = nullptr;
    const tResultCode result =
        tiff ? tiff->getPreview(asset, index, IID_IPixmap, width, height, tiffArgument, &preview)
             : filter->getPreview(asset, index, IID_IPixmap, width, height, &preview);
    // The first format that yields a pixmap wins. Success with a null preview counts as a miss,
    // and the loop goes on.
    if (result == kcomSuccess && preview) {
      *out = static_cast<IPixmap*>(preview);
      return kcomSuccess;
    }
  }
  return kcomFailure;
}

// After the creator, the byte count of the first "%%BeginBinary:" line:
// 0 (error 37) when the file has no such line.
int findBinaryCount(CPSData* reader, long* count) {
  u8 line[256];
  // The creator must come first: a "%%BeginBinary:" line before it is passed over, and
  // "%%EndSetup" before it ends the search. Once it is known, "%%EndSetup" no longer matters.
  bool isStorm = false;
  while (reader->readLine(line)) {
    if (CPSData::startsWith(line, "%%Creator:")) {
      CPSData::deleteBlanks(line);
      // A matched prefix is taken off the line, so this test sees the text after "%%Creator:". Any
      // other creator ends the search at once.
      if (!CPSData::startsWith(line, "Storm")) return uerNoError(kErrBadData);
      isStorm = true;
    } else if (!isStorm && CPSData::startsWith(line, "%%EndSetup")) {
      return uerNoError(kErrBadData);
    } else if (isStorm && CPSData::startsWith(line, "%%BeginBinary:")) {
      CPSData::deleteBlanks(line);
      // The count may be written as "(12345", "[12345" or the like.
      if (line[0] && line[1] <= 47) line[1] = ' ';
      *count = CPSData::readLong(line);
      return 1;
    }
  }
  return uerNoError(kErrBadData);
}

// The JPEG inside the binary section of a page-layout program's EPS.
tResultCode getEmbeddedJPEG(CPSData* reader, IPixmap** out) {
  long count = 0;
  // findBinaryCount leaves the reader just behind the "%%BeginBinary:" line, so getPos below gives
  // the first byte of the binary section.
  if (!reader->gotoPostScriptStart() || !findBinaryCount(reader, &count)) return kcomFailure;
  if (count < 1) return kcomNotImplemented;
  unsigned long long size = 0;
  if (!reader->getSize(&size)) return kcomFailure;
  const u64 start = reader->getPos();
  // The written count may run past the file, so the file size caps it. With start 1000, count 500
  // and size 1200, end is 1200 and the last position tried is 1198.
  const u64 end = std::min<u64>(size, start + u64(count));
  const u8 marker[2] = {0xFF, 0xD8};
  for (u64 at = start; at + 2 <= end; ++at) {
    // The position is set anew for each candidate, so a test does not depend on where the one
    // before left the reader.
    if (!reader->setPos(at)) break;
    if (!reader->startsWith2(marker, 2)) continue;
    // decodeJPEGData takes a 32-bit length, and a larger one would be cut by the cast below.
    if (end - at > 0xFFFFFFFFu) return kcomFailure;
    std::vector<u8> data;
    try {
      data.resize(end - at);
    } catch (const std::bad_alloc&) {
      return epsRaise(kErrNoMemory);
    }
    // Decoded as the image data are: the JPEG reader core knows that CMYK
    // JPEG data hold their inks inverted.
    CInterfacePtr<IPixmap> pixmap;
    CInterfacePtr<IPixmapOperations> operations;
    // Everything from the marker to the end of the section is read, including what may follow the
    // JPEG.
    if (!reader->read(data.data(), data.size())) return epsRaise(kErrBadData);
    if (!newMemoryPixmap(pixmap, operations)) return kcomFailure;
    CDataPixelSinkOps sink(operations, nullptr);
    if (decodeJPEGData(data.data(), u32(data.size()), &sink) != kcomSuccess) return kcomFailure;
    *out = pixmap.detach();
    return kcomSuccess;
  }
  return epsRaise(kErrBadData);
}

// The order is the preference: image data, then TIFF, then the embedded JPEG, whose result code is
// returned as it is. Only the TIFF source uses the size asked for.
tResultCode getFullPixmap(epsInfoRec* info, CPSData* reader, u32 width, u32 height, int tiffArgument,
                          IPixmap** out) {
  if (getImageDataPixmap(info, reader, out) == kcomSuccess) return kcomSuccess;
  if (getTiffPreview(info, reader, width, height, tiffArgument, out) == kcomSuccess) return kcomSuccess;
  return getEmbeddedJPEG(reader, out);
}

// A copy of `pixmap` with the first and third byte of each pixel swapped:
// the older thumbnail resource keeps its pixels blue, green, red.
tResultCode swapRedAndBlue(IPixmap* pixmap, IPixmap** out) {
  unsigned bits = 0, width = 0, height = 0;
  // Only 24-bit pixmaps are taken, because the swap below counts on three bytes a pixel.
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess || bits != 24) return kcomFailure;
  // Computed in 64 bits so that the check can see a large product: 40000 x 40000 x 3 is
  // 4800000000, over the 32-bit limit, and is refused. Rows are packed without padding, so a width
  // of 5 takes 15 bytes.
  const u64 size = u64(width) * height * 3;
  if (size > 0xFFFFFFFFu) return kcomFailure;
  std::vector<u8> pixels;
  try {
    pixels.resize(size);
  } catch (const std::bad_alloc&) {
    return epsRaise(kErrNoMemory);
  }
  if (pixmap->getPixelsInRect(0, 0, width, height, u32(size), pixels.data()) != kcomSuccess) return kcomFailure;
  // Bytes 10, 20, 30 become 30, 20, 10; the middle one stays.
  for (u64 at = 0; at + 2 < size; at += 3) std::swap(pixels[at], pixels[at + 2]);
  CInterfacePtr<IPixmap> copy;
  CInterfacePtr<IPixmapOperations> operations;
  if (createMemoryPixmapInstance(&copy) != kcomSuccess ||
      copy->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)) != kcomSuccess ||
      operations->setInfo(24, width, height) != kcomSuccess ||
      operations->setPixelsInRect(24, width, height, u32(size), pixels.data(), 0, 0, width, height) != kcomSuccess) {
    return kcomFailure;
  }
  *out = copy.detach();
  return kcomSuccess;
}

// The two sources judge size differently. For 100 x 200 asked, a 128 x 128 Photoshop thumbnail is
// refused, as 128 is under 200, but an Illustrator one passes, since it is not narrower than 100.
tResultCode thumbnailPixmap(epsInfoRec* info, int kind, u32 width, u32 height, CPSData* reader, IPixmap** out) {
  const int requireSize = kind == kepsPreviewLargeThumbnail;
  if (getPhotoshopThumbnail(info, requireSize, width, height, out) == kcomSuccess) return kcomSuccess;
  return AI_GetThumbnailPixmap(reader, width, height, requireSize, out);
}

}  // namespace

tResultCode epsGetPixmap(epsInfoRec* info, CPSData* reader, int kind, u32 width, u32 height, int tiffArgument,
                         IPixmap** out) {
  *out = nullptr;
  // Set up before any source is tried, because a failed source is normal here and must not leave
  // an error behind when a later one succeeds.
  CuerSilentScope silent;
  switch (kind) {
    case kepsPreviewFull:
      return getFullPixmap(info, reader, width, height, tiffArgument, out);
    case kepsPreviewThumbnail:
    case kepsPreviewLargeThumbnail:
      return thumbnailPixmap(info, kind, width, height, reader, out);
    default:
      return kcomNotImplemented;
  }
}

// Uses the image sources of fillSink alone, with no TIFF or JPEG to fall back on. No silent scope
// is set here, so errors follow the caller's mode.
tResultCode epsGetColorSyncPixmap(epsInfoRec* info, CPSData* reader, CColorSyncPixmap* pixmap) {
  CDataPixelSink sink(pixmap);
  return fillSink(info, reader, &sink);
}

tResultCode getPhotoshopThumbnail(epsInfoRec* info, int requireSize, u32 width, u32 height, IPixmap** out) {
  *out = nullptr;
  unsigned char** const resources = info->photoshopResources;
  if (!resources || ommGetHdlSize(resources) == 0) return kcomFailure;
  unsigned char** thumbnail = nullptr;
  // The handle starts empty and is filled by photoshopGetJPEGThumbnail. It is dereferenced only
  // after that call, since a handle's block can move when it grows.
  if (!ommNewHdl(0, 0, &thumbnail)) return kcomFailure;
  bool isOldForm = false;
  tPhotoshopThumbnailHeader header = {};
  tResultCode result = kcomFailure;
  const bool found =
      photoshopGetJPEGThumbnail(*resources, ommGetHdlSize(resources), &isOldForm, thumbnail, &header) &&
      ommGetHdlSize(thumbnail) > 0;
  // Only the longer edges are compared, so orientation does not matter: 160 x 120 satisfies a
  // request for 120 x 160.
  if (found && (!requireSize || std::max(header.width, header.height) >= std::max(width, height))) {
    CInterfacePtr<IPixmap> decoded;
    if (createMemoryPixmapInstanceFromJPEG(*thumbnail, ommGetHdlSize(thumbnail), 0, 0, &decoded) == kcomSuccess) {
      result = isOldForm ? swapRedAndBlue(decoded, out) : kcomSuccess;
      if (!isOldForm) *out = decoded.detach();
    }
  }
  // Every path after the handle is made comes through here, which is why failures above only leave
  // `result` as it was.
  ommDisposeHdl(thumbnail);
  return result;
}

tResultCode AI_GetThumbnailPixmap(CPSData* reader, u32 width, u32 height, int requireSize, IPixmap** out) {
  *out = nullptr;
  if (!reader->gotoPostScriptStart()) return kcomFailure;
  u8 line[256];
  for (;;) {
    if (!reader->readLine(line)) return epsRaise(kErrBadData);
    if (CPSData::startsWith(line, "%AI7_Thumbnail:")) break;
    // `line` holds its length in byte 0 and its text from byte 1. The search covers only the
    // leading comments: an empty line or one not starting with '%' ends it.
    if (line[0] == 0 || line[1] != '%') return epsRaise(kErrBadData);
  }
  // Each readLong takes the next number off the line, so the order of these reads matters: "128 96
  // 8" gives width 128, height 96 and 8 bits.
  const long thumbnailWidth = CPSData::readLong(line), thumbnailHeight = CPSData::readLong(line);
  const long bits = CPSData::readLong(line);
  if (thumbnailWidth <= 0 || thumbnailHeight <= 0 || bits <= 0 || thumbnailWidth > 0xFFFF ||
      thumbnailHeight > 0xFFFF) {
    return epsRaise(kErrBadData);
  }
  if (requireSize && u32(thumbnailWidth) < width && u32(thumbnailHeight) < height) {
    return epsRaise(kErrBadData);
  }
  // The data must begin on the very next line; nothing is skipped.
  if (!reader->readLine(line) || !CPSData::startsWith(line, "%%BeginData:")) return kcomFailure;
  unsigned char** data = nullptr;
  if (!ommNewHdl(0, 0, &data)) return kcomFailure;
  bool ok = true;
  // startsWithChar takes off the leading '%', so the closing "%%EndData" is matched with one '%'
  // and readHex gets bare digits. A line without '%' or the end of the file also ends the data,
  // and what was gathered goes to createPixmap.
  while (ok && reader->readLine(line) && CPSData::startsWithChar(line, '%') && !CPSData::startsWith(line, "%EndData")) {
    ok = CPSData::readHex(line, data);
  }
  const tResultCode result =
      ok ? CAIThumbnailPixmap::createPixmap(data, u32(thumbnailWidth), u32(thumbnailHeight), u32(bits), out)
         : kcomFailure;
  ommDisposeHdl(data);
  return result;
}

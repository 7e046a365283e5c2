// The JPEG filter's write-back (JpegImport.h): the whole file is read into
// a memory image, the IPTC and XMP sub-filters and the TIFF filter write
// the catalog's values into copies of the file's metadata, and the changed
// blocks replace their segments in the image (jpegMarkers.h). Segments are
// inserted behind the first APP0, so that after a write of all four the
// Photoshop resources come first, then EXIF, XMP and the IPTC comment; the
// scan data and every other segment stay as they were.
//
// The file is touched only by the final write, and only when something
// changed. Its original bytes are kept until that write has succeeded: a
// write or size change that fails half way (a full disk, an I/O error)
// puts them back, so that a file is never left cut short or mixed.

#include <algorithm>
#include <cmath>

#include "CInterfacePtr.h"
#include "CommHdlOwner.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "ITIFFFilter.h"
#include "JpegImport.h"
#include "PhotoshopResources.h"
#include "RasterFilterOptions.h"
#include "StreamDataHandles.h"
#include "SubFilterClassIDs.h"
#include "jpegMarkers.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

constexpr u8 kMarkerAPP1 = 0xE1;
constexpr u8 kMarkerAPP13 = 0xED;
constexpr u8 kMarkerCOM = 0xFE;

// Found without its zero byte, written with it.
constexpr char kJFIFSignature[] = "JFIF";
// The XMP namespace identifier of APP1; written with its zero byte.
constexpr char kXMPSignature[] = "http://ns.adobe.com/xap/1.0/";
constexpr u32 kXMPSignatureLength = sizeof kXMPSignature - 1;
constexpr char kExifSignature[] = "Exif\0";  // six bytes with the terminator
constexpr u32 kExifSignatureLength = sizeof kExifSignature;
constexpr char kPhotoshopSignature[] = "Photoshop";
constexpr char kPhotoshopIdentifier[] = "Photoshop 3.0";  // written with its zero
constexpr u8 kIPTCDataset = 0x1C;

// The TIFF structure of a file without EXIF: little-endian, the first IFD
// at 8 with no entries and no next IFD.
constexpr u8 kEmptyExif[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr double kDefaultDensity = 72;
constexpr double kFixedOne = 65536;

u32 roundedDensity(double pixelsPerInch) { return u32(std::clamp(std::lround(pixelsPerInch), 1L, 0xFFFFL)); }

bool emptyHandle(unsigned char** handle) { return ommGetHdlSize(handle) == 0; }

// The information's URL; empty when the field has no value.
CXString urlOfField(IAssetInformation* information) {
  int isSet = 0;
  unsigned short* units = nullptr;
  CXString url;
  if (information->isFieldValueSet(g_fidImageURL, &isSet) == kcomSuccess && isSet &&
      information->getFieldStringValue(g_fidImageURL, &units) == kcomSuccess && units) {
    url = CXString(units);
  }
  uStringDispose(units);
  return url;
}

// Writes `image` over the stream from its start and then gives the stream
// the image's size, so that a shorter image never needs new room. On a
// failure `original` and its size are written back.
bool replaceStreamBytes(IDataStream* stream, unsigned char** image, unsigned char** original) {
  const auto put = [stream](unsigned char** bytes) {
    const CommHdlLock locked(bytes);
    const u32 size = ommGetHdlSize(bytes);
    return stream->setPos(0) == kcomSuccess && stream->write(*bytes, size) == kcomSuccess &&
           stream->setSize(size) == kcomSuccess && stream->flush() == kcomSuccess;
  };
  if (put(image)) return true;
  put(original);
  return false;
}

}  // namespace

// What the steps share: the file's original bytes and their scan, the
// image being edited, the Photoshop resource block (null when the file has
// none and none was needed), and the running flags.
struct CJpegImport::tWriteBack {
  tWriteBack(IDataStream* scanned, const CJPEGinfo& scan) : stream(scanned), info(scan) {}

  IDataStream* const stream;
  const CJPEGinfo& info;
  CommHdlOwner original;
  CommHdlOwner image;
  CommHdlOwner resources;
  bool resourcesChanged = false;
  bool fileChanged = false;
  bool succeeded = true;

  // The payloads of `items` in the original bytes, joined, in *out; false
  // when there are none.
  bool joined(const CItemList& items, unsigned char*** out) const {
    const CommHdlLock locked(original.get());
    return CJPEGinfo::getItemDataHdl(*original.get(), ommGetHdlSize(original.get()), items, out);
  }
  // Takes the outcome of an edit of the image.
  void edited(int done) {
    succeeded = succeeded && done;
    fileChanged = fileChanged || done;
  }
  // Replaces the segments of `marker` that begin with `signature` by
  // `data` behind `identifier`; empty data only delete.
  void replaceSegments(u8 marker, const void* signature, u32 signatureLength, const void* identifier,
                       u32 identifierLength, unsigned char** data) {
    if (!jpegDeleteJPEGMarkerData(image.get(), marker, signature, signatureLength)) {
      succeeded = false;
      return;
    }
    fileChanged = true;
    if (emptyHandle(data)) return;
    const CommHdlLock locked(data);
    edited(jpegWriteMarkerDataBuffer(image.get(), marker, identifier, identifierLength, *data,
                                     ommGetHdlSize(data)));
  }
};

tResultCode CJpegImport::writeAssetInformation(IAssetInformation* information, unsigned, IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  CJPEGinfo info;
  if (!asset || !information || asset->getDataStream(1, &stream) != kcomSuccess || !stream ||
      !quickTest(stream, &info) || !getInformation(stream, &info)) {
    return kcomFailure;
  }
  u32 created = 0, modified = 0;
  {
    CuerSilentScope silence;
    if (asset->getAssetDates(&created, &modified) != kcomSuccess) created = modified = 0;
  }
  tWriteBack write(stream, info);
  if (!getStreamDataHdl(stream, write.original.out()) ||
      !ummNewHdlFromHdl(write.original.get(), write.image.out())) {
    return kcomFailure;
  }
  write.joined(info.m_photoshop, write.resources.out());
  writeURL(write, information);
  if (write.succeeded) writeIPTC(write, asset, information);
  if (write.succeeded) writeXMP(write, information);
  if (write.succeeded) writeEXIF(write, information);
  writePhotoshopResources(write);
  if (!write.succeeded) return kcomFailure;
  // Edits that give the old bytes again (a packet deleted that was not
  // there) leave the file and its date alone.
  if (!write.fileChanged || ummEqualHandle(write.image.get(), write.original.get())) return kcomSuccess;

  if (!replaceStreamBytes(stream, write.image.get(), write.original.get())) return kcomFailure;
  if (modified != 0) {
    // The date is set on the closed file: a later close would stamp it.
    stream = nullptr;
    restoreModificationDate(options(), asset, modified);
  }
  return kcomSuccess;
}

void CJpegImport::writeURL(tWriteBack& write, IAssetInformation* information) {
  CXString old;
  if (!write.resources.get() ||
      !photoshopGetURLString(*write.resources.get(), ommGetHdlSize(write.resources.get()), &old)) {
    return;
  }
  const CXString url = urlOfField(information);
  if (url == old) return;
  write.succeeded = photoshopSetURLString(url, write.resources.get());
  write.resourcesChanged = write.succeeded;
}

void CJpegImport::writeIPTC(tWriteBack& write, IAssetAccess* asset, IAssetInformation* information) {
  tAnpaSource source = kAnpaFromPhotoshop;
  CommHdlOwner before;
  if (!jpegGetAnpaHdl(asset, write.stream, write.info, &source, before.out())) {
    source = kAnpaFromPhotoshop;
    if (!ummNewHdlFromPtr(g_kuiaAnpaHeader, sizeof g_kuiaAnpaHeader, before.out())) {
      write.succeeded = false;
      return;
    }
  }
  CInterfacePtr<IDataStream> fork;
  getRsrcStream(asset, 1, 1, &fork);
  CInterfacePtr<IAssetAccess> temporary;
  if (createAssetAccessFromHdl(before.get(), fork, &temporary) != kcomSuccess || !temporary ||
      callSubFilterIPTC(temporary, 1, information) != kcomSuccess) {
    return;
  }
  CommHdlOwner after;
  if (!getAssetDataHdl(temporary, after.out()) || ommGetHdlSize(after.get()) < sizeof g_kuiaAnpaHeader) {
    write.succeeded = false;
    return;
  }
  if (ummEqualHandle(after.get(), before.get())) return;

  // The file holds the datasets without the envelope header.
  CommHdlOwner iptc;
  write.succeeded = ummNewHdlFromPtr(*after.get() + sizeof g_kuiaAnpaHeader,
                                     ommGetHdlSize(after.get()) - u32(sizeof g_kuiaAnpaHeader), iptc.out());
  int hasJFIF = 0;
  u32 behind = 0;
  if (write.succeeded) {
    write.succeeded = jpegGetOffsetBehindMarker(write.image.get(), kjpegMarkerAPP0, kJFIFSignature,
                                                sizeof kJFIFSignature - 1, &hasJFIF, &behind);
  }
  if (write.succeeded && !hasJFIF) {
    tPhotoshopResolution resolution = {};
    double horizontal = kDefaultDensity, vertical = kDefaultDensity;
    if (write.resources.get() &&
        photoshopGetResInfo(*write.resources.get(), ommGetHdlSize(write.resources.get()), &resolution)) {
      horizontal = resolution.horizontal / kFixedOne;
      vertical = resolution.vertical / kFixedOne;
    }
    // Version 1.02, dots per inch, the densities, no thumbnail.
    const u32 x = roundedDensity(horizontal), y = roundedDensity(vertical);
    const u8 body[] = {1, 2, 1, u8(x >> 8), u8(x), u8(y >> 8), u8(y), 0, 0};
    write.edited(jpegWriteMarkerDataBuffer(write.image.get(), kjpegMarkerAPP0, kJFIFSignature,
                                           sizeof kJFIFSignature, body, sizeof body));
  }
  if (write.succeeded && source == kAnpaFromComments) {
    write.replaceSegments(kMarkerCOM, &kIPTCDataset, 1, nullptr, 0, iptc.get());
  }
  if (write.succeeded && !write.resources.get()) write.succeeded = ommNewHdl(0, 0, write.resources.out());
  if (write.succeeded) write.succeeded = photoshopSetAnpaHdl(iptc.get(), write.resources.get());
  if (write.succeeded) write.resourcesChanged = write.fileChanged = true;
}

void CJpegImport::writeXMP(tWriteBack& write, IAssetInformation* information) {
  CommHdlOwner before;
  write.joined(write.info.m_xmp, before.out());
  CInterfacePtr<IAssetAccess> temporary;
  const tResultCode made =
      before.get() ? createAssetAccessFromHdl(before.get(), nullptr, &temporary) : createEmptyXMPAsset(&temporary);
  CommHdlOwner after;
  // A sub-filter that fails leaves the file's packet alone.
  if (made != kcomSuccess || !temporary || callSubFilter(CLSID_XMPFilter, temporary, 1, information) != kcomSuccess ||
      !getAssetDataHdl(temporary, after.out()) || (before.get() && ummEqualHandle(after.get(), before.get()))) {
    return;
  }
  // The identifier written carries its zero byte; old segments may lack it.
  write.replaceSegments(kMarkerAPP1, kXMPSignature, kXMPSignatureLength, kXMPSignature, kXMPSignatureLength + 1,
                        after.get());
}

void CJpegImport::writeEXIF(tWriteBack& write, IAssetInformation* information) {
  CommHdlOwner before;
  if (!write.joined(write.info.m_exif, before.out()) && !ummNewHdlFromPtr(kEmptyExif, sizeof kEmptyExif, before.out())) {
    write.succeeded = false;
    return;
  }
  CInterfacePtr<IAssetAccess> temporary;
  CommHdlOwner after;
  // Without the TIFF filter the file's EXIF stays as it is.
  if (createAssetAccessFromHdl(before.get(), nullptr, &temporary) != kcomSuccess || !temporary ||
      !writeExifData(information, temporary) || !getAssetDataHdl(temporary, after.out()) ||
      ummEqualHandle(after.get(), before.get())) {
    return;
  }
  write.replaceSegments(kMarkerAPP1, kExifSignature, kExifSignatureLength, kExifSignature, kExifSignatureLength,
                        after.get());
}

void CJpegImport::writePhotoshopResources(tWriteBack& write) {
  if (!write.resources.get() || !write.resourcesChanged || !write.succeeded) return;
  write.replaceSegments(kMarkerAPP13, kPhotoshopSignature, sizeof kPhotoshopSignature - 1, kPhotoshopIdentifier,
                        sizeof kPhotoshopIdentifier, write.resources.get());
}

int CJpegImport::writeExifData(IAssetInformation* information, IAssetAccess* exifBlock) {
  CInterfacePtr<IFilterMgr> manager;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<ITIFFFilter> tiff;
  CInterfacePtr<IFilter1> filter;
  unsigned formats = 0;
  if (!host() || host()->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
      !manager || manager->getFilterModuleByClassID(CLSID_TiffImport, &module) != kcomSuccess || !module ||
      module->QueryInterface(IID_ITIFFFilter, reinterpret_cast<void**>(&tiff)) != kcomSuccess || !tiff ||
      module->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&filter)) != kcomSuccess || !filter ||
      filter->countSupportedFormats(&formats) != kcomSuccess) {
    return 0;
  }
  for (unsigned index = 0; index < formats; ++index) {
    if (tiff->writeAssetInformation(information, index, kTIFFWriteExifOnly, exifBlock) == kcomSuccess) return 1;
  }
  return 0;
}

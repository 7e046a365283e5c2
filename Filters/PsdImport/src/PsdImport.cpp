// The Photoshop filter (PsdImport.h): registration, field values,
// thumbnail, embedded metadata and previews. Reading touches the header,
// the image resources and the first bytes of the layer section; pixels are
// decoded only for the thumbnail and the preview.

#include "PsdImport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "CByteReader.h"
#include "CommHdlOwner.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICCProfile.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MemoryPixmaps.h"
#include "PhotoshopPixmap.h"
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

// {20E66B21-0617-11D4-9039-0080AD80C556}
constexpr _GUID kPsdImportClass = {0x20E66B21, 0x0617, 0x11D4, {0x90, 0x39, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

// The table below passes these lists with their counts taken by std::size, so a value added here
// reaches the field's entry without a second edit.
const u32 kColorModes[] = {0, 1, 2};
// Every value colorModelOf can set (0, 1, 3, 4, 10, 11 and 12) has to be in this list; a new case
// there needs its number here as well.
const u32 kColorModels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The constructor hands this table to the base class, which gets the pointer and not a copy made
// here, so the entries and the lists they point to have static lifetime.
const tFieldEntry3 kFields[] = {
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, std::size(kColorModes), kColorModes, 0, nullptr},
    {g_fidColorModel, 7, 0x28, 0, 0, std::size(kColorModels), kColorModels, 0, nullptr},
    {g_fidClippingPath, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidICCProfileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfLayers, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCompression, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidImageURL, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorChannels, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBitsPerChannel, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPaths, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};

// The position of a row is the format index used throughout the filter.
// getIndSupportedFormatPriority takes index 0 to be PSD, so reordering the rows would move the
// priority to the wrong format.
const tFilterFormatEntry kFormats[] = {
    {"psd", 200, "8BPS", "8BIM", "application/x-photoshop"},
    {"psb", 201, "8BPB", "8BIM", "application/x-photoshop"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// IDs of module strings, turned into text by setModuleString through getUIName.
constexpr unsigned kRawCompressionString = 10047;
constexpr unsigned kPackBitsCompressionString = 10053;
constexpr unsigned kUnnamedClippingPathString = 10071;
// Values of the thumbnail header's format field. getStoredPixmap decodes these two; any other
// value leaves its pixels empty and so ends in kcomFailure.
constexpr u32 kThumbnailRaw = 0;
constexpr u32 kThumbnailJFIF = 1;
constexpr u32 kRGBBits = 24;

// Null stands for a document without image resources. Callers pass the result on together with
// imageResourcesLength and leave it to the photoshop functions to find nothing.
const u8* blockOf(const tPhotoshopInfo& info) { return info.imageResources ? *info.imageResources : nullptr; }

// The colour model field's value for the colour mode; -1 sets none
// (indexed documents, and multichannel ones of other than 3 or 4 channels
// are taken as grey).
int colorModelOf(const tPhotoshopInfo& info) {
  switch (info.colorMode) {
    case kpsdModeBitmap:
    case kpsdModeGrayscale:
      return 0;
    case kpsdModeRGB:
      return 1;
    case kpsdModeCMYK:
      return 3;
    case kpsdModeHSL:
      return 11;
    case kpsdModeHSB:
      return 12;
    case kpsdModeMultichannel:
      // A multichannel document is classed by its channel count: 3 channels give 1 as for RGB, 4
      // give 3 as for CMYK, and any other count, say 5, gives 0 as for grey.
      return info.channels == 3 ? 1 : info.channels == 4 ? 3 : 0;
    case kpsdModeDuotone:
      return 10;
    case kpsdModeLab:
      return 4;
    default:
      // The negative answer fails the test in transferData, which then leaves the field untouched.
      return -1;
  }
}

// The layer count at the start of the layer info, after its length (u32,
// u64 in PSB); negative counts say the first alpha channel is the merged
// image's transparency and count by their absolute value.
bool readLayerCount(const tPhotoshopInfo& info, int* count) {
  // An empty section has no layer info to read, and the bytes at its offset would belong to
  // whatever follows it. False leaves the layer field unset, which differs from a count of 0.
  if (info.layerAndMaskLength == 0) return false;
  u8 bytes[2] = {};
  // Skips the layer info's own length field: with the section data at 1000, the count is read at
  // 1004 in PSD and at 1008 in PSB. This moves the position of the stream shared through the
  // description, so later readers must set their own.
  if (info.stream->setPos(info.layerAndMaskOffset + (info.isPSB() ? 8 : 4)) != kcomSuccess ||
      info.stream->read(bytes, 2) != kcomSuccess) {
    return false;
  }
  // The cast to a signed 16-bit value brings the sign back: the bytes FF FD read as 65533, become
  // -3 and give 3 layers. Negating as int also keeps -32768 in range.
  const auto stored = int16_t(CByteReader(bytes, sizeof bytes).readBE16());
  *count = stored < 0 ? -int(stored) : int(stored);
  return true;
}

// The name of the ICC profile resource; empty when there is none or the
// profile is not accepted.
CXString profileNameOf(const tPhotoshopInfo& info) {
  CXString name;
  unsigned char** data = nullptr;
  if (!photoshopGetICCProfile(blockOf(info), info.imageResourcesLength, &data)) return name;
  // The handle belongs to this function once the lookup has succeeded; the owner frees it on every
  // return below, after the profile object has been released.
  const CommHdlOwner owner(data);
  CICCProfile* const profile = new (std::nothrow) CICCProfile;
  if (!profile) return name;
  // The size test comes first so that an empty resource is never given to the profile parser. A
  // refused profile leaves the name empty, and the object is released either way.
  if (ommGetHdlSize(data) != 0 && profile->initialize(*data, ommGetHdlSize(data), 0)) profile->getProfileName(&name);
  profile->ExternalRelease();
  return name;
}

// Both the call's result and the flag count: a field is settable only when the query succeeds and
// answers yes.
bool canSet(IAssetInformation* information, const _GUID& field) {
  int accepted = 0;
  return information->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

// The raw thumbnail's rows without their padding to `widthBytes`; empty
// when the data hold fewer rows than the header promises.
std::vector<u8> rawThumbnailPixels(const u8* data, u32 size, const tPhotoshopThumbnailHeader& header) {
  const u64 rowBytes = pixmapRowBytes(header.width, header.bitsPerPixel);
  // The stated row must hold at least the pixels it claims, and all rows must lie within the data.
  // Multiplying in 64 bits keeps large header values from wrapping round to a small product that
  // would pass the test.
  if (header.widthBytes < rowBytes || u64(header.widthBytes) * header.height > size) return {};
  std::vector<u8> pixels(rowBytes * header.height);
  for (u32 row = 0; row < header.height; ++row) {
    // Source rows are widthBytes apart and target rows rowBytes apart. With 30 bytes of pixels in
    // rows of 32, row 2 is copied from offset 64 to offset 60.
    std::copy_n(data + u64(row) * header.widthBytes, rowBytes, pixels.data() + row * rowBytes);
  }
  return pixels;
}

// The JFIF thumbnail decoded to 24-bit rows, and their size; empty when
// it does not decode.
std::vector<u8> jfifThumbnailPixels(u8* data, u32 size, u32* width, u32* height) {
  CInterfacePtr<IPixmap> decoded;
  unsigned bits = 0;
  // getInfo must succeed before the buffer is sized, since it supplies the width and height used
  // for that. Both are the decoded image's own and may differ from the thumbnail header's.
  if (createMemoryPixmapInstanceFromJPEG(data, size, 0, 0, &decoded) != kcomSuccess ||
      decoded->getInfo(&bits, width, height) != kcomSuccess) {
    return {};
  }
  std::vector<u8> pixels(pixmapRowBytes(*width, kRGBBits) * *height);
  // The decoder converts to the depth of the rows asked for.
  if (decoded->getPixelsInRect(0, 0, *width, *height, unsigned(pixels.size()), pixels.data()) != kcomSuccess) {
    return {};
  }
  return pixels;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPsdImport, COrvanTarget)
ORVAN_INTERFACE_PART(CPsdImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPsdImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPsdImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPsdImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CPsdImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CPsdImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CPsdImport, IID_IFilter3, IFilter3)
ORVAN_INTERFACE_PART(CPsdImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CPsdImport::CPsdImport()
    : CRasterFilterModule(1, 0, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

// The index is not checked against the format table; any index but 0 gets priority 0.
tResultCode CPsdImport::getIndSupportedFormatPriority(unsigned index, int* priority) {
  *priority = index == 0 ? 1 : 0;
  return kcomSuccess;
}

tResultCode CPsdImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                             IAssetInformation* information) {
  tPhotoshopInfo info;
  // This answer is kept apart and returned at the end, so a failure of getInformation or of a
  // later step doesn't turn a recognised document into an unrecognised one.
  const tResultCode matched = quickTest(asset, formatIndex, 0, &info);
  if (matched == kcomSuccess) {
    // Set before the description is built, so the format is known even when getInformation fails.
    setFileFormat(information, formatIndex);
    if (getInformation(&info) == kcomSuccess) {
      transferData(info, information);
      getThumbnail(info, information);
      readResourceWithSubFilter(info, CLSID_XMPFilter, photoshopGetXMPInfo, information);
      readIPTC(info, asset, information);
      readResourceWithSubFilter(info, CLSID_EXIFFilter, photoshopGetExifInfo, information);
    }
  }
  // Runs on every path, also after a failed quick test, because the description may already hold
  // something by then.
  closePhotoshopInfo(&info);
  return matched;
}

void CPsdImport::transferData(const tPhotoshopInfo& info, IAssetInformation* information) {
  const u8* const block = blockOf(info);
  const u32 blockSize = info.imageResourcesLength;
  CXString url;
  if (photoshopGetURLString(block, blockSize, &url)) setFieldString(information, g_fidImageURL, url);
  setPathFields(info, information);
  tVersionInfo version;
  if (photoshopGetVersionInfo(block, blockSize, &version)) {
    setFieldString(information, g_fidCreatingSoftware, version.reader);
  }
  // Compression values other than 0 and 1 leave the field unset.
  if (info.compression == 0) setModuleString(information, g_fidCompression, kRawCompressionString);
  if (info.compression == 1) setModuleString(information, g_fidCompression, kPackBitsCompressionString);
  if (const int model = colorModelOf(info); model >= 0) information->setFieldEnumValue(g_fidColorModel, model);
  if (int layers = 0; readLayerCount(info, &layers)) information->setFieldIntegerValue(g_fidNumberOfLayers, layers);
  information->setFieldIntegerValue(g_fidColorChannels, info.channels);
  information->setFieldIntegerValue(g_fidBitsPerChannel, info.bitsPerChannel);
  setRasterImageFields(information, info.width, info.height, info.horizontalResolution, info.verticalResolution);
  information->setFieldEnumValue(g_fidColorMode, int(info.colorModeCategory));
  setFieldString(information, g_fidICCProfileName, profileNameOf(info));
}

void CPsdImport::setPathFields(const tPhotoshopInfo& info, IAssetInformation* information) {
  u32 paths = 0;
  photoshopCountPaths(blockOf(info), info.imageResourcesLength, &paths);
  // Without paths the clipping path field stays unset, while the count is still written as 0. With
  // paths but no clipping path name found, a module string takes the name's place.
  if (paths > 0) {
    u8 name[256] = {};
    if (photoshopGetClippingPath(blockOf(info), info.imageResourcesLength, name)) {
      setFieldString(information, g_fidClippingPath, CXString(name));
    } else {
      setModuleString(information, g_fidClippingPath, kUnnamedClippingPathString);
    }
  }
  information->setFieldIntegerValue(g_fidNumberOfPaths, int(paths));
}

void CPsdImport::getThumbnail(const tPhotoshopInfo& info, IAssetInformation* information) {
  // Asked first because a thumbnail may cost decoding the whole merged image, which is wasted when
  // the field can't be set.
  if (!canSet(information, g_fidThumbnail)) return;
  const tRasterFilterOptions options = readRasterFilterOptions(this->options(), kpsdImageComposite);
  // A negative option becomes 0 instead of a huge unsigned edge, and getStoredPixmap takes 0 as no
  // minimum.
  const u32 size = u32(std::max(options.thumbnailSize, 0));
  // Each source option gives its order of attempts, the stored thumbnail
  // of any size coming last where it is a fallback.
  std::vector<int> sources;
  switch (options.thumbnailSource) {
    case kpsdImageComposite:
      sources = {kpsdImageComposite, kpsdImageStoredAnySize};
      break;
    case kpsdImageStoredAnySize:
      sources = {kpsdImageStoredAnySize, kpsdImageComposite};
      break;
    case kpsdImageStoredLargeEnough:
      // For example, with a size of 256 and a stored thumbnail of 160 x 120, the first attempt
      // fails as 160 is below 256, the composite is tried next, and the small thumbnail is used
      // only if that fails too.
      sources = {kpsdImageStoredLargeEnough, kpsdImageComposite, kpsdImageStoredAnySize};
      break;
    default:
      // An unknown option value yields no thumbnail at all.
      return;
  }
  CInterfacePtr<IPixmap> thumbnail;
  {
    // A failed attempt is expected and the next source is tried: nothing
    // raised meanwhile concerns the caller.
    CuerSilentScope silence;
    for (const int source : sources) {
      // The first success ends the search. getImage clears the pointer at the start of each
      // attempt, and layers are not asked for because a thumbnail shows the merged image alone.
      if (getImage(info, source, size, 0, &thumbnail) == kcomSuccess) break;
    }
  }
  if (thumbnail) information->setFieldPixmapValue(g_fidThumbnail, thumbnail);
}

tResultCode CPsdImport::getImage(const tPhotoshopInfo& info, int source, u32 minimumEdge, int withLayers,
                                 IPixmap** pixmap) {
  *pixmap = nullptr;
  // minimumEdge matters only to kpsdImageStoredLargeEnough, and withLayers only to the composite;
  // the other sources ignore them.
  switch (source) {
    case kpsdImageComposite:
      return CPhotoshopPixmap::createPixmap(info, withLayers, pixmap);
    case kpsdImageStoredAnySize:
      return getStoredPixmap(info, 0, pixmap);
    case kpsdImageStoredLargeEnough:
      return getStoredPixmap(info, minimumEdge, pixmap);
    default:
      return kcomFailure;
  }
}

tResultCode CPsdImport::getStoredPixmap(const tPhotoshopInfo& info, u32 minimumEdge, IPixmap** pixmap) {
  *pixmap = nullptr;
  CommHdlOwner data;
  // Starts as an empty handle that photoshopGetJPEGThumbnail fills; the owner frees it on every
  // return.
  if (!ommNewHdl(0, 0, data.out())) return kcomFailure;
  bool isOldForm = false;
  tPhotoshopThumbnailHeader header = {};
  if (!photoshopGetJPEGThumbnail(blockOf(info), info.imageResourcesLength, &isOldForm, data.get(), &header) ||
      header.width == 0 || header.height == 0 || (minimumEdge && std::max(header.width, header.height) < minimumEdge)) {
    return kcomFailure;
  }
  // Taken only after the lookup has filled the handle, as the pointer and size from before it
  // would not describe the thumbnail's data.
  u8* const bytes = *data.get();
  const u32 size = ommGetHdlSize(data.get());
  std::vector<u8> pixels;
  unsigned bits = header.bitsPerPixel;
  u32 width = header.width, height = header.height;
  if (header.format == kThumbnailRaw) {
    pixels = rawThumbnailPixels(bytes, size, header);
  } else if (header.format == kThumbnailJFIF) {
    // The decoded image is scaled to the size the header states.
    pixels = jfifThumbnailPixels(bytes, size, &width, &height);
    bits = kRGBBits;
  }
  // One test covers an unknown format, raw data that are too short and a JFIF stream that does not
  // decode.
  if (pixels.empty()) return kcomFailure;
  // The older resource keeps its pixels blue, green, red.
  if (isOldForm && bits == kRGBBits) {
    // Swaps the first and third byte of each pixel. Stepping by 3 across the whole buffer works
    // because the rows carry no padding; a padded row would shift the colours of those after it.
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
  }
  // The header's size is the pixmap's size and the last pair is that of the rows in `pixels`. For
  // raw data the two are equal.
  return newMemoryPixmap(bits, header.width, header.height, pixels, width, height, pixmap);
}

bool CPsdImport::getAnpaData(const tPhotoshopInfo& info, IAssetAccess* asset, int withHeader, unsigned char*** iptc) {
  *iptc = nullptr;
  unsigned char** data = nullptr;
  // The envelope header is inserted only when the resource was found and the caller wants it. If
  // the insertion fails, the data are dropped rather than returned without their header, and the
  // resource fork is tried next.
  if (photoshopGetAnpaHdl(blockOf(info), info.imageResourcesLength, &data) && withHeader &&
      !ummInsertBytesIntoHandle(data, 0, sizeof g_kuiaAnpaHeader, g_kuiaAnpaHeader)) {
    ommDisposeHdl(data);
    data = nullptr;
  }
  // Reached with no data only, so the image resource takes precedence over the fork. withHeader is
  // passed on, and the caller gets the same form from either source.
  if (!data && getAnpaHdlFromFileRsrc(asset, withHeader, &data) != kcomSuccess) {
    ommDisposeHdl(data);
    data = nullptr;
  }
  *iptc = data;
  return data != nullptr;
}

void CPsdImport::readResourceWithSubFilter(const tPhotoshopInfo& info, _GUID subFilter,
                                           bool (*locate)(const u8*, u32, u32*, u32*),
                                           IAssetInformation* information) {
  u32 offset = 0, length = 0;
  CInterfacePtr<IDataStream> window;
  CInterfacePtr<IAssetAccess> resource;
  // `locate` answers with an offset inside the resource block, so the block's place in the file is
  // added: a block at 34 and an offset of 120 open the window at 154. The steps run in order and
  // the first failure ends the function quietly.
  if (!locate(blockOf(info), info.imageResourcesLength, &offset, &length) ||
      createSubStreamInstance(info.stream, info.imageResourcesOffset + offset, length, &window) != kcomSuccess ||
      createAssetAccessFromStream(window, nullptr, &resource) != kcomSuccess || !resource) {
    return;
  }
  callSubFilter(subFilter, resource, 0, information);
}

void CPsdImport::readIPTC(const tPhotoshopInfo& info, IAssetAccess* asset, IAssetInformation* information) {
  // Declared before `resource` so that it is destroyed after it: the asset built on this handle is
  // released before the handle is freed.
  CommHdlOwner iptc;
  if (!getAnpaData(info, asset, 1, iptc.out())) return;
  CInterfacePtr<IAssetAccess> resource;
  if (createAssetAccessFromHdl(iptc.get(), nullptr, &resource) == kcomSuccess && resource) {
    callSubFilterIPTC(resource, 0, information);
  }
}

void CPsdImport::setModuleString(IAssetInformation* information, const _GUID& field, unsigned stringID) {
  unsigned short* text = nullptr;
  // The field is left alone when the string can't be had; the text is disposed of in both cases.
  if (getUIName(0, stringID, &text) == kcomSuccess && text) setFieldString(information, field, CXString(text));
  uStringDispose(text);
}

tResultCode CPsdImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                   void** preview) {
  // Refuses other interfaces before quickTest touches the asset.
  if (type != IID_IPixmap && type != IID_IColorSyncPixmap) return kcomNotImplemented;
  *preview = nullptr;
  tPhotoshopInfo info;
  tResultCode result = quickTest(asset, formatIndex, 0, &info);
  if (result == kcomSuccess) result = getInformation(&info);
  if (result == kcomSuccess && type == IID_IColorSyncPixmap) {
    // The colour-managed form has no fallback to the stored thumbnail; its failure is the result.
    result = CPSColorSyncPixmap::createPixmap(info, preview);
  } else if (result == kcomSuccess) {
    IPixmap* pixmap = nullptr;
    result = getImage(info, kpsdImageComposite, 0, 1, &pixmap);
    // The stored thumbnail is tried only after the composite has failed, at any size and without
    // layer pages. On success the single reference in `pixmap` passes to the caller.
    if (result != kcomSuccess) result = getImage(info, kpsdImageStoredAnySize, 0, 0, &pixmap);
    if (result == kcomSuccess) {
      // The composite's failure, when the stored thumbnail stood in for
      // it, concerns no caller: the preview stands.
      unsigned pending = 0;
      uerGetError(&pending);
      if (pending != 0) uerIgnoreError();
      *preview = pixmap;
    }
  }
  closePhotoshopInfo(&info);
  return result;
}

ORVAN_IMPLEMENT_CREATABLE(CPsdImport, kPsdImportClass, "Orvan.Filter.Photoshop.1", "Orvan Photoshop Filter", 1,
                          kFilterCategories)

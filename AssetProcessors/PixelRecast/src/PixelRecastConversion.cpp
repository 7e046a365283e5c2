// The pixel converter's conversion entry points (PixelRecast.h): naming and
// making the destination asset, reading the source's preview, and the
// pipeline over a pixmap with the item's resolutions, metadata blocks and
// the preferences' transparency grid.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CApplicationPreferences.h"
#include "CPreferences.h"
#include "CTempFilePixmap.h"
#include "ConversionPipeline.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IAssetInformation.h"
#include "ICategoryList.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "MetadataBlocks.h"
#include "Parameters.h"
#include "PixelConverterAssetInformation.h"
#include "PixelRecast.h"
#include "ScopedHandle.h"
#include "StreamDataHandles.h"
#include "intf_IOptionsWrapper.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The first byte of an IPTC dataset.
constexpr unsigned char kIPTCMarker = 0x1C;

// The colour spaces and depths of a colour-managed preview that the
// pipeline reads as they are.
struct tAcceptedPreview {
  tICCColorSpace colorSpace;
  unsigned bits[2];
};
const tAcceptedPreview kAcceptedPreviews[] = {
    {6, {24, 48}},  {7, {8, 16}},   {10, {32, 64}}, {15, {32, 64}},
    {16, {16, 32}}, {18, {32, 32}}, {19, {40, 40}},
};

bool acceptedPreview(tICCColorSpace colorSpace, unsigned bits) {
  for (const tAcceptedPreview& accepted : kAcceptedPreviews)
    if (accepted.colorSpace == colorSpace && (accepted.bits[0] == bits || accepted.bits[1] == bits)) return true;
  return false;
}

std::string fourCharText(u32 code) {
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// A new UTF-16 copy of `text` in *out when out is given; false when it
// cannot be made.
bool handOut(const CXString& text, unsigned short** out) { return !out || text.getNewUString(out); }

// The name of `source` that a destination is named after: its original
// name, else its name in its container.
CXString sourceNameOf(IAssetAccess* source) {
  CInterfacePtr<IAssetAccess2> named;
  unsigned short* name = nullptr;
  if (source->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) != kcomSuccess ||
      named->getAssetOriginalName(&name) != kcomSuccess || !name) {
    uStringDispose(name);
    name = nullptr;
    if (source->getNameInContainer(&name) != kcomSuccess) name = nullptr;
  }
  const CXString text = name ? CXString(name) : CXString();
  uStringDispose(name);
  return text;
}

// The real value of `field` when it is set, else 0.
double resolutionOf(IAssetInformation* information, const _GUID& field) {
  int set = 0;
  double value = 0;
  if (information->isFieldValueSet(field, &set) != kcomSuccess || !set ||
      information->getFieldRealValue(field, &value) != kcomSuccess)
    return 0;
  return value;
}

u32 ceilDiv(u32 value, u32 divisor) { return u32((u64(value) + divisor - 1) / divisor); }

// The largest reduction (2, 4 or 8) of the picture that still holds the
// conversion's pixels in both directions, else 1: a smaller picture is
// decoded faster and reduced with less work, while a conversion to the full
// size or larger reads the full size as ever.
u32 reductionFor(tPixelSize picture, IAssetInformation* information, const CParameters& parameters) {
  CParameters resolved(parameters);
  {
    CuerSilentScope silent;
    if (!resolveParameterUnits(picture, resolutionOf(information, g_fidHorizontalResolution),
                               resolutionOf(information, g_fidVerticalResolution), &resolved))
      return 1;
  }
  const tPixelSize planned = plannedSize(picture, resolved);
  if (planned.width == 0) return 1;
  const double cropWidth = std::max(0.0, resolved.m_cropLeft) + std::max(0.0, resolved.m_cropRight);
  const double cropHeight = std::max(0.0, resolved.m_cropTop) + std::max(0.0, resolved.m_cropBottom);
  // A cropped picture keeps a pixel to spare, for the rounding of the
  // crops scaled to the reduction.
  const double spare = cropWidth > 0 || cropHeight > 0 ? 1 : 0;
  u32 reduction = 1;
  for (u32 next = 2; next <= 8; next *= 2) {
    const double width = ceilDiv(picture.width, next) - cropWidth / next - spare;
    const double height = ceilDiv(picture.height, next) - cropHeight / next - spare;
    if (width >= planned.width && height >= planned.height) reduction = next;
  }
  return reduction;
}

// Whether `pixmap` is the picture reduced by at most `reduction`, as a
// filter decodes it at a smaller scale; a filter may also give it whole.
bool holdsReduction(IPixmap* pixmap, tPixelSize picture, u32 reduction) {
  unsigned bits = 0, width = 0, height = 0;
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess) return false;
  for (u32 scale = 1; scale <= reduction; scale *= 2)
    if (width == ceilDiv(picture.width, scale) && height == ceilDiv(picture.height, scale)) return true;
  return false;
}

// The IPTC datasets of a stream in the form of the "VlmIPTC" asset's data:
// what follows its four leading bytes, when that starts a dataset.
void takeIPTC(IDataStream* stream, CScopedHandle* handle) {
  CuerSilentScope silent;
  if (!getStreamDataHdlFrom(stream, sizeof kIPTCSeed, handle->out())) return;
  if ((*handle->get())[0] != kIPTCMarker) {
    ommDisposeHdl(handle->get());
    *handle->out() = nullptr;
  }
}

// The data stream of a metadata block's temporary asset; null when it has
// none.
CInterfacePtr<IDataStream> dataOf(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  if (asset) asset->getDataStream(0, &stream);
  return stream;
}

}  // namespace

// A missing key is no error: the pack is asked first.
CXString CPixelRecast::parameterTextOf(IPack* pack) {
  CXString text;
  int has = 0;
  if (pack && pack->hasKey("Parm"_4cc, &has) == kcomSuccess && has) pack->getString("Parm"_4cc, &text);
  return text;
}

tResultCode CPixelRecast::getDestinationInfoByName(const CXString& sourceName, const CXString& parameterText,
                                                   unsigned short** name, unsigned short** extension,
                                                   unsigned short** type, unsigned short** creator) {
  CParameters parameters;
  {
    // Only the format matters here; the conversion reports a bad item.
    CuerSilentScope silent;
    parameters.initFromString(parameterText);
  }
  const tFormatValue& format = g_formatValues[parameters.m_format < kFormatCount ? parameters.m_format : 0];
  CXString destination = sourceName;
  const int dot = sourceName.lastIndexOf(CXString("."), sourceName.length());
  if (dot >= 0 && dot >= int(sourceName.length()) - 5)
    destination = sourceName.substring(0, dot + 1) + CXString(format.extension);
  return handOut(destination, name) && handOut(CXString(format.extension), extension) &&
                 handOut(CXString(fourCharText(format.fileType).c_str()), type) &&
                 handOut(CXString(fourCharText(format.creator).c_str()), creator)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CPixelRecast::getDestinationInfo(IAssetAccess* source, const CXString& parameters, unsigned short** name,
                                             unsigned short** extension, unsigned short** type,
                                             unsigned short** creator) {
  if (!source) return kcomFailure;
  return getDestinationInfoByName(sourceNameOf(source), parameters, name, extension, type, creator);
}

tResultCode CPixelRecast::createDestinationAsset(IAssetAccess* source, const CXString& parameters,
                                                 IAssetAccess* container, IAssetAccess** out) {
  *out = nullptr;
  unsigned short* texts[4] = {};
  CInterfacePtr<IAssetAccess> model;
  tResultCode result = !m_storeMgr || !container ? kcomFailure
                                                 : getDestinationInfo(source, parameters, &texts[0], &texts[1],
                                                                      &texts[2], &texts[3]);
  if (result == kcomSuccess)
    result = m_storeMgr->createTempAssetAccessFromData(&texts[0], nullptr, nullptr, &texts[2], &texts[3], &texts[1],
                                                       nullptr, nullptr, &model);
  for (unsigned short* text : texts) uStringDispose(text);
  if (result != kcomSuccess || !model) return kcomFailure;
  result = container->createRelatedAsset(ID_AssetRelationContains, 0, model, out);
  {
    CuerSilentScope silent;
    model->deleteAsset();
  }
  if (result == kcomSuccess && *out) return kcomSuccess;
  *out = nullptr;
  return kcomFailure;
}

tResultCode CPixelRecast::convertAssetInContainer(IAssetAccess* source, IAssetInformation* information,
                                                  const CXString& parameterText, IAssetAccess* container,
                                                  int interactive, IAssetAccess** out) {
  *out = nullptr;
  if (parameterText.isEmpty()) {
    // Interactive callers would get the dialog, which gives nothing.
    if (!interactive) {
      CXString cause("no parameters");
      uerNoErrorParam(kPixelRecastParameterError, &cause);
    }
    return kcomFailure;
  }
  CInterfacePtr<IAssetAccess> created;
  if (!source || createDestinationAsset(source, parameterText, container, &created) != kcomSuccess) return kcomFailure;
  CParameters parameters;
  int converted = 0;
  {
    CInterfacePtr<IDataStream> data;
    converted = created->getDataStream(1, &data) == kcomSuccess && data && parameters.initFromString(parameterText) &&
                convertLocalAsset(source, information, nullptr, nullptr, parameters, data);
  }
  if (!converted) {
    // The data stream is let go first: a store may not delete an open file.
    CuerSilentScope silent;
    created->deleteAsset();
    return kcomFailure;
  }
  *out = created.detach();
  return kcomSuccess;
}

tResultCode CPixelRecast::processAsset(IAssetAccess* source, IAssetInformation* information, IPackSDK* pack,
                                       IAssetAccess* container, int interactive, int* done, IAssetAccess** out) {
  CInterfacePtr<IPack> full;
  if (pack) pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&full));
  CXString text = parameterTextOf(full);
  if (text.isEmpty()) CParameters().getAsString(&text);
  const tResultCode result = convertAssetInContainer(source, information, text, container, interactive, out);
  if (result == kcomSuccess && done) *done = 1;
  return result;
}

tResultCode CPixelRecast::writePixmapToStream(IUnknown* pixmap, IAssetInformation* information, IDataStream* iptc,
                                              IDataStream* xmp, const CXString& parameterText,
                                              IDataStream* destination) {
  CInterfacePtr<IPixmap> plain;
  if (pixmap) pixmap->QueryInterface(IID_IPixmap, reinterpret_cast<void**>(&plain));
  CParameters parameters;
  if (!destination || !parameters.initFromString(parameterText)) return kcomFailure;
  // A pixmap that only answers IICCPixmap is read through a copy that
  // answers both.
  if (!plain && !CTempFilePixmap::newObject(pixmap, &plain)) return kcomFailure;
  return convertLocalPixmap(plain, information, iptc, xmp, parameters, destination, nullptr) ? kcomSuccess
                                                                                             : kcomFailure;
}

tResultCode CPixelRecast::writePixmapToAsset(IUnknown* pixmap, IAssetInformation* information, IDataStream* iptc,
                                             IDataStream* xmp, const CXString& parameters, IAssetAccess* destination) {
  CInterfacePtr<IDataStream> data;
  if (!destination || destination->getDataStream(1, &data) != kcomSuccess || !data) return kcomFailure;
  return writePixmapToStream(pixmap, information, iptc, xmp, parameters, data);
}

CInterfacePtr<IPixmap> CPixelRecast::previewOf(IAssetAccess* source, const CParameters& parameters,
                                               unsigned width) {
  CInterfacePtr<IAssetAccess> shown;
  if (parameters.m_useColorManagement) {
    CuerSilentScope silent;
    CInterfacePtr<IUnknown> managed;
    CInterfacePtr<IICCPixmap> icc;
    unsigned bits = 0, shownWidth = 0, height = 0;
    tICCColorSpace colorSpace = 0;
    if (m_filterMgr->getPreview(source, IID_IColorSyncPixmap, width, 0, reinterpret_cast<void**>(&managed), &shown) ==
            kcomSuccess &&
        managed && managed->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)) == kcomSuccess &&
        icc->getInfo(&bits, &shownWidth, &height, &colorSpace) == kcomSuccess && acceptedPreview(colorSpace, bits)) {
      // The pipeline reads an IPixmap, which a colour-managed preview need
      // not answer.
      CInterfacePtr<IPixmap> copy;
      CTempFilePixmap::newObject(icc, &copy);
      return copy;
    }
  }
  shown = nullptr;
  CInterfacePtr<IPixmap> plain;
  unsigned bits = 0, shownWidth = 0, height = 0;
  if (m_filterMgr->getPreview(source, IID_IPixmap, width, 0, reinterpret_cast<void**>(&plain), &shown) != kcomSuccess ||
      !plain || plain->getInfo(&bits, &shownWidth, &height) != kcomSuccess)
    return CInterfacePtr<IPixmap>();
  // A copy would only move the pixels, unless the preview also answers
  // IICCPixmap, which the copy hides as the pipeline would otherwise see it.
  CInterfacePtr<IICCPixmap> icc;
  if (plain->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)) != kcomSuccess) return plain;
  CInterfacePtr<IPixmap> copy;
  CTempFilePixmap::newObject(plain, &copy);
  return copy;
}

int CPixelRecast::convertLocalAsset(IAssetAccess* source, IAssetInformation* information, IDataStream* iptc,
                                    IDataStream* xmp, const CParameters& parameters, IDataStream* output) {
  if (!m_filterMgr) return 0;
  if (parameters.m_assetVersion != 0) {
    CuerSilentScope silent;
    CInterfacePtr<IAssetAccessVersions> versions;
    if (source->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)) == kcomSuccess)
      versions->useVersion(parameters.m_assetVersion);
  }
  // What the filters read gives the picture's size, and without the item's
  // information the resolutions.
  CInterfacePtr<IAssetInformation> read;
  CPixelConverterAssetInformation* readObject = nullptr;
  if (!CPixelConverterAssetInformation::newObject(&read, &readObject) && !information) return 0;
  if (read) {
    CuerSilentScope silent;
    m_filterMgr->readAssetInformation(source, read);
  }
  IAssetInformation* const used = information ? information : static_cast<IAssetInformation*>(read);
  tPixelSize picture = {};
  const u32 reduction = readObject && readObject->pixelSize(&picture.width, &picture.height)
                            ? reductionFor(picture, used, parameters)
                            : 1;
  if (reduction > 1) {
    const CInterfacePtr<IPixmap> reduced = previewOf(source, parameters, ceilDiv(picture.width, reduction));
    if (reduced && holdsReduction(reduced, picture, reduction))
      return convertLocalPixmap(reduced, used, iptc, xmp, parameters, output, &picture);
  }
  const CInterfacePtr<IPixmap> pixmap = previewOf(source, parameters, 0);
  if (!pixmap) return 0;
  return convertLocalPixmap(pixmap, used, iptc, xmp, parameters, output, nullptr);
}

void CPixelRecast::takeTransparencyGrid(CParameters* parameters) {
  CuerSilentScope silent;
  CInterfacePtr<IOptionsWrapper> wrapper;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CApplicationPreferences> application;
  unsigned short size = 0;
  unsigned light = 0, dark = 0;
  if (m_options && m_options->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper)) == kcomSuccess &&
      wrapper->getPreferences(&preferences) == kcomSuccess && preferences &&
      preferences->getApplicationPreferences(&application) && application->getPreviewTransparencyGridSize(&size) &&
      application->getTransparencyPattern(&light, &dark)) {
    parameters->m_gridSize = size;
    parameters->m_gridColor1 = light;
    parameters->m_gridColor2 = dark;
    return;
  }
  parameters->m_showTransparencyGrid = 0;
}

int CPixelRecast::convertLocalPixmap(IPixmap* pixmap, IAssetInformation* information, IDataStream* iptc,
                                     IDataStream* xmp, const CParameters& given, IDataStream* output,
                                     const tPixelSize* reducedFrom) {
  CParameters parameters(given);
  double horizontal = 0, vertical = 0;
  CInterfacePtr<IAssetAccess> iptcAsset, xmpAsset;
  CInterfacePtr<IDataStream> iptcData(iptc), xmpData(xmp);
  if (information) {
    CInterfacePtr<ICategoryList> categories;
    const bool record =
        information->QueryInterface(IID_ICategoryList, reinterpret_cast<void**>(&categories)) == kcomSuccess;
    horizontal = resolutionOf(information, g_fidHorizontalResolution);
    vertical = resolutionOf(information, g_fidVerticalResolution);
    if (record && parameters.m_storeIPTC && getIPTCInfo(m_storeMgr, m_filterMgr, information, &iptcAsset))
      iptcData = dataOf(iptcAsset);
    if (record && parameters.m_storeXMP && getXMPInfo(m_storeMgr, m_filterMgr, information, &xmpAsset))
      xmpData = dataOf(xmpAsset);
  }
  CScopedHandle iptcHandle, xmpHandle;
  takeIPTC(iptcData, &iptcHandle);
  {
    CuerSilentScope silent;
    getStreamDataHdlFrom(xmpData, 0, xmpHandle.out());
  }
  if (parameters.m_showTransparencyGrid) takeTransparencyGrid(&parameters);
  if (output->setPos(0) != kcomSuccess || output->setSize(0) != kcomSuccess) return 0;
  if (reducedFrom)
    return bProcessReducedPixmapToFormat(pixmap, *reducedFrom, parameters, iptcHandle.get(), xmpHandle.get(), output,
                                         horizontal, vertical);
  return bProcessPixmapToFormat(pixmap, parameters, iptcHandle.get(), xmpHandle.get(), output, horizontal, vertical);
}

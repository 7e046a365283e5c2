// The watermark processor's run (WatermarkStamper.h): reading the source's
// format, decoding it into the canvas, stamping, writing through the pixel
// converter with the source's metadata, and naming and making the
// destination; and the last parameters in the preferences.

#include <algorithm>
#include <memory>

#include "AssetFormatInfo.h"
#include "CPrefs.h"
#include "IAssetAccess.h"
#include "IPixelAssetConvert.h"
#include "IPixmap.h"
#include "WatermarkPayload.h"
#include "WatermarkPixmap.h"
#include "WatermarkStamper.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"

using watermark::CParameters;

namespace {

// The size of a watermark of `width` x `height` scaled to the target
// `targetWidth` x `targetHeight` as the scale flags say (watermark::kScale*);
// the watermark's own size when it stays as it is.
struct tSize {
  u32 width;
  u32 height;
};
// Picks the edge to match, then derives the other from the watermark's proportions. Both `width`
// and `height` must be nonzero, since one of them is a divisor; watermarkImage checks this first.
tSize scaledSize(u32 targetWidth, u32 targetHeight, u32 width, u32 height, u32 flags) {
  const bool shortEdge = (flags & watermark::kScaleShortEdge) != 0;
  const bool enlargeOnly = (flags & watermark::kScaleEnlargeOnly) != 0;
  // Without the short-edge flag the target's longer edge decides, with it the shorter one. For a
  // 3000 x 2000 target and a 600 x 300 watermark, the long edge gives 3000 x 1500. The short edge
  // gives 4000 x 2000, which is wider than the target and is cropped when composited.
  const bool fitWidth = shortEdge ? targetWidth <= targetHeight : targetWidth >= targetHeight;
  if (fitWidth) {
    // With enlarge-only, a watermark already at least as wide as the target keeps its size.
    if (targetWidth == width || (enlargeOnly && targetWidth <= width)) return {width, height};
    // The product is formed in 64 bits because two 32-bit sizes can overflow: 70000 x 70000 is 4.9
    // billion. The lower bound of 1 keeps very flat watermarks visible: 1000 x 5 fitted to width
    // 100 would otherwise get height 0.
    return {targetWidth, std::max<u32>(1, u32(u64(targetWidth) * height / width))};
  }
  if (targetHeight == height || (enlargeOnly && targetHeight <= height)) return {width, height};
  return {std::max<u32>(1, u32(u64(targetHeight) * width / height)), targetHeight};
}

// Takes over `units`: the text is copied and the original disposed, so the caller must not use the
// pointer afterwards. Null gives an empty string.
CXString takeText(unsigned short* units) {
  const CXString text = units ? CXString(units) : CXString();
  uStringDispose(units);
  return text;
}

// A new UTF-16 copy of `text` in *out when out is given; false when it
// cannot be made.
bool handOut(const CXString& text, unsigned short** out) { return !out || text.getNewUString(out); }

// Prefers the original name and falls back to the name in the container when the source lacks
// IAssetAccess2, the call fails or it gives no text. If both fail the result is empty.
CXString sourceNameOf(IAssetAccess* source) {
  CInterfacePtr<IAssetAccess2> named;
  unsigned short* name = nullptr;
  if (source->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) == kcomSuccess &&
      named->getAssetOriginalName(&name) == kcomSuccess && name)
    return takeText(name);
  // A failed call may still have set the pointer, so it is disposed and cleared before being
  // reused for the second query.
  uStringDispose(name);
  name = nullptr;
  return source->getNameInContainer(&name) == kcomSuccess ? takeText(name) : takeText(nullptr);
}

}  // namespace

// The road for settings in string form: it parses them and hands over to processAssetInContainer.
// *out is cleared first, so every failure leaves it null.
tResultCode CWatermarkStamper::convertAssetInContainer(IAssetAccess* source, IAssetInformation* information,
                                                       const CXString& text, IAssetAccess* container,
                                                       IAssetAccess** out) {
  if (out) *out = nullptr;
  CParameters parameters(m_storeMgr);
  if (text.isEmpty()) {
    // Interactive callers would get the dialog, which gives nothing.
    if (updGetProductHasUI()) {
      // The stored parameters are loaded into a local object only; the call still fails, without
      // setting an error of its own here.
      CParameters last(m_storeMgr);
      loadOptionsFromPrefs(&last);
    } else {
      CXString cause("no parameters");
      uerNoErrorParam(kWatermarkError, &cause);
    }
    return kcomFailure;
  }
  // A single refused item stops the run before the source is opened or a destination made.
  if (!parameters.initFromString(text)) return kcomFailure;
  return processAssetInContainer(source, parameters, information, container, out) ? kcomSuccess : kcomFailure;
}

tResultCode CWatermarkStamper::processAsset(IAssetAccess* source, IAssetInformation* information, IPackSDK* pack,
                                            IAssetAccess* container, int* done, IAssetAccess** out) {
  if (out) *out = nullptr;
  // Unlike the string form, reading the pack has no result that is checked here; the run starts
  // with whatever settings the object then holds.
  const CParameters parameters(m_storeMgr, pack);
  if (!processAssetInContainer(source, parameters, information, container, out)) return kcomFailure;
  // Written on success only, so a caller has to set it to 0 beforehand to tell the cases apart.
  if (done) *done = 1;
  return kcomSuccess;
}

CInterfacePtr<IPixmap> CWatermarkStamper::watermarkImage(const CParameters& parameters, u32 width, u32 height) {
  CInterfacePtr<IPixmap> image;
  // A path wins over the image embedded in the parameters; the embedded one is used only when the
  // path is empty.
  const int had = parameters.m_imagePath.isEmpty()
                      ? parameters.getImagePixmap(&image)
                      : CWatermarkPixmap::newObject(parameters.m_imagePath, m_storeMgr, &image);
  unsigned depth = 0, imageWidth = 0, imageHeight = 0;
  // Empty pictures are refused here because scaledSize divides by the width or height.
  if (!had || image->getInfo(&depth, &imageWidth, &imageHeight) != kcomSuccess || imageWidth == 0 ||
      imageHeight == 0)
    return CInterfacePtr<IPixmap>();
  if (!(parameters.m_scaleFlags & watermark::kScaleImage)) return image;
  const tSize size = scaledSize(width, height, imageWidth, imageHeight, parameters.m_scaleFlags);
  // When scaling changes nothing, the image itself is returned and no second picture is built in
  // memory.
  if (size.width == imageWidth && size.height == imageHeight) return image;
  CInterfacePtr<IPixmap> scaled;
  CInterfacePtr<IPixmapOperations> operations;
  // The new pixmap gets its size and the image's own depth before it is filled. The scaling
  // happens in setPixmapInRect, which is given the whole image and a rectangle of the new size.
  // Any failed step gives null, which ends the run.
  if (createMemoryPixmapInstance(&scaled) != kcomSuccess ||
      scaled->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)) != kcomSuccess ||
      operations->setInfo(depth, size.width, size.height) != kcomSuccess ||
      operations->setPixmapInRect(image, 0, 0, size.width, size.height) != kcomSuccess)
    return CInterfacePtr<IPixmap>();
  return scaled;
}

// Runs in a fixed order: read the format, decode into the canvas, stamp the image, then the text
// over it, find the converter, make the destination and write. The destination comes late on
// purpose: all earlier returns leave nothing in the container to remove.
int CWatermarkStamper::processAssetInContainer(IAssetAccess* source, const CParameters& parameters,
                                               IAssetInformation* information, IAssetAccess* container,
                                               IAssetAccess** out) {
  if (out) *out = nullptr;
  CAssetFormatInfo format;
  if (!out || !source || !container || !m_storeMgr || !format.readInfo(source)) return 0;
  // Only for these three formats does the canvas answer IICCPixmap and so offer its sRGB profile
  // to the converter.
  const bool offerProfile = format.m_format == CAssetFormatInfo::kJPEG || format.m_format == CAssetFormatInfo::kTIFF ||
                            format.m_format == CAssetFormatInfo::kPNG;
  CWatermarkPixmap* canvasObject = nullptr;
  // The 1 asks for an expanded canvas of 24 or 32 bits, the only depths that addImage and addText
  // accept.
  if (!CWatermarkPixmap::newObject(source, 1, offerProfile, m_storeMgr, &canvasObject)) return 0;
  CInterfacePtr<IPixmap> canvas;
  // The interface pointer takes its reference before the creation reference is released. From then
  // on `canvas` alone keeps the object alive, and canvasObject is valid only as long as it does.
  canvasObject->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&canvas));
  canvasObject->ExternalRelease();
  unsigned depth = 0, width = 0, height = 0;
  canvasObject->getInfo(&depth, &width, &height);

  // Tests the low byte, the part that addImage uses, so 256 counts as 0. At zero opacity the image
  // is not even loaded, and a missing one cannot fail the run.
  if (parameters.m_imageEnabled && u8(parameters.m_imageOpacity) != 0) {
    const CInterfacePtr<IPixmap> image = watermarkImage(parameters, width, height);
    if (!image || !canvasObject->addImage(image, parameters.m_imageOpacity, parameters.getImageHPos(),
                                          parameters.getImageVPos()))
      return 0;
  }
  // Text that is disabled, empty or fully transparent is skipped before its payload is built.
  if (parameters.m_textEnabled && !parameters.m_textContent.isEmpty() && u8(parameters.m_textOpacity) != 0) {
    CXString payload;
    // The configured text is not drawn directly: createPayload makes the final text from it, the
    // process ID and the asset information. Failure ends the run, while an empty payload just
    // means that no text is drawn.
    if (!createPayload(parameters.m_textContent, parameters.m_processID, information, &payload)) return 0;
    if (!payload.isEmpty() && !canvasObject->addText(payload, parameters.m_textOpacity, parameters.m_textPosition,
                                                     parameters.m_fitImageSize, parameters.m_font))
      return 0;
  }

  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IPixelAssetConvert> converter;
  CXString converterParameters;
  // All that the writing needs is gathered before the destination exists: the converter module,
  // its pixel interface and the parameter string describing the source's format.
  if (m_storeMgr->getModule(CLSID_PixelRecast, &module) != kcomSuccess || !module ||
      module->QueryInterface(IID_IPixelAssetConvert, reinterpret_cast<void**>(&converter)) != kcomSuccess ||
      !format.createParametersString(&converterParameters))
    return 0;
  CInterfacePtr<IAssetAccess> destination;
  if (!createDestinationAsset(source, container, &destination)) return 0;
  CInterfacePtr<IDataStream> iptc, xmp;
  // std::addressof passes the smart pointers themselves, whereas & on them is used elsewhere here
  // to get the address of the raw interface pointer. No result is checked, so a source without
  // IPTC or XMP is still converted.
  format.getMetadataStreams(source, std::addressof(iptc), std::addressof(xmp));
  // The converter reads any object that answers IPixmap through this
  // argument; the canvas answers IICCPixmap only with a profile.
  IICCPixmap* const pixels = reinterpret_cast<IICCPixmap*>(static_cast<IUnknown*>(static_cast<IPixmap*>(canvas)));
  // The additional metadata is written only after the converter has succeeded, as it goes into the
  // asset the converter has just filled. Failure of either step counts as failure of the whole.
  const bool written = converter->writePixmapToAsset(pixels, information, iptc, xmp, converterParameters,
                                                     destination) == kcomSuccess &&
                       format.writeAdditionalMetadata(source, destination);
  if (!written) {
    // The half-written destination is removed, and errors from the deletion are silenced.
    CuerSilentScope silent;
    destination->deleteAsset();
    return 0;
  }
  *out = destination.detach();
  // The detached pointer passes its reference to the caller, so leaving the function does not
  // release the destination.
  return 1;
}

tResultCode CWatermarkStamper::getDestinationInfoByName(const CXString& sourceName, const CXString& sourceType,
                                                        const CXString& sourceCreator, unsigned short** name,
                                                        unsigned short** extension, unsigned short** type,
                                                        unsigned short** creator) {
  // A dot that starts the name begins no extension.
  const int dot = sourceName.lastIndexOf(CXString("."));
  // For "photo.v2.jpg" the last dot is at 8 and the extension is "jpg". ".profile" has its dot at
  // 0 and "photo" has none, so both give an empty extension. The name handed out keeps its
  // extension.
  const CXString found = dot > 0 ? sourceName.substring(u32(dot) + 1, sourceName.length()) : CXString();
  // Stops at the first copy that fails; texts already handed out remain the caller's to free even
  // then.
  return handOut(sourceName, name) && handOut(found, extension) && handOut(sourceType, type) &&
                 handOut(sourceCreator, creator)
             ? kcomSuccess
             : kcomFailure;
}

tResultCode CWatermarkStamper::getDestinationInfo(IAssetAccess* source, unsigned short** name,
                                                  unsigned short** extension, unsigned short** type,
                                                  unsigned short** creator) {
  if (!source) return kcomFailure;
  unsigned short* macType = nullptr;
  unsigned short* macCreator = nullptr;
  CXString typeText, creatorText;
  {
    // A source without Macintosh information is an ordinary case: the error is silenced and both
    // texts stay empty.
    CuerSilentScope silent;
    if (source->getMacFileInfo(&macType, &macCreator) == kcomSuccess) {
      typeText = macType ? CXString(macType) : CXString();
      creatorText = macCreator ? CXString(macCreator) : CXString();
    }
  }
  // Disposed outside the success branch, so whatever a failed call may have left is released too.
  uStringDispose(macType);
  uStringDispose(macCreator);
  return getDestinationInfoByName(sourceNameOf(source), typeText, creatorText, name, extension, type, creator);
}

// Builds a temporary asset carrying only the names and types, and lets the container create the
// real destination from it as a model.
int CWatermarkStamper::createDestinationAsset(IAssetAccess* source, IAssetAccess* container, IAssetAccess** out) {
  *out = nullptr;
  // Starting from null makes the common clean-up loop valid even when getDestinationInfo fails
  // after filling only some entries.
  unsigned short* texts[4] = {};
  CInterfacePtr<IAssetAccess> model;
  tResultCode result = getDestinationInfo(source, &texts[0], &texts[1], &texts[2], &texts[3]);
  if (result == kcomSuccess)
    result = m_storeMgr->createTempAssetAccessFromData(&texts[0], nullptr, nullptr, &texts[2], &texts[3], &texts[1],
                                                       nullptr, nullptr, &model);
  for (unsigned short* text : texts) uStringDispose(text);
  if (result != kcomSuccess || !model) return 0;
  result = container->createRelatedAsset(ID_AssetRelationContains, 0, model, out);
  {
    // The model is deleted whether or not the container accepted it, and a failed deletion does
    // not change the result.
    CuerSilentScope silent;
    model->deleteAsset();
  }
  // Success without an asset counts as failure, so callers can use *out whenever this returns 1.
  if (result == kcomSuccess && *out) return 1;
  *out = nullptr;
  return 0;
}

int CWatermarkStamper::saveOptionsToPrefs(const CParameters& parameters) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IPackSDK> packSDK;
  CPrefs prefs;
  // The preference is written as the last step of the chain, so a failure while building the pack
  // leaves the previously stored parameters in place.
  return createRecPackInstance(&pack) == kcomSuccess &&
         pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&packSDK)) == kcomSuccess &&
         parameters.saveToIPackSDK(0, packSDK) && prefs.setPrefPack(g_oidLastParamters, pack);
}

int CWatermarkStamper::loadOptionsFromPrefs(CParameters* parameters) {
  // Resetting first means that a missing entry yields the defaults, and that a pack which cannot
  // be fetched returns 0 with the defaults rather than old values in the object.
  parameters->reset();
  CPrefs prefs;
  if (!prefs.prefValueExists(g_oidLastParamters)) return 1;
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IPackSDK> packSDK;
  if (!prefs.getPrefPack(g_oidLastParamters, &pack) ||
      pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&packSDK)) != kcomSuccess)
    return 0;
  return parameters->initFromIPackSDK(packSDK);
}

// COpenXMLPresentationBuild (OpenXMLPresentationBuild.h), the picture
// road: the source's own PNG or JPEG data, or a picture the pixel
// converter makes (as a processor with its own pack, or from the source's
// preview), measured and placed on a slide of its own. An embedded
// picture is made in the temporary folder and goes once its slide is in;
// a linked one is copied or made beside the destination and stays there.

#include "IAssetProcessor.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPixelAssetConvert.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "AssetFilePaths.h"
#include "OpenXMLPackagePaths.h"
#include "OpenXMLPresentationBuild.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorker.h"
#include "OpenXMLZipEntries.h"
#include "jpegUtils.h"
#include "osFileSpec.h"
#include "ofiFiles.h"
#include "ospAppFolders.h"
#include "pngUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kErrorPicture = 17;
constexpr unsigned kErrorPictureSlide = 18;
constexpr unsigned kErrorImageMaster = 20;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kPointsPerInch = 72;

bool failed(tResultCode result) { return comFailed(result); }

// The picture's size in inches, from its pixels and resolution (72 per
// inch for PNG, and for JPEG without a usable one of its own).
int pictureInches(IDataStream* data, bool png, double* width, double* height) {
  u32 pixelsWide = 0, pixelsHigh = 0, bits = 0;
  double xDpi = 0, yDpi = 0;
  int colour = 0;
  if (png ? !pngGetInfoStream(data, &pixelsWide, &pixelsHigh, &bits, &colour)
          : !jpegGetInfoStream(data, &pixelsWide, &pixelsHigh, &bits, &xDpi, &yDpi)) {
    return 0;
  }
  *width = pixelsWide / (xDpi > 1 ? xDpi : kPointsPerInch);
  *height = pixelsHigh / (yDpi > 1 ? yDpi : kPointsPerInch);
  return pixelsWide > 0 && pixelsHigh > 0;
}

// The placement word of the builder's picture slides.
unsigned placementOf(const COpenXMLPresentationProcParams& p) {
  const bool fractions = p.m_marginUnit == COpenXMLPresentationProcParams::kUnitFraction;
  return (fractions ? 0x80000000u : 0) | (p.m_scaleDown ? 0x10000u : 0) | (p.m_scaleUp ? 0x20000u : 0) |
         (p.m_horizontal == 1 ? 0x1u : 0) | (p.m_horizontal == 2 ? 0x2u : 0) | (p.m_vertical == 1 ? 0x100u : 0) |
         (p.m_vertical == 2 ? 0x200u : 0);
}

// The name without the folders before it and without its extension.
CXString descriptionOf(const CXString& name) {
  const u32 from = u32(name.lastIndexOf('/') + 1);
  CXString description = name.substring(from, name.length() - from);
  const int32 dot = description.lastIndexOf('.');
  return dot >= 1 ? description.substring(0, u32(dot)) : description;
}

// The slide that shows the picture, placed after the parameters.
int addSlide(COpenXMLWorker* target, const COpenXMLPresentationProcParams& p, IAssetAccess* picture,
             const CXString& name, const CXString& description, double width, double height, unsigned mode,
             IAssetAccess* master) {
  const double scale = p.m_marginUnit == COpenXMLPresentationProcParams::kUnitCentimetre ? kCentimetresPerInch : 1;
  return target->presAddPictureSlide(picture, name, description, width, height, mode, placementOf(p),
                                     p.m_left / scale, p.m_top / scale, p.m_right / scale, p.m_bottom / scale,
                                     master);
}

}  // namespace

int COpenXMLPresentationBuild::processorPicture(IAssetAccess* source, IAssetAccess* folder,
                                                IAssetAccess** picture) const {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetProcessor> processor;
  CuerSilentScope silent;
  int done = 0;
  return !failed(m_manager->getModule(CLSID_PixelRecast, &module)) && module &&
         !failed(module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor))) && processor &&
         !failed(processor->processAsset(source, nullptr, m_params.m_converterPack, 0, folder, 0, &done, picture)) &&
         *picture;
}

int COpenXMLPresentationBuild::convertedPicture(IAssetAccess* source, IAssetAccess* folder,
                                                IAssetAccess** picture) const {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IPixelAssetConvert> converter;
  CInterfacePtr<IFilterMgr> filters;
  if (failed(m_manager->getModule(CLSID_PixelRecast, &module)) || !module ||
      failed(module->QueryInterface(IID_IPixelAssetConvert, reinterpret_cast<void**>(&converter))) || !converter ||
      failed(m_manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters))) || !filters) {
    return 0;
  }
  // The converter's writer takes colour-managed pixmaps: a preview that
  // does not answer that interface gives no picture.
  CInterfacePtr<IPixmap> preview;
  CInterfacePtr<IICCPixmap> pixmap;
  unsigned bits = 0, width = 0, height = 0;
  if (failed(filters->getPreview(source, IID_IPixmap, 0, 0, reinterpret_cast<void**>(&preview), nullptr)) ||
      !preview || failed(preview->getInfo(&bits, &width, &height)) ||
      failed(preview->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&pixmap))) || !pixmap) {
    return 0;
  }
  const CXString parameters(bits == 32 || bits == 16 ? "Format=PNG CSExclude=8"
                                                     : "Format=JPEG JPEGQuality=10 CSExclude=8");
  if (failed(converter->createDestinationAsset(source, parameters, folder, picture)) || !*picture) return 0;
  if (!failed(converter->writePixmapToAsset(pixmap, nullptr, nullptr, nullptr, parameters, *picture))) return 1;
  deleteQuietly(*picture);
  (*picture)->Release();
  *picture = nullptr;
  return 0;
}

int COpenXMLPresentationBuild::pictureFolder(IAssetAccess** folder, int* created) const {
  *folder = nullptr;
  *created = 0;
  if (fileLinkMode() != kLinkToPart && !m_params.zipOutput()) {
    CXString path;
    return openMediaFolder(folder, &path, created);
  }
  CXString temporary;
  return ospGetTempDir(0, &temporary) && openNative(temporary, folder);
}

int COpenXMLPresentationBuild::makePicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture,
                                           int* made) {
  *picture = nullptr;
  *made = 0;
  const bool noConversionText = m_params.m_pixelConversion.isEmpty();
  const bool byProcessor = noConversionText && m_params.m_preprocess && m_params.m_converterPack;
  if (!byProcessor) {
    CInterfacePtr<IDataStream> data;
    if (failed(source->getDataStream(0, &data)) || !data) return 0;
    if (noConversionText && (pngIsPNGStream(data) || jpegIsJPEGStream(data))) {
      if (fileLinkMode() == kLinkToPart || m_params.zipOutput()) {
        source->AddRef();
        *picture = source;
        return 1;
      }
      data = nullptr;
      *made = copyInto(folder, source, picture);
      return *made;
    }
  }
  *made = 1;
  return byProcessor ? processorPicture(source, folder, picture) : convertedPicture(source, folder, picture);
}

int COpenXMLPresentationBuild::measurePicture(IAssetAccess* picture, double* width, double* height,
                                              IAssetAccess** master) const {
  // The picture is measured as what its data are: a converter's pack may
  // ask for PNG as well as for JPEG.
  CInterfacePtr<IDataStream> data;
  if (failed(picture->getDataStream(0, &data)) || !data || !pictureInches(data, pngIsPNGStream(data), width, height)) {
    uerNoError(kErrorPicture);
    return 0;
  }
  if ((m_params.m_layout & COpenXMLPresentationProcParams::kLayoutImageMaster) &&
      !openNative(m_params.m_imageMaster, master)) {
    uerNoError(kErrorImageMaster);
    return 0;
  }
  return 1;
}

int COpenXMLPresentationBuild::copyImage(IAssetAccess* picture, const CXString& name, IAssetAccess* destination) {
  double width = 0, height = 0;
  CInterfacePtr<IAssetAccess> master;
  if (!measurePicture(picture, &width, &height, &master)) return 0;
  const unsigned mode = fileLinkMode();
  if (mode == kLinkToPart) return addPictSlideToFile(picture, master, destination, name, descriptionOf(name), width, height);
  // A linked picture is named by its path, which the link holds as it is
  // (file URL) or relative to the destination.
  CXString path;
  CXString target;
  CXString destinationPath;
  if ((mode == kLinkAsPath && !renameAsset(picture)) || !assetPath(picture, &path)) {
    uerNoError(kErrorPictureSlide);
    return 0;
  }
  target = path;
  if (mode == kLinkAsPath && (!assetPath(destination, &destinationPath) || !buildRelativePath(destinationPath, &target))) {
    uerNoError(kErrorPictureSlide);
    return 0;
  }
  return addPictSlideToFile(picture, master, destination, target, path, width, height);
}

int COpenXMLPresentationBuild::addPictSlideToFile(IAssetAccess* picture, IAssetAccess* master,
                                                  IAssetAccess* destination, const CXString& name,
                                                  const CXString& description, double width, double height) {
  COpenXMLWorker target;
  if (!target.init(destination, containerPath(destination)) || !settleLinkedFiles(&target, destination) ||
      !addSlide(&target, m_params, picture, name, description, width, height, fileLinkMode(), master) ||
      !writeWorkerSafely(&target, destination, 0)) {
    uerNoError(kErrorPictureSlide);
    return 0;
  }
  return 1;
}

int COpenXMLPresentationBuild::copyImageToZip(IAssetAccess* picture, const CXString& name, IAssetAccess* zip) {
  double width = 0, height = 0;
  CInterfacePtr<IAssetAccess> master;
  if (!measurePicture(picture, &width, &height, &master)) return 0;
  // The archive is read and written whole once the slide is in; until
  // then nothing of it changes.
  CZipEntryList entries;
  CXString entry;
  CInterfacePtr<IDataStream> data;
  CInterfacePtr<IDataStream> presentation;
  COpenXMLWorker target;
  const CXString presentationName = presentationEntryName();
  if (!openZip(zip, &entries) || !pictureEntryName(picture, &entries, &entry) ||
      !presentationStream(&entries, presentationName, &presentation) || failed(picture->getDataStream(0, &data)) ||
      !data || !zipAddStream(data, entry, m_params.m_zipEncoding, &entries) || !target.init(presentation) ||
      !linkFilesIntoZip(&target, &entries) ||
      !addSlide(&target, m_params, picture, entry, descriptionOf(name), width, height, kLinkAsPath, master) ||
      !writePresentationEntry(&target, &entries, presentationName)) {
    uerNoError(kErrorPictureSlide);
    return 0;
  }
  return 1;
}

int COpenXMLPresentationBuild::copyAssetPreview(IAssetAccess* source, IAssetAccess* destination) {
  CXString name = nameInContainer(source);
  if (name.isEmpty()) name = CXString("image.jpeg");
  CInterfacePtr<IAssetAccess> folder;
  int folderCreated = 0;
  if (!pictureFolder(&folder, &folderCreated)) return 0;
  CInterfacePtr<IAssetAccess> picture;
  int made = 0;
  int added = makePicture(source, folder, &picture, &made) && picture;
  if (!added) uerNoError(kErrorPicture);
  added = added && (m_params.zipOutput() ? copyImageToZip(picture, name, destination)
                                         : copyImage(picture, name, destination));
  const bool linked = fileLinkMode() != kLinkToPart && !m_params.zipOutput();
  // A picture made for the slide has served once an embedded slide is in;
  // a linked one is what the slide shows.
  if (made && (!added || !linked)) deleteQuietly(picture);
  if (!added) {
    if (folderCreated) removeMadeFolder(folder);
    return 0;
  }
  const bool asked = !(m_params.m_output & COpenXMLPresentationProcParams::kOutputZip) &&
                     (m_params.m_output & COpenXMLPresentationProcParams::kOutputRelativePaths) &&
                     m_params.m_insertMode == 1;
  if (asked && folderCreated && !m_extraAssets.add(folder)) return 0;
  if (asked && linked && !m_params.m_useMediaDir && !m_extraAssets.add(picture)) return 0;
  return 1;
}

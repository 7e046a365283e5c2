// CPresentationBuild (PresentationBuild.h), the picture road: the folder a
// picture file is written to, the three ways a picture is made (the pixel
// converter as a processor, the source's own PNG or JPEG data, or the
// source's preview converted by the pixel converter) and the image slide
// that shows it.

#include "AssetFilePaths.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPixelAssetConvert.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IAssetProcessor.h"
#include "PresentationBuild.h"
#include "jpegUtils.h"
#include "ofiFiles.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"
#include "pngUtils.h"
#include "uerErrors.h"

namespace {

bool failed(tResultCode result) { return comFailed(result); }

// A name that stays one folder level below the container.
bool isOneFolderLevel(const CXString& name) {
  return name.indexOf('/') < 0 && name != CXString(".") && name != CXString("..");
}

CInterfacePtr<IAssetAccess> openFolder(IAssetStoreMgr* manager, const CXString& path) {
  osFileSpec location(path);
  CInterfacePtr<IAssetAccess> folder;
  if (failed(manager->createNativeFileAssetAccess(&location, &folder))) folder = nullptr;
  return folder;
}

// Whether the source's data is a PNG or JPEG image; 0 when its data
// stream cannot be opened.
int isPNGOrJPEG(IAssetAccess* source, bool* image) {
  CInterfacePtr<IDataStream> data;
  if (failed(source->getDataStream(0, &data)) || !data) return 0;
  *image = pngIsPNGStream(data) || jpegIsJPEGStream(data);
  return 1;
}

}  // namespace

int CPresentationBuild::mediaFolderName(CXString* name) const {
  const bool withName = m_params.m_mediaFolderWithName != 0;
  if (!isOneFolderLevel(m_params.m_mediaFolder) || (withName && !isOneFolderLevel(m_params.m_fileName))) return 0;
  *name = withName ? m_params.m_mediaFolder + m_params.m_fileName : m_params.m_mediaFolder;
  return isOneFolderLevel(*name);
}

int CPresentationBuild::mediaFolder(IAssetAccess** folder) {
  *folder = nullptr;
  CInterfacePtr<IAssetAccess> opened;
  if (m_params.m_insertMode == CPowerPointProcParams::kInsertContainer) {
    opened = m_container;
  } else if (m_params.m_insertMode == CPowerPointProcParams::kInsertMediaFolder) {
    CXString base, name, path;
    if (!mediaFolderName(&name) || failed(getCXPathFromAsset(m_container, 0, &base)) ||
        !ofiAppendFileOrFolder(base, name, &path)) {
      return 0;
    }
    if (!ofiExistsFolder(path)) {
      if (!ofiCreateFolder(path)) return 0;
      m_createdFolder = path;
      opened = openFolder(m_manager, path);
      if (!opened || !m_extraOutputs.add(opened)) return 0;
    } else {
      opened = openFolder(m_manager, path);
    }
  } else {
    CXString path;
    if (!ospGetTempDir(0, &path)) return 0;
    opened = openFolder(m_manager, path);
  }
  if (!opened) return 0;
  *folder = opened.detach();
  return 1;
}

int CPresentationBuild::processorPicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture) {
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetProcessor> processor;
  if (failed(m_manager->getModule(CLSID_PixelRecast, &module)) || !module ||
      failed(module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor))) || !processor) {
    return 0;
  }
  CuerSilentScope silent;
  int done = 0;
  return !failed(processor->processAsset(source, nullptr, m_params.m_pixelConverterPack, 0, folder, 0, &done,
                                         picture)) &&
         *picture;
}

int CPresentationBuild::convertedPicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture) {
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

int CPresentationBuild::makePicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture, int* made) {
  *picture = nullptr;
  *made = 1;
  const bool noConverterText = m_params.m_pixelConverterText.isEmpty();
  if (noConverterText && m_params.m_preprocessPictures && m_params.m_pixelConverterPack) {
    return processorPicture(source, folder, picture);
  }
  bool image = false;
  if (noConverterText && !isPNGOrJPEG(source, &image)) return 0;
  if (!image) return convertedPicture(source, folder, picture);
  if (m_params.m_insertMode == CPowerPointProcParams::kInsertTemporary) {
    *made = 0;
    source->AddRef();
    *picture = source;
    return 1;
  }
  if (failed(folder->createRelatedAsset(ID_AssetRelationContains, 0, source, picture)) || !*picture) return 0;
  if (!failed((*picture)->copyFrom(source))) return 1;
  deleteQuietly(*picture);
  (*picture)->Release();
  *picture = nullptr;
  return 0;
}

int CPresentationBuild::copyAssetPreview(IAssetAccess* source, IAssetAccess* destination) {
  CInterfacePtr<IAssetAccess> folder, picture;
  int made = 0;
  const unsigned outputsBefore = m_extraOutputs.size();
  m_createdFolder = CXString();
  const int found = mediaFolder(&folder);
  // A media folder this step created goes again when the step fails, so
  // that a failed run leaves the container as it was; the store's access
  // deletes files only, so the folder, which the step made with the file
  // system, goes the same way.
  const auto fail = [&](int error) {
    if (error) uerNoError(error);
    if (m_extraOutputs.size() > outputsBefore) m_extraOutputs.remove(outputsBefore, nullptr);
    if (!m_createdFolder.isEmpty()) {
      CuerSilentScope silent;
      ofiDeleteFolder(m_createdFolder);
    }
    return 0;
  };
  if (!found) return fail(0);
  if (!makePicture(source, folder, &picture, &made) || !picture) return fail(kpptErrNoPicture);
  int added = copyImage(picture, destination);
  if (added && m_params.m_insertMode == CPowerPointProcParams::kInsertContainer) added = m_extraOutputs.add(picture);
  // A picture in the temporary folder has served once its slide is in.
  const bool temporary = m_params.m_insertMode == CPowerPointProcParams::kInsertTemporary;
  if (made && (temporary || !added)) deleteQuietly(picture);
  return added ? 1 : fail(kpptErrImageSlideNotAdded);
}

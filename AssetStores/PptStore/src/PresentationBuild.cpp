// CPresentationBuild (PresentationBuild.h): classifying sources, finding
// and creating the destination, the single-asset road, the slide and
// presentation copies, adding an image slide and the result.

#include "PresentationBuild.h"

#include "AssetFilePaths.h"
#include "CCollectionAssetAccess.h"
#include "CListOf.h"
#include "CSlide.h"
#include "IPowerPointAssetAccess.h"
#include "InterfaceQueries.h"
#include "PowerPointApp.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Turns one source asset into slides of a presentation file in the container. convertSingleAsset
// classifies the source, looks for the destination by name and creates it when there is none, then
// either copies the source file whole or sends it to the copy function for its kind. Those
// functions work on file paths and drive the presentation application, so assets are first
// resolved to local files. Small scope objects delete temporary copies, close files and quit the
// application on every return, which makes their order of declaration part of the logic.
constexpr double kCentimetresPerInch = 2.54;

bool failed(tResultCode result) { return comFailed(result); }


// The path of a local file for an asset: its native file, the asset
// itself when it is a POSIX file, or a temporary copy that is deleted when
// this object goes.
class CLocalFile {
 public:
  CLocalFile(IAssetStoreMgr* manager, IAssetAccess* asset) { m_ok = find(manager, asset); }
  ~CLocalFile() { deleteQuietly(m_copy); }
  CLocalFile(const CLocalFile&) = delete;
  CLocalFile& operator=(const CLocalFile&) = delete;

  bool ok() const { return m_ok; }
  const unsigned short* path() const { return m_path.getUCharPtrReadOnlyTerminated(); }

 private:
  bool find(IAssetStoreMgr* manager, IAssetAccess* asset) {
    // Starts as the asset itself and is replaced by its native file where there is one. A native
    // interface that delivers no file is a failure and does not fall back to the asset.
    CInterfacePtr<IAssetAccess> file(asset);
    const CInterfacePtr<INativeFileAssetAccess> native = partOf<INativeFileAssetAccess>(asset, IID_INativeFileAssetAccess);
    if (native && (failed(native->getFileAssetAccess(&file)) || !file)) return false;
    if (!partOf<IUnixFileAssetAccess>(file, IID_IUnixFileAssetAccess)) {
      // Only an asset that is no POSIX file is copied. m_copy stays null otherwise, so the
      // destructor deletes the temporary copy and never the source.
      if (failed(manager->createTempAssetAccessCopy(file, IID_IUnixFileAssetAccess, &m_copy)) || !m_copy) return false;
      file = m_copy;
    }
    // An empty path counts as failure, so path() can be passed to the application once ok() is
    // true.
    return !failed(getCXPathFromAsset(file, 0, &m_path)) && !m_path.isEmpty();
  }

  CInterfacePtr<IAssetAccess> m_copy;
  CXString m_path;
  bool m_ok = false;
};

// A started application, quit when this object goes; every call runs
// with the thread's errors silenced, since a failing application is the
// step's failure and not an error of its own.
class CStartedApp {
 public:
  CStartedApp() { m_started = app.StartApp(); }
  ~CStartedApp() {
    // An application that did not start must not be told to quit.
    if (m_started) app.QuitApp();
  }
  CStartedApp(const CStartedApp&) = delete;
  CStartedApp& operator=(const CStartedApp&) = delete;

  bool started() const { return m_started; }

  // Declared before the application, so it is built first and destroyed last; errors stay silent
  // while the application is started, used, quit and destroyed.
  CuerSilentScope silent;
  CPowerPoint app;

 private:
  int m_started = 0;
};

// An open file of a started application, closed when this object goes.
class COpenFile {
 public:
  COpenFile(CPowerPoint& app, const unsigned short* path, int mode) : m_app(app) { m_open = app.Open(path, mode); }
  ~COpenFile() {
    if (m_open) m_app.Close();
  }
  COpenFile(const COpenFile&) = delete;
  COpenFile& operator=(const COpenFile&) = delete;

  bool open() const { return m_open; }

 private:
  // Only a reference: the application object must outlive this one, so declare the file after it
  // in the same scope or in an inner one.
  CPowerPoint& m_app;
  int m_open = 0;
};

CXString destinationPath(IAssetAccess* destination) {
  CXString path;
  // A failed lookup gives the empty path, the one failure sign the callers test for.
  if (failed(getCXPathFromAsset(destination, 0, &path))) path = CXString();
  return path;
}

}  // namespace

// Accepts null and ignores the result of the deletion, so cleanup never replaces the outcome or
// the error of the step that led to it.
void deleteQuietly(IAssetAccess* asset) {
  if (!asset) return;
  CuerSilentScope silent;
  asset->deleteAsset();
}

CPresentationBuild::CPresentationBuild(IAssetStoreMgr* manager, const CPowerPointProcParams& params,
                                       IAssetAccess* container)
    : m_manager(manager), m_params(params), m_container(container) {}

CXString CPresentationBuild::buildPPTName(const CXString& fileName) {
  if (fileName.isEmpty()) return CXString("_noname.ppt");
  const int32 dot = fileName.lastIndexOf('.');
  // A dot counts as the start of an extension only within the last five characters. "report.pptx"
  // has length 11 and its dot at 6, which is 11 - 5, and becomes "report.ppt"; "photo.backup" has
  // its dot at 5, below 7, and becomes "photo.backup.ppt". The 64-bit subtraction lets names
  // shorter than five go negative instead of wrapping.
  const bool extension = dot >= 0 && int64(dot) >= int64(fileName.length()) - 5;
  return (extension ? fileName.substring(0, u32(dot)) : fileName) + CXString(".ppt");
}

int CPresentationBuild::getAssetType(IAssetAccess* source, tPptSourceKind* kind) const {
  if (!source) return 0;
  *kind = kpptSourcePicture;
  // Slides are recognised by their interface before the source is tested for being a presentation.
  // Whatever is neither keeps the picture kind, so 0 is returned only for a null source; a refused
  // presentation still answers 1.
  if (partOf<IPowerPointAssetAccess>(source, IID_IPowerPointAssetAccess)) {
    *kind = kpptSourceSlide;
  } else if (CPowerPoint::isPowerPoint(source, 0)) {
    *kind = m_params.m_acceptPresentations ? kpptSourcePresentation : kpptSourceRefused;
  }
  return 1;
}

int CPresentationBuild::getDestinationAsset(const CXString& name, IAssetAccess** found) const {
  *found = nullptr;
  CInterfacePtr<IAssetAccess> asset;
  unsigned short* units = nullptr;
  {
    // Finding nothing is an ordinary answer here and must not show up as an error.
    CuerSilentScope silent;
    if (!name.getNewUString(&units) ||
        failed(m_container->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &asset))) {
      asset = nullptr;
    }
  }
  uStringDispose(units);
  // An asset of the right name that is no presentation counts as not found.
  if (!asset || !CPowerPoint::isPowerPoint(asset, 0)) return 0;
  *found = asset.detach();
  return 1;
}

int CPresentationBuild::createDestinationAsset(const CXString& name, int empty, IAssetAccess** made) const {
  *made = nullptr;
  unsigned short* texts[4] = {};
  const CXString values[4] = {name, CXString("SLD8"), CXString("PPT3"), CXString("ppt")};
  int described = 1;
  // After the first failed conversion no further text is made. The remaining slots stay null, and
  // the loop below disposes of all four either way.
  for (int index = 0; index < 4; ++index) described = described && values[index].getNewUString(&texts[index]);
  CInterfacePtr<IAssetAccess> model, created;
  described = described && !failed(m_manager->createTempAssetAccessFromData(&texts[0], nullptr, nullptr, &texts[1],
                                                                            &texts[2], &texts[3], nullptr, nullptr,
                                                                            &model)) &&
              model;
  for (unsigned short* text : texts) uStringDispose(text);
  if (!described) return 0;
  const bool createdOk =
      !failed(m_container->createRelatedAsset(ID_AssetRelationContains, 0, model, &created)) && created;
  // The model only describes the file to create, so it is deleted whether or not the container
  // accepted it.
  deleteQuietly(model);
  if (!createdOk) return 0;
  if (empty) {
    const CXString path = destinationPath(created);
    int written = 0;
    {
      // The inner scope makes the application quit before the container is asked for the file
      // again.
      CStartedApp app;
      written = !path.isEmpty() && app.started() && app.app.NewEmptyPresentation(path.getUCharPtrReadOnlyTerminated());
    }
    // The file now holds a presentation: the container is asked for it
    // again so that the access knows what it holds.
    if (!written || !getDestinationAsset(name, &created)) {
      deleteQuietly(created);
      return 0;
    }
  }
  *made = created.detach();
  return 1;
}

int CPresentationBuild::convertSingleAsset(IAssetAccess* source, IAssetAccess** destination) {
  *destination = nullptr;
  tPptSourceKind kind = kpptSourcePicture;
  if (!getAssetType(source, &kind)) return 0;
  if (kind == kpptSourceRefused) {
    uerNoError(kpptErrPresentationNotAccepted);
    return 0;
  }
  // Checked before anything is made: the folder's name comes from the
  // caller and must not lead out of the container.
  CXString folderName;
  if (m_params.m_insertMode == CPowerPointProcParams::kInsertMediaFolder && !mediaFolderName(&folderName)) {
    uerNoError(kpptErrNoParameters);
    return 0;
  }
  const CXString name = buildPPTName(m_params.m_fileName);
  CInterfacePtr<IAssetAccess> target;
  // An existing presentation is added to. If the copy fails it is not deleted, since this call did
  // not make it.
  if (getDestinationAsset(name, &target)) {
    if (!copySourceToDest(kind, source, target)) return 0;
    *destination = target.detach();
    return 1;
  }
  // For a new file, a slide or presentation source can simply become the destination. A picture
  // needs a presentation to be inserted into, which is why only that case asks
  // createDestinationAsset for an empty one.
  const bool whole = kind == kpptSourceSlide || kind == kpptSourcePresentation;
  if (!createDestinationAsset(name, whole ? 0 : 1, &target)) return 0;
  // copyFrom brings over all slides of a presentation, so the first-page option is met by removing
  // the others afterwards.
  const int put = whole ? !failed(target->copyFrom(source)) &&
                              (kind != kpptSourcePresentation || !m_params.m_firstPage || keepFirstSlideOnly(target))
                        : copySourceToDest(kind, source, target);
  if (!put) {
    // The file was created by this call, so a failed attempt removes it again.
    deleteQuietly(target);
    return 0;
  }
  *destination = target.detach();
  return 1;
}

int CPresentationBuild::keepFirstSlideOnly(IAssetAccess* destination) const {
  const CXString path = destinationPath(destination);
  if (path.isEmpty()) return 0;
  CStartedApp app;
  if (!app.started()) return 0;
  // Declared after the application, so the file is closed before the application quits.
  COpenFile file(app.app, path.getUCharPtrReadOnlyTerminated(), 1);
  CListOf<CSlide> slides;
  if (!file.open() || !app.app.GetSlideIDs(&slides)) return 0;
  // Starts at 1 to keep the first slide; with three slides, those at 1 and 2 go. The list was read
  // beforehand and holds slide IDs, so a deletion does not shift the ones still to come.
  for (u32 index = 1; index < slides.count; ++index) {
    if (!app.app.DeleteSlide(long(slides.elements[index].slideID))) return 0;
  }
  // The deletions are made in the open presentation, so the result of saving it decides whether
  // this step succeeded.
  return app.app.Save();
}

int CPresentationBuild::copySourceToDest(tPptSourceKind kind, IAssetAccess* source, IAssetAccess* destination) {
  switch (kind) {
    case kpptSourceSlide:
      return copySlide(source, destination);
    case kpptSourcePresentation:
      return copyPresentation(source, destination);
    case kpptSourcePicture:
      return copyAssetPreview(source, destination);
    // convertSingleAsset has already turned this kind away; should it arrive here, nothing is
    // copied and the answer is 0.
    case kpptSourceRefused:
      break;
  }
  return 0;
}

CXString CPresentationBuild::slideMediaFolder() const {
  if (m_params.m_insertMode != CPowerPointProcParams::kInsertMediaFolder) return CXString();
  // The two parts are joined without a separator: folder "media/" and file name "deck" give
  // "media/deck". Other insert modes give the empty text above.
  return m_params.m_mediaFolderWithName ? m_params.m_mediaFolder + m_params.m_fileName : m_params.m_mediaFolder;
}

int CPresentationBuild::copySlide(IAssetAccess* source, IAssetAccess* destination) const {
  const CInterfacePtr<IPowerPointAssetAccess> slideAccess =
      partOf<IPowerPointAssetAccess>(source, IID_IPowerPointAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> inside = partOf<IAssetAccessInAsset>(source, IID_IAssetAccessInAsset);
  CSlide slide;
  CInterfacePtr<IAssetAccess> host;
  // The slide ID means something only inside its own presentation, so both the slide record and
  // the host file are needed.
  if (!slideAccess || !inside || failed(slideAccess->getSlide(&slide)) || failed(inside->getHostAssetAccess(&host)) ||
      !host) {
    return 0;
  }
  // Declared before the application, so a temporary copy is deleted only after the application has
  // quit.
  CLocalFile sourceFile(m_manager, host);
  const CXString target = destinationPath(destination);
  if (!sourceFile.ok() || target.isEmpty()) return 0;
  CStartedApp app;
  return app.started() && app.app.CopySlide(long(slide.slideID), sourceFile.path(),
                                            target.getUCharPtrReadOnlyTerminated(), slideMediaFolder(),
                                            m_params.m_insertMode != 0, int(m_params.m_retainDesign), CXString(),
                                            nullptr);
}

int CPresentationBuild::copyPresentation(IAssetAccess* source, IAssetAccess* destination) const {
  CLocalFile sourceFile(m_manager, source);
  const CXString target = destinationPath(destination);
  if (!sourceFile.ok() || target.isEmpty()) return 0;
  CStartedApp app;
  if (!app.started()) return 0;
  CListOf<CSlide> slides;
  {
    // The file is opened only to list its slides and is closed at the end of this block, before
    // CopySlide is given the same path.
    COpenFile file(app.app, sourceFile.path(), 1);
    if (!file.open() || !app.app.GetSlideIDs(&slides)) return 0;
  }
  const u32 count = m_params.m_firstPage ? 1 : slides.count;
  // FirstPage on a presentation without slides has no slide to copy.
  if (count > slides.count) return 0;
  const CXString folder = slideMediaFolder();
  for (u32 index = 0; index < count; ++index) {
    // The slides are copied in list order, and the first failure ends the loop with 0 without
    // trying the rest.
    if (!app.app.CopySlide(long(slides.elements[index].slideID), sourceFile.path(), target.getUCharPtrReadOnlyTerminated(),
                           folder, m_params.m_insertMode != 0, int(m_params.m_retainDesign), CXString(), nullptr)) {
      return 0;
    }
  }
  return 1;
}

int CPresentationBuild::copyImage(IAssetAccess* picture, IAssetAccess* destination) const {
  CLocalFile pictureFile(m_manager, picture);
  const CXString target = destinationPath(destination);
  if (!pictureFile.ok() || target.isEmpty()) return 0;
  // Margins in centimetres are converted to inches: 5.08 / 2.54 gives 2. Inches and percentages
  // are divided by 1 and stay as they are; the last argument below tells the application when they
  // are percentages.
  const double scale = m_params.m_marginUnit == CPowerPointProcParams::kUnitCentimetre ? kCentimetresPerInch : 1;
  CStartedApp app;
  return app.started() &&
         app.app.AddImageSlide(target.getUCharPtrReadOnlyTerminated(), pictureFile.path(), m_params.m_insertMode != 0,
                               int(m_params.m_scaleDown), int(m_params.m_scaleUp), u8(m_params.m_horizontalPlacement),
                               u8(m_params.m_verticalPlacement), float(m_params.m_marginLeft / scale),
                               float(m_params.m_marginRight / scale), float(m_params.m_marginTop / scale),
                               float(m_params.m_marginBottom / scale),
                               m_params.m_marginUnit == CPowerPointProcParams::kUnitPercent ? 1 : 0);
}

int CPresentationBuild::handOut(IAssetAccess* presentation, IAssetAccess** result) {
  *result = nullptr;
  if (m_extraOutputs.size() == 0) {
    // The caller keeps its own reference to the presentation, so the result needs one of its own.
    presentation->AddRef();
    *result = presentation;
    return 1;
  }
  // With extra outputs, the presentation and those outputs are handed out together as one
  // collection.
  if (CCollectionAssetAccess::newObject(presentation, m_extraOutputs, result)) return 1;
  deleteQuietly(presentation);
  return 0;
}

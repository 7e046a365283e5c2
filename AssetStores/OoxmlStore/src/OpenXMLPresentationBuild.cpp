// COpenXMLPresentationBuild (OpenXMLPresentationBuild.h): classifying
// sources, finding and creating the destination, copying slides and
// presentations, and picture slides.

#include "OpenXMLPresentationBuild.h"

#include "AssetFilePaths.h"
#include "CCollectionAssetAccess.h"
#include "IOfficeOpenXMLPageAssetAccess.h"
#include "IPowerPointAssetAccess.h"
#include "InterfaceQueries.h"
#include "OfficeOpenXMLDocumentRead.h"
#include "OfficeOpenXMLPackage.h"
#include "OpenXMLEmptyPresentation.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorker.h"
#include "PowerPointApp.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kErrorNoApplication = 16;
constexpr unsigned kErrorPresentationRefused = 19;
constexpr unsigned kSlideShowFormat = 2;

bool failed(tResultCode result) { return comFailed(result); }

bool endsWith(const CXString& text, const char* suffix) { return text.endsWith(CXString(suffix), kStringCompareExact); }

// Looks up one name in a folder. A null folder, a failed conversion and a failed search all give a
// null pointer, so callers need a single test. The converted name is disposed of on each of these
// paths.
CInterfacePtr<IAssetAccess> relatedByName(IAssetAccess* folder, const CXString& name) {
  CInterfacePtr<IAssetAccess> found;
  unsigned short* units = nullptr;
  if (!folder || !name.getNewUString(&units) ||
      failed(folder->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &found))) {
    found = nullptr;
  }
  uStringDispose(units);
  return found;
}

// The link found below `folder`: whole, else segment by segment.
CInterfacePtr<IAssetAccess> findBelow(IAssetAccess* folder, const CXString& link) {
  // Some folders may know an asset by the whole link, so that is tried first. Otherwise
  // "media/a.png" is found as "media" and then "a.png" inside it; a segment that is not found
  // makes `current` null and ends the loop.
  CInterfacePtr<IAssetAccess> found = relatedByName(folder, link);
  if (found) return found;
  CInterfacePtr<IAssetAccess> current(folder);
  u32 from = 0;
  while (current && from < link.length()) {
    const int32 slash = link.indexOf(CXString("/"), from);
    const u32 end = slash < 0 ? link.length() : u32(slash);
    current = relatedByName(current, link.substring(from, end - from));
    from = end + 1;
  }
  return current;
}

}  // namespace

// Used to clean up after a failure or to drop a temporary asset. The caller keeps its own
// reference, which this call does not release.
void deleteQuietly(IAssetAccess* asset) {
  if (!asset) return;
  CuerSilentScope silent;
  asset->deleteAsset();
}

// The asset must not be null. A failure gives an empty name.
CXString nameInContainer(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  CXString name;
  if (!failed(asset->getNameInContainer(&units)) && units) name = CXString(units);
  uStringDispose(units);
  return name;
}

// The folder path that link handling is based on. An asset without a container, or whose container
// has no path, gives an empty text and no error.
CXString containerPath(IAssetAccess* asset) {
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> container;
  CXString path;
  if (failed(asset->getContainer(&container)) || !container || failed(getCXPathFromAsset(container, 0, &path))) {
    return CXString();
  }
  return path;
}

// Finds the asset behind each link, starting from `base`. Links that cannot be found are removed
// from *links, so on success links and accesses have the same length and order, which
// copyPresentation relies on when it pairs them. With a null base every link is dropped.
int accessRelativeAssets(IAssetAccess* base, CListOf<CXString>* links, CInterfaceList* accesses) {
  CuerSilentScope silent;
  for (u32 i = 0; i < links->count;) {
    CXString link = links->elements[i];
    CInterfacePtr<IAssetAccess> current(base);
    while (current && link.startsWith(CXString(".."), kStringCompareExact)) {
      CInterfacePtr<IAssetAccess> container;
      if (failed(current->getContainer(&container))) container = nullptr;
      current = container;
      // Takes "../" off after each climb, so "../media/a.png" is searched as "media/a.png" in the
      // container of the base. A bare ".." is shorter than three characters and leaves an empty
      // link.
      link = link.substring(link.length() < 3 ? link.length() : 3, link.length() < 3 ? 0 : link.length() - 3);
    }
    const CInterfacePtr<IAssetAccess> found = current ? findBelow(current, link) : CInterfacePtr<IAssetAccess>();
    // The index moves on only when a link is kept; after a removal the next link stands at the
    // same position. An access that cannot be appended drops its link too, which keeps the lists
    // in step.
    if (found && accesses->append(found)) {
      ++i;
    } else if (!links->remove(i)) {
      return 0;
    }
  }
  return 1;
}

// Writes the package to a temporary stream first and empties the asset only when that has worked.
// Callers pass a worker that was opened on this same asset, so writing straight into it could
// destroy parts the worker still has to read, and a failed write would leave the old content lost.
int writeWorkerSafely(COpenXMLWorker* worker, IAssetAccess* asset, unsigned format) {
  CInterfacePtr<IDataStream> staged;
  CInterfacePtr<IDataStream> out;
  return worker && asset && !failed(createTempFileStreamInstance(&staged)) && worker->writeToStream(staged, format) &&
         !failed(staged->setPos(0)) && !failed(asset->getDataStream(1, &out)) && out && !failed(out->setSize(0)) &&
         !failed(out->setPos(0)) && CZipEntryList::copyStream(staged, out);
}

// Marks a failure as one of a missing conversion route, and returns 0 so that a caller can return
// it directly.
int COpenXMLPresentationBuild::routeNotOffered() {
  m_routeNotOffered = true;
  return 0;
}

COpenXMLPresentationBuild::COpenXMLPresentationBuild(IAssetStoreMgr* manager, IArchiveAssetStore* zip,
                                                     const COpenXMLPresentationProcParams& params,
                                                     IAssetAccess* container)
    : m_manager(manager), m_zip(zip), m_params(params), m_container(container) {}

CXString COpenXMLPresentationBuild::buildDstName(const CXString& fileName, u8 output) {
  // ZIP output goes before slide show output when both bits are set.
  const CXString extension = (output & COpenXMLPresentationProcParams::kOutputZip)         ? CXString(".zip")
                             : (output & COpenXMLPresentationProcParams::kOutputSlideShow) ? CXString(".ppsx")
                                                                                           : CXString(".pptx");
  if (fileName.isEmpty()) return CXString("From Velmora") + extension;
  const int32 dot = fileName.lastIndexOf('.');
  // Only a dot among the last five characters starts an extension: "talk.pptx" loses it, while
  // "v1.final draft" is kept whole and becomes "v1.final draft.pptx". The signed 64-bit arithmetic
  // keeps names shorter than five characters from wrapping.
  const bool short_extension = dot >= 0 && int64(dot) >= int64(fileName.length()) - 5;
  return (short_extension ? fileName.substring(0, u32(dot)) : fileName) + extension;
}

// Looks inside the package instead of at the file name. It runs silently, because sources that are
// no package at all are an expected case.
int COpenXMLPresentationBuild::isPresentationPackage(IAssetAccess* asset, unsigned* kind) const {
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> package;
  *kind = 0;
  return m_zip && openOfficeOpenXMLPackage(m_zip, asset, &package) && isOfficeOpenXMLAsset(package, kind) &&
         (*kind == kOXMLKindPresentation || *kind == kOXMLKindPresentationTemplate || *kind == kOXMLKindSlideShow);
}

// The tests go from the narrowest to the widest, and a source that passes none of them stays a
// picture. The answer is 0 only for a null argument.
int COpenXMLPresentationBuild::getAssetType(IAssetAccess* source, tOXMLSourceKind* kind) const {
  if (!source || !kind) return 0;
  *kind = kOXMLSourcePicture;
  const CInterfacePtr<IOfficeOpenXMLPageAssetAccess> page =
      partOf<IOfficeOpenXMLPageAssetAccess>(source, IID_IOfficeOpenXMLPageAssetAccess);
  int format = 0;
  unsigned packageKind = 0;
  if (page && !failed(page->getFormat(&format)) && format == kOXMLKindSlide) {
    *kind = kOXMLSourceSlide;
  } else if (!page && isPresentationPackage(source, &packageKind)) {
    *kind = m_params.m_presentations ? kOXMLSourcePresentation : kOXMLSourceRefused;
  } else if (partOf<IPowerPointAssetAccess>(source, IID_IPowerPointAssetAccess)) {
    *kind = kOXMLSourceOldSlide;
  } else if (CPowerPoint::isPowerPoint(source, 0)) {
    *kind = kOXMLSourceOldPresentation;
  }
  return 1;
}

// Looks for an existing file to add to. A 0 means that the caller should create one, and it is not
// reported as an error.
int COpenXMLPresentationBuild::getDestinationAsset(const CXString& name, IAssetAccess** found) const {
  *found = nullptr;
  CInterfacePtr<IAssetAccess> asset;
  unsigned short* units = nullptr;
  {
    CuerSilentScope silent;
    if (!name.getNewUString(&units) ||
        failed(m_container->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &asset))) {
      asset = nullptr;
    }
  }
  uStringDispose(units);
  unsigned kind = 0;
  int isZip = 0;
  // A file of that name that is no presentation (or, for ZIP output, no
  // ZIP archive) counts as absent: the container is asked for a new one,
  // and it chooses the name.
  if (!asset) return 0;
  if (endsWith(name, ".zip") ? !isZipArchive(asset, 0, &isZip) || !isZip : !isPresentationPackage(asset, &kind)) {
    return 0;
  }
  *found = asset.detach();
  return 1;
}

// Makes a new destination that is already a valid file: an empty archive for ZIP, otherwise an
// empty presentation, so that later steps can open it like an existing one.
int COpenXMLPresentationBuild::createDestinationAsset(const CXString& name, IAssetAccess** made) const {
  *made = nullptr;
  const bool slideShow = endsWith(name, ".ppsx");
  const bool zip = endsWith(name, ".zip");
  unsigned short* texts[4] = {};
  const CXString values[4] = {name, CXString(), CXString(), CXString(zip ? "zip" : slideShow ? "ppsx" : "pptx")};
  int described = 1;
  // After the first failure no further text is converted. The remaining entries stay null from the
  // initialiser, and all four are disposed of below.
  for (int index = 0; index < 4; ++index) described = described && values[index].getNewUString(&texts[index]);
  CInterfacePtr<IAssetAccess> model, created;
  described = described &&
              !failed(m_manager->createTempAssetAccessFromData(&texts[0], nullptr, nullptr, &texts[1], &texts[2],
                                                               &texts[3], nullptr, nullptr, &model)) &&
              model;
  for (unsigned short* text : texts) uStringDispose(text);
  if (!described) return 0;
  const bool createdOk =
      !failed(m_container->createRelatedAsset(ID_AssetRelationContains, 0, model, &created)) && created;
  // The temporary asset only describes the new file to the container, so it is deleted whether or
  // not the creation worked.
  deleteQuietly(model);
  if (!createdOk) return 0;
  CInterfacePtr<IDataStream> out;
  CZipEntryList emptyArchive;
  int written = !failed(created->getDataStream(1, &out)) && out &&
                (zip ? emptyArchive.writeToStream(out) : writeEmptyPresentation(out));
  // The stream is released before the worker opens the same asset and writes it again.
  out = nullptr;
  if (written && slideShow) {
    COpenXMLWorker show;
    // The empty presentation is written as an ordinary one, so a slide show needs a second pass
    // that changes its format.
    written = show.init(created, CXString()) && writeWorkerSafely(&show, created, kSlideShowFormat);
  }
  if (!written) {
    // A file that could not be completed must not stay in the container.
    deleteQuietly(created);
    return 0;
  }
  *made = created.detach();
  return 1;
}

// The main path for one source: classify it, find or create the destination, then let handle()
// fill it. On success the caller owns the reference in *destination.
int COpenXMLPresentationBuild::convertSingleAsset(IAssetAccess* source, int inContainer, IAssetAccess** destination) {
  *destination = nullptr;
  tOXMLSourceKind kind = kOXMLSourcePicture;
  if (!source || !m_container || !m_manager || !getAssetType(source, &kind)) return 0;
  // A refused presentation is an error only when `inContainer` is set. Otherwise the destination
  // is still found or created and returned, with nothing copied into it.
  if (inContainer && kind == kOXMLSourceRefused) {
    uerNoError(kErrorPresentationRefused);
    return 0;
  }
  const CXString name = buildDstName(m_params.m_fileName, m_params.effectiveOutput());
  CInterfacePtr<IAssetAccess> target;
  bool created = false;
  if (!getDestinationAsset(name, &target)) {
    if (!createDestinationAsset(name, &target)) return 0;
    created = true;
  }
  if (kind != kOXMLSourceRefused && !handle(kind, source, target)) {
    // Only a destination made in this call is removed after a failure; a file that was there
    // before stays.
    if (created) deleteQuietly(target);
    return 0;
  }
  *destination = target.detach();
  return 1;
}

// Without extra assets the result is the destination itself with a reference of its own, since the
// caller releases both. With them it is a collection of the destination and the extra assets.
int COpenXMLPresentationBuild::resultAsset(IAssetAccess* destination, IAssetAccess** result) const {
  *result = nullptr;
  if (!destination) return 0;
  if (!m_extraAssets.size()) {
    destination->AddRef();
    *result = destination;
    return 1;
  }
  if (CCollectionAssetAccess::newObject(destination, m_extraAssets, result)) return 1;
  deleteQuietly(destination);
  return 0;
}

int COpenXMLPresentationBuild::handle(tOXMLSourceKind kind, IAssetAccess* source, IAssetAccess* destination) {
  switch (kind) {
    case kOXMLSourceSlide:
      return copySlide(source, destination);
    case kOXMLSourcePresentation:
      // The last position is 0 for the first page only and -1 for everything up to the end.
      return copyPresentation(source, 0, m_params.m_firstPage ? 0 : -1, destination);
    case kOXMLSourceOldSlide:
    case kOXMLSourceOldPresentation: {
      // Both need the application to convert them first; it cannot start
      // in this system, and a version of 11 or less could not convert.
      CuerSilentScope silent;
      CPowerPoint app;
      const int started = app.StartApp();
      const int version = started ? app.GetVersion() : -1;
      if (started) app.QuitApp();
      // Reached only when the application started and is recent enough. A failed start gives
      // version -1 and falls through to the error, which is raised behind the braces, after the
      // silent scope has ended.
      if (version > 11) return routeNotOffered();
    }
      uerNoError(kErrorNoApplication);
      return 0;
    default:
      return copyAssetPreview(source, destination);
  }
}

// An empty path fails before the asset manager is called, and a null asset counts as a failure
// even when the call reports success.
int COpenXMLPresentationBuild::openNative(const CXString& path, IAssetAccess** asset) const {
  CuerSilentScope silent;
  osFileSpec file(path);
  return !path.isEmpty() && !failed(m_manager->createNativeFileAssetAccess(&file, asset)) && *asset;
}

// A slide is copied as a range of one: its host presentation is fetched and its index is passed as
// both the first and the last position.
int COpenXMLPresentationBuild::copySlide(IAssetAccess* page, IAssetAccess* destination) {
  const CInterfacePtr<IOfficeOpenXMLPageAssetAccess> slide =
      partOf<IOfficeOpenXMLPageAssetAccess>(page, IID_IOfficeOpenXMLPageAssetAccess);
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(page, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> presentation;
  unsigned index = 0;
  return slide && contained && !failed(slide->getIndex(&index)) &&
         !failed(contained->getHostAssetAccess(&presentation)) && presentation &&
         copyPresentation(presentation, index, int(index), destination);
}

// Chooses the layout for the incoming slides. The master file goes before the last slide when both
// bits are set. With neither bit the call succeeds and leaves *layout empty, and the slides keep
// their own design.
int COpenXMLPresentationBuild::targetLayout(COpenXMLWorker* target, CXString* layout) const {
  const u8 layoutBits = m_params.m_layout;
  if (layoutBits & COpenXMLPresentationProcParams::kLayoutSlideMaster) {
    CInterfacePtr<IAssetAccess> masterSource;
    CXString master;
    CListOf<CXString> layouts;
    if (!openNative(m_params.m_slideMaster, &masterSource) || !target->presAddMaster(masterSource, &master) ||
        !target->presMasterGetLayouts(master, &layouts) || !layouts.count) {
      return 0;
    }
    *layout = layouts.elements[0];
    return 1;
  }
  return !(layoutBits & COpenXMLPresentationProcParams::kLayoutLastSlide) ||
         target->presGetMasterLayout(0xFFFFFFFFu, nullptr, layout);
}

// Reads the slides first to last out of the source. Their design comes along only when no other
// layout has been chosen for them. *sourceFolder may come back null, which is no failure here:
// accessRelativeAssets then drops the relative links.
int COpenXMLPresentationBuild::carriedContent(IAssetAccess* source, unsigned first, unsigned last,
                                              COpenXMLContent* incoming,
                                              IAssetAccess** sourceFolder) const {
  const int keepDesign = !(m_params.m_layout & (COpenXMLPresentationProcParams::kLayoutSlideMaster |
                                                COpenXMLPresentationProcParams::kLayoutLastSlide));
  if (failed(source->getContainer(sourceFolder)) && *sourceFolder) {
    (*sourceFolder)->Release();
    *sourceFolder = nullptr;
  }
  COpenXMLWorker from;
  return from.init(source, CXString()) && from.getSlidesContent(first, last, keepDesign, incoming);
}

// Reduces the opened copy to the range first to last. The end goes first, because deleting the
// front would move the later positions: for slide 3 alone, everything from 4 on is deleted and
// then 0 to 2.
int COpenXMLPresentationBuild::cutSource(COpenXMLWorker* cut, IAssetAccess* source, unsigned first, int last) {
  return cut->init(source, containerPath(source)) && (last < 0 || cut->presDeleteSlides(unsigned(last) + 1, -1)) &&
         (first == 0 || cut->presDeleteSlides(0, int(first) - 1));
}

// Copies a range of slides in one of two ways. An empty destination is replaced by the cut source;
// one that has slides gets the range merged in. In both cases linked files are settled before the
// final write.
int COpenXMLPresentationBuild::copyPresentation(IAssetAccess* source, unsigned first, int last,
                                                IAssetAccess* destination) {
  if (m_params.zipOutput()) return copyPresentationToZip(source, first, last, destination);
  const unsigned lastPosition = last < 0 ? 0xFFFFFFFFu : unsigned(last);
  const CXString documentFolder = containerPath(destination);
  const bool linking = fileLinkMode() != kLinkToPart;
  COpenXMLWorker target;
  unsigned slides = 0;
  // `slides` keeps the count from before the copy. It is not read again after the replacement
  // below, so the later branches still know which way was taken.
  if (!target.init(destination, documentFolder) || !target.getNumberOfSlides(&slides)) return 0;
  const bool slideShow = endsWith(nameInContainer(destination), ".ppsx");
  if (slides == 0) {
    // The source, cut to the range, replaces the empty presentation with
    // its own masters. Its relative links would not resolve from the
    // destination's folder: they are embedded, or anchored as file URLs,
    // from where the source is.
    COpenXMLWorker cut;
    // The source brings its own format, so a .ppsx destination has to be given the slide show
    // format again. The target is then opened a second time, because its first state was read from
    // the empty presentation.
    if (!cutSource(&cut, source, first, last) || !(linking ? anchorPathLinks(&cut) : embedLinkedFiles(&cut)) ||
        !writeWorkerSafely(&cut, destination, slideShow ? kSlideShowFormat : 0) ||
        !target.init(destination, documentFolder)) {
      return 0;
    }
  }
  CXString layout;
  // This must follow the replacement above, so that a layout taken from the last slide or added
  // from a master file belongs to the package that is written at the end.
  if (!targetLayout(&target, &layout)) return 0;
  if (slides > 0) {
    COpenXMLContent incoming;
    CListOf<CXString> links;
    CInterfaceList accesses;
    CListOf<CXString> copies;
    CInterfacePtr<IAssetAccess> sourceFolder;
    // The carried slides' relative links are found from the source's
    // folder, and their files embedded or copied before the slides come
    // in.
    if (!carriedContent(source, first, lastPosition, &incoming, &sourceFolder) ||
        !incoming.getExternalLinks(kLinkPath, &links) || !accessRelativeAssets(sourceFolder, &links, &accesses) ||
        (links.count && !(linking ? copyAssets(accesses, &copies) &&
                                        incoming.resetExternalLinks(links, copies, kLinkAsFileURL)
                                  : incoming.resolveExternalLinks(links, accesses))) ||
        !target.mergeExternalContent(&incoming, CXString(), layout) || !target.addNewContent(incoming)) {
      return 0;
    }
  } else if ((m_params.m_layout & COpenXMLPresentationProcParams::kLayoutSlideMaster) &&
             !target.slidesSetLayout(0, 0xFFFFFFFFu, layout)) {
    // Every copied slide takes the chosen master, not only the first.
    return 0;
  }
  // The links are settled in the worker first, so that the one write below carries the result.
  return settleLinkedFiles(&target, destination) && writeWorkerSafely(&target, destination, 0);
}

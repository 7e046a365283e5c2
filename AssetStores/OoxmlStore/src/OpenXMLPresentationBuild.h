// COpenXMLPresentationBuild: one run of the presentation processor over
// one destination container. Each source asset is classified and becomes
// content of the destination presentation, which is found in the
// container or made there from the built-in empty presentation: a slide
// page or a presentation is copied slide by slide, a JPEG or PNG picture
// becomes a picture slide. Every change reopens the destination, edits it
// through the presentation builder (OpenXMLWorker.h) in a copy and writes
// the whole package to a temporary file before it replaces the
// destination's data, so a failed step leaves the destination as it was.
//
// Errors are the module's numbers: 16 no presentation application, 17 a
// picture that cannot be used or measured, 18 a picture slide not added,
// 19 a presentation given without PPT, 20 ImgMaster not opened.
// Files that the destination or copied slides link are embedded as media
// (InsMode 0). Not offered yet (the step fails and notOffered says so):
// linked pictures and media (a non-zero InsMode), ZIP output, and
// pictures that need the pixel converter.

#ifndef OOXML_STORE_OPEN_XML_PRESENTATION_BUILD_H
#define OOXML_STORE_OPEN_XML_PRESENTATION_BUILD_H

#include "CInterfaceList.h"
#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "OpenXMLPresentationProcessorParams.h"

class COpenXMLWorker;

// The source kinds.
enum tOXMLSourceKind {
  kOXMLSourceRefused = 1,  // a presentation while PPT is not set: nothing is added
  kOXMLSourcePicture = 2,
  kOXMLSourceOldSlide = 5,
  kOXMLSourceOldPresentation = 6,
  kOXMLSourceSlide = 10,
  kOXMLSourcePresentation = 11,
};

class COpenXMLPresentationBuild {
 public:
  COpenXMLPresentationBuild(IAssetStoreMgr* manager, IArchiveAssetStore* zip,
                            const COpenXMLPresentationProcParams& params, IAssetAccess* container);

  // The destination name: FileName with a short extension (a "." among its
  // last five characters) replaced, or "From Velmora", with ".zip",
  // ".ppsx" or ".pptx" after the output flags.
  static CXString buildDstName(const CXString& fileName, u8 output);

  int getAssetType(IAssetAccess* source, tOXMLSourceKind* kind) const;
  // One source into the destination, which comes back with one reference.
  // `inContainer` refuses a presentation given without PPT (error 19).
  int convertSingleAsset(IAssetAccess* source, int inContainer, IAssetAccess** destination);
  // Whether the last failure was a route that is not offered yet.
  bool notOffered() const { return m_routeNotOffered; }

 private:
  int getDestinationAsset(const CXString& name, IAssetAccess** found) const;
  int createDestinationAsset(const CXString& name, IAssetAccess** made) const;
  int isPresentationPackage(IAssetAccess* asset, unsigned* kind) const;
  int handle(tOXMLSourceKind kind, IAssetAccess* source, IAssetAccess* destination);
  int copySlide(IAssetAccess* page, IAssetAccess* destination);
  int copyPresentation(IAssetAccess* source, unsigned first, int last, IAssetAccess* destination);
  int copyAssetPreview(IAssetAccess* source, IAssetAccess* destination);
  int openNative(const CXString& path, IAssetAccess** asset) const;
  // The pictures (OpenXMLPresentationPictures.cpp): the source's JPEG or
  // PNG data, or a picture the pixel converter makes in the temporary
  // folder (*made set), as a processor with the PixC pack or from the
  // source's preview; and the slide that shows it.
  int makePicture(IAssetAccess* source, IAssetAccess** picture, int* made);
  int processorPicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture) const;
  int convertedPicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture) const;
  int addPictureSlide(IAssetAccess* picture, const CXString& name, IAssetAccess* destination);
  // The linked files that open as native files, their links kept in
  // `links` (the others taken off).
  int accessFiles(CListOf<CXString>* links, CInterfaceList* accesses) const;
  // The worker's file and path links embedded, as far as their files open.
  int embedLinkedFiles(COpenXMLWorker* worker) const;
  int routeNotOffered();

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IArchiveAssetStore> m_zip;
  COpenXMLPresentationProcParams m_params;
  CInterfacePtr<IAssetAccess> m_container;
  bool m_routeNotOffered = false;
};

// Helpers of the run: deleting with errors silenced, an asset's name in
// its container, and the path of the folder that holds it (empty when it
// has none).
void deleteQuietly(IAssetAccess* asset);
CXString nameInContainer(IAssetAccess* asset);
CXString containerPath(IAssetAccess* asset);

// The links of carried slides, relative to the folder asset `base`, found
// from it ("../" climbing to a container); those that do not resolve are
// taken off `links`.
int accessRelativeAssets(IAssetAccess* base, CListOf<CXString>* links, CInterfaceList* accesses);

// Writes the worker's package to a temporary file, then over the asset's
// data: 1, or 0 with the asset's data untouched when the package could not
// be written whole.
int writeWorkerSafely(COpenXMLWorker* worker, IAssetAccess* asset, unsigned format);

#endif  // OOXML_STORE_OPEN_XML_PRESENTATION_BUILD_H

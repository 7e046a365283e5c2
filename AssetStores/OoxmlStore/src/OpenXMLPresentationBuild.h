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
// (InsMode 0), or copied beside the destination (into its container or
// the media folder) and linked by file URL or, with RelPaths, by a path
// relative to the destination. ZIP output (ZIP, RelPaths and a linking
// InsMode) keeps the presentation as one entry of a ZIP archive, and the
// pictures and linked files as entries beside it.

#ifndef OOXML_STORE_OPEN_XML_PRESENTATION_BUILD_H
#define OOXML_STORE_OPEN_XML_PRESENTATION_BUILD_H

#include "CInterfaceList.h"
#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CStdPtrVector.h"
#include "CXString.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "OpenXMLPresentationProcessorParams.h"

class COpenXMLContent;
class CZipEntryList;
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
  // Runs of one build share the destination and gather the further assets.
  int convertSingleAsset(IAssetAccess* source, int inContainer, IAssetAccess** destination);
  // The result of the runs: the destination with one reference, or, when
  // the runs made further assets that belong to it (a media folder,
  // pictures beside the presentation), a collection asset that behaves as
  // the destination and lists them. When that cannot be made the
  // destination is deleted and the answer is 0.
  int resultAsset(IAssetAccess* destination, IAssetAccess** result) const;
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
  // The target layout of copied slides after Layout: the first layout of
  // SldMaster's first master (added to the worker), or the layout of the
  // worker's last slide; empty without either bit.
  int targetLayout(COpenXMLWorker* target, CXString* layout) const;
  // The source presentation opened in `cut`, its document folder the
  // source's, with every slide outside first..last (last below 0: to the
  // end) deleted.
  static int cutSource(COpenXMLWorker* cut, IAssetAccess* source, unsigned first, int last);
  // The slides first..last of `source` as carried content, with the
  // folder that holds the source (where their relative links start).
  int carriedContent(IAssetAccess* source, unsigned first, unsigned last, COpenXMLContent* incoming,
                     IAssetAccess** sourceFolder) const;

  // The pictures (OpenXMLPresentationPictures.cpp): the source's JPEG or
  // PNG data (a copy of them in `folder` while linking), or a picture the
  // pixel converter makes in `folder`, as a processor with the PixC pack
  // or from the source's preview; *made is set for a new file. Then the
  // slide that shows it, in a presentation file or a ZIP archive.
  int makePicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture, int* made);
  int processorPicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture) const;
  int convertedPicture(IAssetAccess* source, IAssetAccess* folder, IAssetAccess** picture) const;
  // The folder pictures are made or copied in: the temporary folder while
  // embedding or in ZIP output, else the destination's container or the
  // media folder (*created when made here).
  int pictureFolder(IAssetAccess** folder, int* created) const;
  // The picture's size in inches (error 17 when it cannot be read) and the
  // ImgMaster presentation asked for by Layout (error 20).
  int measurePicture(IAssetAccess* picture, double* width, double* height,
                     IAssetAccess** master) const;
  int copyImage(IAssetAccess* picture, const CXString& name, IAssetAccess* destination);
  int addPictSlideToFile(IAssetAccess* picture, IAssetAccess* master, IAssetAccess* destination,
                         const CXString& name, const CXString& description, double width, double height);
  // The link mode of pictures and linked files outside ZIP output: 0
  // embedded, 1 file URL, 2 relative path (RelPaths).
  unsigned fileLinkMode() const;

  // Linked files (OpenXMLPresentationLinks.cpp).
  // The linked files that open as native files, their links kept in
  // `links` (the others taken off).
  int accessFiles(CListOf<CXString>* links, CInterfaceList* accesses) const;
  // The worker's file and path links embedded, as far as their files open.
  int embedLinkedFiles(COpenXMLWorker* worker) const;
  // The worker's file and path links after the link mode: embedded, or
  // their files copied beside the destination and the links rewritten.
  int settleLinkedFiles(COpenXMLWorker* worker, IAssetAccess* destination) const;
  // Path links, resolved against the worker's document folder, rewritten
  // as file URLs: they then lead to the same files from any folder.
  static int anchorPathLinks(COpenXMLWorker* worker);
  // The destination's container, or the media folder in it (opened, or
  // made and opened: *created), with its path.
  int openMediaFolder(IAssetAccess** folder, CXString* path, int* created) const;
  // Each linked file that opens, copied into the media folder unless it is
  // there already, renamed without blanks and its path made relative to
  // the destination with `relative`; its path into `newLinks`. Links whose
  // file does not open leave `links`.
  int copyFiles(IAssetAccess* destination, CListOf<CXString>* links, CListOf<CXString>* newLinks,
                int relative) const;
  // Each access copied into the media folder (renamed without blanks with
  // RelPaths); the full paths of the copies into `paths`.
  int copyAssets(const CInterfaceList& accesses, CListOf<CXString>* paths) const;

  // ZIP output (OpenXMLPresentationZip.cpp).
  // The name of the presentation entry: FileName without ".zip", with the
  // presentation's extension.
  CXString presentationEntryName() const;
  // The archive's directory (read with the package name encoding) over
  // its data stream, which the list keeps for writing back.
  static int openZip(IAssetAccess* zip, CZipEntryList* entries);
  // A free entry name for the picture: its name (blanks made "_") in the
  // media folder, numbered before the extension when taken.
  int pictureEntryName(IAssetAccess* picture, CZipEntryList* entries, CXString* entry) const;
  // The presentation entry inflated, or a new empty presentation (a slide
  // show for a ".ppsx" name) when the archive has none.
  static int presentationStream(CZipEntryList* entries, const CXString& name, IDataStream** presentation);
  // The worker's file-URL links: their files added to the archive as media
  // entries and the links made those entries' names.
  int linkFilesIntoZip(COpenXMLWorker* worker, CZipEntryList* entries) const;
  // Each access added to the archive under a free media entry name (blanks
  // made "_", the extension in lower case, "jpg" written "jpeg"); the
  // names into `names`.
  int copyAssetsToZip(CZipEntryList* entries, const CInterfaceList& accesses, CListOf<CXString>* names) const;
  // The worker's package replaces the presentation entry and the archive
  // is written back over its stream.
  int writePresentationEntry(COpenXMLWorker* worker, CZipEntryList* entries, const CXString& name) const;
  int copyImageToZip(IAssetAccess* picture, const CXString& name, IAssetAccess* zip);
  int copyPresentationToZip(IAssetAccess* source, unsigned first, int last, IAssetAccess* zip);

  int routeNotOffered();

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IArchiveAssetStore> m_zip;
  COpenXMLPresentationProcParams m_params;
  CInterfacePtr<IAssetAccess> m_container;
  CStdPtrVector<IAssetAccess*> m_extraAssets;
  bool m_routeNotOffered = false;
};

// Helpers of the run: deleting with errors silenced, an asset's name in
// its container, the path of the folder that holds it (empty when it has
// none), its own path, and its name with every blank made "_" (kept when
// it has none).
void deleteQuietly(IAssetAccess* asset);
CXString nameInContainer(IAssetAccess* asset);
CXString containerPath(IAssetAccess* asset);
int assetPath(IAssetAccess* asset, CXString* path);
// Removes a folder made by the run, when it is still empty.
void removeMadeFolder(IAssetAccess* folder);
int renameAsset(IAssetAccess* asset);
// The number of entries of the list (0 when it cannot be had) and its
// entry `index` as an asset access.
int accessCount(const CInterfaceList& accesses);
int accessAt(const CInterfaceList& accesses, int index, IAssetAccess** access);
// A new asset in `folder` named after `source` (numbered when the name is
// taken) holding a copy of its data; nothing is left when the copy fails.
int copyInto(IAssetAccess* folder, IAssetAccess* source, IAssetAccess** copy);

// The links of carried slides, relative to the folder asset `base`, found
// from it ("../" climbing to a container); those that do not resolve are
// taken off `links`.
int accessRelativeAssets(IAssetAccess* base, CListOf<CXString>* links, CInterfaceList* accesses);

// Writes the worker's package to a temporary file, then over the asset's
// data: 1, or 0 with the asset's data untouched when the package could not
// be written whole.
int writeWorkerSafely(COpenXMLWorker* worker, IAssetAccess* asset, unsigned format);

#endif  // OOXML_STORE_OPEN_XML_PRESENTATION_BUILD_H

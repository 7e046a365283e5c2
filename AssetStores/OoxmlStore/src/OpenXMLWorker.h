// The presentation builder's handle on one presentation package. The
// package stays a list of ZIP entries: parts are inflated only when read,
// changed or added parts become new deflated entries whose data wait in
// temporary files, and writing copies every untouched entry compressed,
// byte for byte, then a "[Content_Types].xml" made again from the part
// list. The asset or stream a package came from is never written to.
//
// Every operation answers 1 or 0 and records no error; every one but init
// answers 0 while the last init failed. An operation stops at its first
// failed step; parts it stored before that stay changed. One thread at a
// time.

#ifndef OPEN_XML_WORKER_H
#define OPEN_XML_WORKER_H

#include "CListOf.h"
#include "CXString.h"
#include "OpenXMLContent.h"
#include "OrvanTypes.h"
#include "ZipUtils.h"

class IAssetAccess;
class IDataStream;
class IDOMElement;

// The first ids of the presentation's id lists: slides count from 256,
// slide masters and layouts share one sequence from 0x80000000.
constexpr u32 kFirstSlideId = 256;
constexpr u32 kFirstMasterId = 0x80000000u;
// Read the central directory of a package: its names stay the bytes stored.
constexpr tMultiByteEncoding kPackageReadEncoding = 20200;
constexpr char kContentTypesPath[] = "[Content_Types].xml";

class COpenXMLWorker {
 public:
  COpenXMLWorker() = default;
  virtual ~COpenXMLWorker();
  COpenXMLWorker(const COpenXMLWorker&) = delete;
  COpenXMLWorker& operator=(const COpenXMLWorker&) = delete;

  // Opens the package in the stream, which must outlive the worker. A
  // stream that is not a package with "_rels/.rels", a main document and
  // "[Content_Types].xml", or whose presentation lists are broken, does not
  // open. A later init starts over on the new package; the id counters
  // keep the larger of their values and the new package's.
  int init(IDataStream* package);
  // Opens a copy of the asset's data and records `folder`, the folder of
  // the asset's file, with a "/" in front and behind ("Users/x" gives
  // "/Users/x/"); an empty folder records none.
  int init(IAssetAccess* asset, const CXString& folder);
  // A new temporary file holding the asset's data; it goes with the
  // stream's last release.
  static int copyAssetToTempStream(IAssetAccess* asset, IDataStream** copy);

  // 1 when a live entry of that name is in the package.
  int exists(const CXString& path);
  // The part, or the relationships part of the part, inflated into a new
  // memory stream.
  int getStream(const CXString& path, IDataStream** stream);
  int getRelationsStream(const CXString& path, IDataStream** stream);
  // Stores the stream as the part `path`: a live entry of that name is
  // marked deleted and the stream goes to the end as a new entry.
  int addStream(IDataStream* data, const CXString& path);

  // Writes the package to `out`: the slide count brought up to date, the
  // main part's type set for `format` (COpenXMLContent::setFormat), then
  // every live entry in order with "[Content_Types].xml" last. May be
  // called again.
  int writeToStream(IDataStream* out, unsigned format);
  // The same through the asset's data stream opened for writing.
  int write(IAssetAccess* asset, unsigned format);
  // Adds the slides added since the last write to the Slides value of the
  // extended properties (a sum below 1 gives 0); nothing to add leaves the
  // part untouched. Fails when slides were added and there is no such part.
  int updateProperties();

  // --- Presentation structure (OpenXMLPresentationEditing.cpp) ---
  // Raises the id counters above every id the presentation and its masters
  // use and finds the notes master. Fails for an id list entry without a
  // usable id (slide ids lie in [256, 2^31), master and layout ids at or
  // above 2^31), for an id used twice, for a notes master entry without
  // relationship id, and for a master or slide that is not in the package.
  int presGetFreeSlideIds();
  // The slide size in EMU; 1 only when both were read (the width is stored
  // even when the height is not).
  int presGetDimensions(int* width, int* height);
  // The number of slide records in the part list.
  int getNumberOfSlides(unsigned* count);
  // The relationship ids of the slides at positions first..last (from 0)
  // and of every slide master, into the non-null lists.
  int presentationGetSlidesRelIds(IDataStream* presentation, unsigned first, unsigned last,
                                  CListOf<CXString>* slideIds, CListOf<CXString>* masterIds);
  // The same on any presentation part, loaded worker or not.
  static int readSlidesRelIds(IDataStream* presentation, unsigned first, unsigned last,
                              CListOf<CXString>* slideIds, CListOf<CXString>* masterIds);
  // The relationship ids of a master's layout list.
  int masterGetLayoutsRelIds(IDataStream* master, CListOf<CXString>* ids);
  // Removes the slide entries at positions first..last (last below 0: to
  // the end) from the presentation and reports their relationship ids.
  int presDeleteSlides(unsigned first, int last, CListOf<CXString>* relationIds);
  // Deletes those slides with every part that only they referred to.
  int presDeleteSlides(unsigned first, int last);
  // Removes the relationships `ids` of the part and reports their internal
  // targets as part names.
  int relsDeleteIds(const CXString& path, const CListOf<CXString>& ids, CListOf<CXString>* targets);
  // Extends the list of part names by every part they reach, transitively.
  int collectReferencedParts(CListOf<CXString>* paths);
  // Relates the part to every target (part names) with the full type
  // `type`; the new ids ("rId" and the lowest free numbers) into `ids`.
  int relsAddTargets(const CXString& path, const CListOf<CXString>& targets, const CXString& type,
                     CListOf<CXString>* ids);
  // Lists new slides, slide masters and notes masters, by their
  // relationship ids, in the presentation part `path`, creating a missing
  // list at its place; new slides and masters draw their ids from the
  // counters. Fails when a list is missing and has no place to go.
  int presAddIds(const CXString& path, const CListOf<CXString>& slideIds, const CListOf<CXString>& masterIds,
                 const CListOf<CXString>& notesMasterIds);
  // Relates new slide, slide master and notes master parts to the
  // presentation (masters first, then slides, then notes masters) and lists
  // them.
  int presEnableSlides(const CListOf<CXString>& slides, const CListOf<CXString>& masters,
                       const CListOf<CXString>& notesMasters);
  // Relates layout parts to a master and lists them in its layout list.
  int presMasterAddLayouts(const CXString& master, const CListOf<CXString>& layouts);
  // Points the layout relationship of each slide at `layout`.
  int presSlidesSetLayout(const CListOf<CXString>& slides, const CXString& layout);
  // The same for the slides at positions first..last (0xFFFFFFFF: to the
  // end).
  int slidesSetLayout(unsigned first, unsigned last, const CXString& layout);
  // Appends a master's layout parts in the order of its layout list; fails
  // when a listed layout has no relationship or two entries name one.
  int presMasterGetLayouts(const CXString& master, CListOf<CXString>* layouts);
  // The master and layout of the slide at `position` (the last slide when
  // there are fewer); without slides the first master and its first
  // layout. The non-null out texts are set only when both were found.
  int presGetMasterLayout(unsigned position, CXString* master, CXString* layout);

  // --- Copying between packages (OpenXMLSlideCopy.cpp) ---
  // Loads the slides at positions first..last (0xFFFFFFFF: to the end)
  // with what they reach into `out`; without `keepDesign` their layouts,
  // masters and themes stay behind.
  int getSlidesContent(unsigned first, unsigned last, int keepDesign, COpenXMLContent* out);
  // Prepares carried parts for this package: clashing names renamed, parts
  // the package holds already dropped, slides pointed at `layout` (when
  // given), their relative external links re-based from `sourceFolder`
  // (when given, and then the package must have a document folder) onto
  // the package's document folder, layout ids drawn from the counter,
  // notes pointed at this package's notes master.
  int mergeExternalContent(COpenXMLContent* incoming, const CXString& sourceFolder, const CXString& layout);
  // Stores the carried parts and registers the new slides, masters, notes
  // masters and layouts.
  int addNewContent(const COpenXMLContent& incoming);
  // The internal targets of the part's relationships of the full type.
  int getRelatedTargets(const CXString& path, const CXString& type, CListOf<CXString>* targets);
  // Copies the first slide master of the package in `source`, with what it
  // reaches, unless an equal one is here; its name (or the equal one's).
  int presAddMaster(IAssetAccess* source, CXString* master);

  // --- Picture slides (OpenXMLPictureSlides.cpp) ---
  // Stores the picture's data as the first free ppt/media/imageN with the
  // extension ("jpg" written "jpeg"); a non-empty content type is recorded
  // for the extension.
  int presAddPictureFile(IAssetAccess* picture, const CXString& extension, const CXString& contentType,
                         CXString* path);
  // Writes the first free ppt/slides/slideN.xml showing the image at x, y,
  // cx, cy (EMU) on `layout`: embedded from the media part `image` (link
  // mode 0), linked by file URL (1) or by the path as given (other modes).
  int presAddPictureSlide(const CXString& image, const CXString& name, const CXString& description,
                          unsigned linkMode, int x, int y, int cx, int cy, const CXString& layout, CXString* slide);
  // Places a picture of width x height inches inside the margins (inches,
  // or fractions of the slide size with placement bit 0x80000000), scaled
  // and aligned as the placement bits say, on the first layout of the
  // first master of `master` (when given) or on the layout of the last
  // slide, and lists the slide last.
  int presAddPictureSlide(IAssetAccess* picture, const CXString& name, const CXString& description, double width,
                          double height, unsigned linkMode, unsigned placement, double left, double top,
                          double right, double bottom, IAssetAccess* master);
  // A slide's relationships part: the layout as rId1... (ids and targets
  // as given), the image embedded or linked after the link mode.
  static int createSlideRelationsStream(const CXString& layoutId, const CXString& layoutTarget,
                                        const CXString& imageId, const CXString& imageTarget, unsigned linkMode,
                                        IDataStream** out);

  // --- External links (OpenXMLExternalLinks.cpp) ---
  // The decoded links of the kinds in `mask` of every part, paths resolved
  // against documentFolder.
  int getExternalLinks(unsigned char mask, CListOf<CXString>* links);
  // Rewrites the links at the positions of `oldLinks` with `newTexts` after
  // the link mode, storing each changed relationships part.
  int resetExternalLinks(const CListOf<CXString>& oldLinks, const CListOf<CXString>& newTexts, unsigned mode);
  // Embeds the linked files of a package with a document folder: each
  // access's data become a new media part and the links to it internal;
  // fails before anything changes when there are fewer accesses than
  // links.
  int resolveExternalLinks(const CListOf<CXString>& links, const CInterfaceList& accesses);

  int loaded = 0;
  CZipEntryList zipEntries;
  COpenXMLContent content;
  CXString documentFolder;
  CXString presentationPath;
  CXString corePropertiesPath;
  CXString extendedPropertiesPath;
  CXString notesMasterPath;
  u32 nextMasterId = kFirstMasterId;
  u32 nextSlideId = kFirstSlideId;
  int addedSlides = 0;

 private:
  int open(IDataStream* package);
  // Stores a presentation or master part after dropping the root's
  // markup-compatibility attributes.
  int storeRewrittenPart(IDOMElement* root, const CXString& path);
};

#endif  // OPEN_XML_WORKER_H

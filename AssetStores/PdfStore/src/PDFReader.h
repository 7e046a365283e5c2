// CPDFReader: the PDF document the image store and the page store work
// on. On top of the document reader (CPDFDoc) it lists the images that
// each page places, gathers the document information and the fonts of the
// pages, reads image dictionaries and their decoded samples, the XMP
// packets of the document and of images, the facts of one page (its
// visible box and rotation, 3D annotations, the private data of
// Illustrator pages), and writes a new document XMP packet into the file
// as an incremental update.
//
// Every operation holds the document lock for its whole duration: the
// walks and the parser calls in between share the one parse position.
// Operations answer 1 or 0, and 0 before the document is initialised.
// A damaged page, form, font or image dictionary ends a page walk where
// it breaks; what was found before stays.

#ifndef PDF_READER_H
#define PDF_READER_H

#include <string>

#include "CStdSet.h"
#include "IPixmap.h"
#include "PDFDoc.h"
#include "TypeSpecificRec.h"

class CPDFReader : public CPDFDoc {
 public:
  CPDFReader() = default;

  int initialize(IAssetAccess* asset, int mode) override { return CPDFDoc::initialize(asset, mode); }

  // ---- Pixmaps (PDFImagePixmap.h), one reference for the caller in
  // *out; kcomFailure and null when none can be made.
  // The image the /Thumb entry of page `page` (its index) names.
  virtual tResultCode getThumbnail(unsigned page, IPixmap** out);
  // Image object `image`, read with getImage.
  virtual tResultCode getPixmap(const tPDFObjID& image, IPixmap** out);
  // No renderer: always 0, *out null.
  virtual int getPixmapFromAcrobat(unsigned page, unsigned width, unsigned height, int flag, IPixmap** out);
  virtual int getAIThumbnail(unsigned page, IPixmap** out);

  // ---- Document information and the images of pages
  // Resets `record`, reads the document information into it, and walks
  // page `page` (its object ID; 0 walks every page) for font names and,
  // when `images` is given, the images the page places. The answer is the
  // information dictionary's: a document without one succeeds with empty
  // texts, a walk that stops keeps the images found until then, and the
  // catalog's entries never fail the call.
  virtual int getInfo(const tPDFObjID& page, CTypeSpecificRec* record, CPDFImageList* images);
  // The image dictionary of `image`, read as a main image (not as a soft
  // mask).
  virtual int getImage(const tPDFObjID& image, CPDFImage* record);
  // The decoded samples of `image` into `samples` and, when it has a soft
  // mask, the mask's into `maskSamples`; both must decode.
  virtual int getImageDataStreams(CPDFImage& image, CPDFStream* samples, CPDFStream* maskSamples);
  // The XMP packet of image object `image`, decoded.
  virtual int getImageMetadataXMP(const tPDFObjID& image, CPDFStream* packet);
  // The XMP packet of the catalog, decoded; *metadata (may be null) gets
  // its object ID.
  virtual int getMetadataXMP(CPDFStream* packet, tPDFObjID* metadata);

  // ---- Pages
  // The crop box of page `page` (its index) when it or an ancestor has
  // one, else its media box. A page with a rotation gives the box turned
  // about its centre a quarter turn per turn and rotation 0 when
  // `applyRotation` is set, else the box as it is and the quarter turns;
  // *rotation (may be null) is 0 without a rotation.
  virtual int getMediaBox(unsigned page, CPDFRect* box, int applyRotation, int* rotation);
  // *found 1 when one of the page's /Annots has /Subtype /3D, else 0.
  virtual int hasPage3DAnnotations(unsigned page, int* found);
  // Whether the first page carries /PieceInfo /Illustrator.
  virtual int isIllustrator();
  // A new memory handle with the decoded blocks 2 to N of the page's
  // Illustrator private data, in order; fails for N below 2, a missing
  // block or a failed read, leaving *out null.
  virtual int getIllustratorData(unsigned page, unsigned char*** out);
  // The page's Illustrator /AIMetaData stream, decoded.
  virtual int getAIMetadata(unsigned page, CPDFStream* stream);
  // The OPI dictionary of an image is only looked up: nothing to read.
  virtual int readOPIDict() { return 1; }

  // ---- The incremental XMP update
  // Appends to the file the document was opened on (mode 1) the packet of
  // `packet` as the catalog's metadata: replacing object `current` (the ID
  // getMetadataXMP reports), or as a new object referenced from a
  // rewritten catalog when `current` is 0; then a cross-reference section
  // of the document's form and its trailer. Refused, the file untouched,
  // for an encrypted document whose metadata is encrypted, for files and
  // packets whose offsets would pass 2^31 - 1, and after an update already
  // made through this reader (its view of the file is then old); a failure
  // while writing puts the file back at its former length.
  virtual int appendMetadataObject(const tPDFObjID& current, IDataStream* packet);
  // The catalog object rewritten with "/Metadata M GM R" (`metadata`) as
  // its last entry, its other entries byte for byte: the whole object,
  // "R G obj" to "endobj". Fails for an empty catalog dictionary and one
  // that already has /Metadata.
  virtual int getRootObjectWithMetadata(const tPDFObjID& metadata, std::string* object);

  // ---- The page walk
  // The state a walk over resources shares: the font names, the image
  // list (may be null) and the page's content text (null when it has
  // none).
  struct tResourceWalk {
    CParseData* data;
    CPDFImageList* images;
    const std::string* content;
  };
  // Page `page` (0: every page) in the order of the page list: its
  // content text when images are wanted, then its resources. The list's
  // count is cleared first. 0 when a page's walk stopped.
  virtual int readPages(const tPDFObjID& page, CParseData* data, CPDFImageList* images);
  // One key of a resource dictionary: /Font and /XObject are walked.
  static int readResourcesProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  // The /XObject dictionary at the cursor (or by reference).
  virtual int readXObjects(tResourceWalk* walk);
  // XObject `id` under resource name `name`: an image is listed when its
  // name is used in the content text, a form's resources are walked, each
  // object once along a chain of forms.
  virtual int readSingleXObject(const tPDFObjID& id, const CPDFText& name, tResourceWalk* walk);
  // The content text of the /Contents value at the cursor: a stream (by
  // reference) or an array of them, their decoded data joined.
  virtual int readContentStream(std::string* content);
  // True when `name` is empty, `content` is null, or `content` holds
  // "/" name, white space and "Do" (after any further white space).
  static bool isImageReferencedInContent(const CPDFText& name, const std::string* content);
  // One key of a font dictionary: /BaseFont ends the walk.
  static int readSingleFontProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);

  // ---- The catalog and the information dictionary
  // /JT, /JavaScript and /URI of the catalog into `record`.
  virtual int readRootDict(CTypeSpecificRec* record);
  // The trailer's /Info texts into `record`; 1 without /Info.
  virtual int readInfoDict(CTypeSpecificRec* record);

 private:
  static int readInfoProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readRootProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readJobTicketProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readAuditProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readJobContentsProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readURIProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  // Each dictionary of the value at the cursor, a dictionary or an array
  // of them, directly or by reference.
  int parseDictionaries(tPDFDictProc callback, void* refcon);
  // `visit` at each element of the array at the cursor (or by reference),
  // the cursor at the element; the position behind each element is come
  // back to.
  template <class Visit>
  int forEachElement(Visit visit);
  // From the cursor to the dictionary there or at the object a reference
  // there names: *dictionary at its "<<".
  int enterDictionary(CPDFPos* dictionary);
  // The dictionary of entry `key` of the dictionary at `dictionary`.
  int findSubDictionary(const CPDFPos& dictionary, const char* key, CPDFPos* sub);
  // Page `page`'s Illustrator /Private dictionary.
  int findIllustratorPrivate(unsigned page, CPDFPos* privateDict);
  int findIllustratorDict(unsigned page, CPDFPos* illustrator);
  // Resources are inherited in the page tree: from the page dictionary at
  // `page`, the nearest ancestor's; *found 0 and the answer 1 when none
  // has any, the cursor at the value when one has.
  int findInheritedResources(const CPDFPos& page, int* found);
  // The XMP packet of object `id`'s /Metadata (must be /Subtype /XML).
  int readMetadataXMP(const tPDFObjID& id, CPDFStream* packet, tPDFObjID* metadata);
  // The object ID of entry `key` of the dictionary at `dictionary`.
  int findReference(const CPDFPos& dictionary, const char* key, tPDFObjID* id);
  // What one update writes and where; PDFMetadataUpdate.cpp.
  struct tUpdate;
  // Writes the update behind the file's end; fails at the first failed
  // write or read, leaving the truncation to the caller.
  int writeUpdate(IDataStream* stream, IDataStream* packet, tUpdate* update);
  int writeXRefTable(IDataStream* stream, const tUpdate& update);
  int writeXRefStream(IDataStream* stream, const tUpdate& update);

  // The XObjects of the chain of forms being walked.
  CStdSet<unsigned long long> m_xobjectsWalked;
  // Set once an update was written: the document's tables describe the
  // file as it was before.
  bool m_updated = false;
};

#endif  // PDF_READER_H

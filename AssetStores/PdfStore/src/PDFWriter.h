// CPDFWriter: new PDF files made of pages of existing ones, without
// interpreting page contents. It is the document reader (PDFDoc.h) of its
// source and writes two products:
// - a one-page document of one page (writePage), any number of times;
// - a document of all its pages followed by a run of pages of a second
//   document (appendPages), once.
// Each object a page needs is found by following references from the page
// (never its siblings, its page-tree parents or the document-level
// structures of the exclusion table), and copied by re-reading its text
// and writing an equivalent text with new object numbers; stream data is
// copied byte for byte. Output has classic cross-reference tables, lines
// that end with CR, no object streams, no compression and no encryption of
// its own. An encrypted source keeps its object numbers, so that its
// strings and streams stay valid as stored; it cannot be merged.
//
// A page whose Resources sit on a page-tree node gets that node's entry
// written into its own dictionary, with what it references, as it does
// MediaBox, CropBox and Rotate: the page would otherwise lose its fonts and
// images.
//
// The selection keeps an explicit list of objects still to visit, so long
// chains of references cannot exhaust the stack; values nested inside one
// object are bounded by kMaxNesting.
//
// Results are success flags. A product that fails is never half reported:
// the output is emptied again.
//
// The pages it hands out share it, and through it one reader of the same
// document for the images they place (imageReader), opened once for all
// of them.

#ifndef PDF_WRITER_H
#define PDF_WRITER_H

#include <vector>

#include "CCthSimpleLock.h"
#include "InheritableInfo.h"
#include "PDFDoc.h"

// The write context of a page: what its dictionary gets in place of the
// entries it inherits or loses.
class CPDFPageInfo {
 public:
  // The node written as the page's Parent; 0 keeps the page's own entry.
  tPDFObjID m_parentID = 0;
  // MediaBox, CropBox and Rotate, written when known.
  CPDFInheritableInfo m_info;
  // The Resources value of the nearest page-tree node that has one, for a
  // page without its own.
  bool m_resourcesInherited = false;
  CPDFPos m_resources;
};

class CPDFReader;

class CPDFWriter : public CPDFDoc {
 public:
  CPDFWriter() = default;
  ~CPDFWriter() override;
  CPDFWriter(const CPDFWriter&) = delete;
  CPDFWriter& operator=(const CPDFWriter&) = delete;

  // The image reader (PDFReader.h) of the asset this document was opened
  // on, with a reference for the caller: opened on the first call and
  // kept while the writer lives, so that the pages of one document do not
  // each read its cross-references, page tree and object streams again.
  // Null before initialisation or when the reader cannot open the asset
  // (a later call tries again). Safe from several threads; the reader's
  // operations take its own lock.
  CPDFReader* imageReader();

  // Writes into `out` (expected empty) this document's pages followed by
  // pages first to first + count - 1 (1-based) of `second`. Fails, writing
  // nothing, before initialisation, when `second` cannot be opened or the
  // range is not in it, or when either document is encrypted.
  virtual int appendPages(IAssetAccess* second, unsigned first, unsigned count, IDataStream* out);
  // The object ID of page `page` (1-based); fails out of range.
  virtual int getPageObjectID(unsigned page, unsigned long long* id);
  virtual int getPageObjectID(unsigned page, unsigned long long* id) const;
  // The 1-based number of the first page with object ID `id`; fails when
  // none has it.
  virtual int getPageIndexFromObjectID(const unsigned long long& id, unsigned* page) const;
  // Replaces the contents of `out` with a one-page document of page object
  // `page`, whose new root Pages node carries the page's MediaBox, CropBox
  // and Rotate. Fails, writing nothing, when the catalog has no Pages, the
  // page has no Parent or no MediaBox, or an object it needs cannot be
  // read. Holds the writer lock.
  virtual int writePage(const unsigned long long& page, IDataStream* out);
  // What every document writePage writes begins with, whatever the page:
  // a format test of those first bytes needs no document written.
  static constexpr char kPageDocumentSignature[] = "%PDF-";
  // Whether writePage would find everything page object `page` needs (the
  // selection and the inherited attributes), without writing anything.
  // Holds the writer lock.
  virtual int canWritePage(const unsigned long long& page);

  // Copies selected object `id` (the page when `page` is set, with `info`
  // when not null) unless it is written already, and records its offset in
  // `map`.
  virtual int writeObject(const unsigned long long& id, bool page, const CPDFPageInfo* info, CXRefList& map,
                          IDataStream* out);
  // Copies the dictionary at the cursor, behind its "<<", without the
  // excluded keys; `info` adds its entries at the end.
  virtual int writeDictionary(bool page, const CPDFPageInfo* info, const CXRefList& map, IDataStream* out);
  // Copies the array at the cursor, behind its "[": at most 15 values on a
  // line.
  virtual int writeArray(bool page, const CXRefList& map, IDataStream* out);
  // Copies one value; in line mode it ends with CR. A lone delimiter is
  // stepped over and writes nothing (*written false when given).
  virtual int writeValue(bool page, const CPDFPageInfo* info, const CXRefList& map, IDataStream* out, int lineMode,
                         bool* written = nullptr);
  // The references of the value at the cursor that selection follows: not
  // those under excluded keys (with the page flag, also B), Parent or
  // Pages, nor inside stream data. `type` (may be null) gets a top-level
  // dictionary's Type.
  virtual int readSubObjectIDs(bool page, std::vector<tPDFObjID>* ids, CPDFText* type);
  // Selects and numbers the objects of a one-page document of `page`: the
  // root Pages node is number 1, and the page's Parent is mapped onto it;
  // *count gets the next free number.
  virtual int getNewIndexes(const unsigned long long& page, CXRefList* map, unsigned* count);
  // Selects and numbers object `id` and what it references, from *next
  // on; a page other than the first one entered is not selected.
  virtual int getNewObjectIndexes(const unsigned long long& id, CXRefList* map, unsigned* next);

  // The source's cross-reference count.
  int getNumXRefEntries(unsigned* count) const { return m_xrefList.countEntries(count); }
  // Whether the source's trailer names Encrypt.
  bool isCrypted() const { return m_trailer.m_encrypt != 0; }
  // Writes the objects selected since the last call, in ascending source
  // numbers; the page with its inherited attributes and Parent `parent`.
  int writePageContent(const unsigned long long& page, const unsigned long long& parent, CXRefList& map,
                       IDataStream* out);

  // The keys whose values are never copied nor followed; "B" too on pages.
  static bool excludeKey(const CPDFText& key, bool page);

 private:
  // The map entry of source object `number`, behind the map's index offset;
  // null outside the map.
  static CXRefEntry* mapEntry(CXRefList& map, u32 number);
  static const CXRefEntry* mapEntry(const CXRefList& map, u32 number);
  // Visits one value for readSubObjectIDs.
  int collectValue(bool page, std::vector<tPDFObjID>* ids, CPDFText* type);
  int collectDictionary(bool page, std::vector<tPDFObjID>* ids, CPDFText* type);
  // The Resources page `page` inherits, when it has none of its own.
  int findInheritedResources(const tPDFObjID& page, CPDFPageInfo* info);
  // The references of the inherited Resources value.
  int collectInheritedResources(const tPDFObjID& page, std::vector<tPDFObjID>* ids);
  // The page's write context: inherited attributes, Resources and `parent`.
  int pageInfo(const tPDFObjID& page, const tPDFObjID& parent, CPDFPageInfo* info);
  // MediaBox, CropBox and Rotate (when not 0) as far as `boxes` knows them.
  static int writeInheritedEntries(CPDFInheritableInfo* boxes, IDataStream* out);
  // The objects selected since the last write, in ascending source
  // numbers; `page` with the page flag and `info`.
  int writeSelected(const tPDFObjID& page, const CPDFPageInfo& info, CXRefList& map, IDataStream* out);
  // The stream at the cursor ("stream" keyword) of the dictionary at
  // `dictionary`, copied up to its "endstream".
  int copyStream(const CPDFPos& dictionary, IDataStream* out);
  int copyBytes(u64 count, IDataStream* out);
  int streamLength(const CPDFPos& dictionary, u32* length);
  // The reference to source object `number` as the map numbers it.
  static int writeReference(u32 number, const CXRefList& map, IDataStream* out);
  // Whether entry `index` is a page-tree node written as the new root
  // `root`.
  static bool isRootAlias(const CXRefList& map, u32 index, const CXRefEntry& root);
  // The nodes written as the new root of source number `rootNumber`, other
  // than the root itself, made free entries.
  static void freeRootAliases(CXRefList& map, u32 rootNumber);
  int writeString(IDataStream* out);
  // The new root Pages node of a one-page document.
  int writeRootPages(const tPDFObjID& page, const tPDFObjID& rootID, CXRefList& map, IDataStream* out);
  int writeOnePage(const tPDFObjID& page, CXRefList& map, unsigned count, IDataStream* out);
  // Selects and numbers everything a one-page document of `page` needs
  // into `map`, made anew; the selection is cleared on failure.
  int selectPage(const tPDFObjID& page, CXRefList* map, unsigned* count);
  int writeMerged(CPDFWriter* second, unsigned first, unsigned count, IDataStream* out);
  // Selects and writes page `page`; *reference gets its new number.
  int appendPage(const tPDFObjID& page, CXRefList& map, unsigned* next, std::vector<u32>* references,
                 IDataStream* out);

  CCthSimpleLock m_writerLock;
  // The image reader, once opened, and the lock of its opening.
  CPDFReader* m_imageReader = nullptr;
  CCthSimpleLock m_imageReaderLock;
  // Set while selecting once the page being copied has been entered.
  bool m_pageEntered = false;
  // The objects selected since the last write, to be written in ascending
  // source numbers.
  std::vector<tPDFObjID> m_selected;
  // The numbering of the page last selected, under m_writerLock: one list
  // the size of the source's cross-references for all pages, so that each
  // page does not map and fault in a new one.
  CXRefList m_pageMap;
};

#endif  // PDF_WRITER_H

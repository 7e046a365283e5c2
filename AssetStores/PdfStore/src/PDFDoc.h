// CPDFDoc: one PDF file opened from an asset access, with random access to
// its objects. It reads the header, the cross-reference sections (classic
// tables, cross-reference streams and hybrid files) with their chain of
// earlier sections, and the trailer; it finds objects by number, in the
// file or inside object streams, parses their dictionaries by callbacks,
// reads streams through the stream filters, decrypts the strings and
// streams of encrypted documents (the empty user password), lists the
// pages in document order, resolves the
// attributes a page inherits, reads image dictionaries with their colour
// spaces and lists the files embedded in a PDF collection.
//
// The reader is tolerant: it takes what it can from a damaged file, and a
// broken object fails its own read while the others stay readable.
// Every value it reads comes from the file and is treated as untrusted:
// counts and sizes are checked against the data before anything is
// allocated for them, and every walk of references, Kids or nested values
// is bounded by kMaxNesting or a visited set, so that a looping or deeply
// nested file fails its read instead of running forever.
//
// An encrypted document whose key cannot be derived opens: its strings
// stay as stored and its streams fail their read.
//
// Results are success flags (1 success, 0 failure) unless said otherwise.
// The operations that take the document lock are named in their comments;
// a caller that combines gotoObject, getPos/setPos, findDictEntry or the
// number readers with later reads takes the lock (getLock) around the
// whole sequence. The lock is recursive.

#ifndef PDF_DOC_H
#define PDF_DOC_H

#include <list>
#include <set>
#include <unordered_map>
#include <vector>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CDataLoading.h"
#include "CXString.h"
#include "EncryptInfo.h"
#include "FileSpec.h"
#include "InheritableInfo.h"
#include "ObjStream.h"
#include "PDFImage.h"
#include "PDFPos.h"
#include "PDFRect.h"
#include "PDFStream.h"
#include "PDFText.h"
#include "XRef.h"

class CPDFDoc;

// The document lock held for a scope.
typedef CCthLockGuard<CCthRecursiveLock> CPDFDocLock;

// A dictionary callback: called with each key of the dictionary, the cursor
// at the key's value. Clearing *more ends the walk with success; answering
// 0 ends it with failure.
typedef int (*tPDFDictProc)(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);

class CPDFDoc : public CDataLoading {
 public:
  CPDFDoc() = default;
  ~CPDFDoc() override;

  // The bytes the document reads through at a time.
  static constexpr unsigned kBufferSize = 0x2000;
  // The deepest chain of references, nested values and tree levels read.
  static constexpr unsigned kMaxNesting = 128;
  // The largest object count a file may give: larger tables are refused
  // rather than allocated.
  static constexpr u32 kMaxObjects = 8388607;

  // "%PDF" or "%JTF" at a start below min(size, 1024) - 4: *headerOffset
  // is that start. The data must hold at least 5 bytes.
  static int isPDFAsset(IAssetAccess* asset, int mode, unsigned* headerOffset);
  // Whether the data of `asset` is a PDF (isPDFAsset with mode 0), asked
  // quietly: an asset that is none or cannot be read is an answer and
  // leaves no error.
  static bool isPDFData(IAssetAccess* asset);

  // Opens the data stream of `asset` in `mode` (0 read, 1 read and write),
  // reads the header, the cross-reference sections, the page list and the
  // embedded-document list. Every offset counts from the header.
  virtual int initialize(IAssetAccess* asset, int mode);
  virtual int isInitialized() const { return m_initialized; }

  // What kept the last initialize from opening the document, and where:
  // a file without "startxref" in its last buffer-full (cut short,
  // damagedAt is its size), a cross-reference section that does not read
  // (damagedAt is the section's offset, or the one that startxref or a
  // Prev names), or a page tree that does not (damagedAt is the offset
  // of the last object read for it). kNone after a success, and for data
  // that are no PDF. Offsets count from the start of the data.
  enum class tDamage { kNone, kNoCrossReferenceStart, kCrossReferences, kPageTree };
  tDamage damage() const { return m_damage; }
  u64 damagedAt() const { return m_damagedAt; }
  // The asset the document was opened from, with a reference added; 0 and
  // null before initialisation. (The loader itself reads a sub-stream and
  // keeps no asset.)
  int getAssetAccess(IAssetAccess** out) override;
  // The number of pages; fails before initialisation.
  virtual int getNumPages(unsigned* count) const;
  // The object ID of page `index` (0-based); fails out of range.
  virtual int getIndPageID(unsigned index, tPDFObjID* id) const;
  CCthRecursiveLock& getLock() { return m_lock; }

  // ---- Positions
  // The loader's own forms move the cursor within the data alone.
  using CDataLoading::getPos;
  using CDataLoading::setPos;
  virtual CPDFPos getPos();
  // Moves there; a position inside an object stream re-enters it, which
  // needs the stream decoded in the cache.
  virtual int setPos(const CPDFPos& pos);
  // Moves to the start of the value of object `id`. An object in the file
  // must match its header's number and generation; a compressed one (of
  // generation 0) is read from its decoded object stream, which is
  // decoded once and kept. Takes the lock.
  virtual int gotoObject(const tPDFObjID& id);
  // True only inside an object of an object stream whose bytes are
  // exhausted.
  virtual int hasStreamEndReached() { return m_inObjStream && m_cursor >= m_bufferEnd; }
  // Copies `count` bytes at the cursor and moves behind them; fails with
  // error 2016, the cursor unchanged, when fewer remain.
  virtual int read(void* destination, const unsigned long long& count);
  using CDataLoading::read;
  // The size of the active data, and its buffer size: the object's bytes
  // inside an object stream, else the file's.
  int getSize(unsigned long long* size) override;
  int getBufferSize(unsigned* size) override;

  // ---- Lexer
  // White space, and comments when `skipComments` is set.
  virtual int skipBlanks(bool skipComments);
  // One line end: CR, LF or CR LF.
  virtual int skipEOL();
  // Whether the next bytes, after blanks (and comments unless `text`
  // begins with "%"), are `text`; moves behind them when `consume` is
  // set. Too little data left answers "not found", not an error.
  virtual int startsWith(const char* text, int consume, int* found);
  // Just behind the next occurrence of `marker`; fails when the data ends
  // first.
  virtual int skipBehind(const char* marker);
  // Decimal numbers. A number needs a digit and a byte that ends it, and
  // fails when its digits exceed 32 bits; readFloat drops fraction digits
  // that would not fit. The decimal separator may be "." or ",".
  virtual int readULong(u32* value);
  virtual int readInt(int32* value);
  // 32 bits of flags: a signed number, or an unsigned one up to
  // 4294967295 (some writers give a permission mask so) taken as the same
  // bits.
  virtual int readIntBits(int32* value);
  virtual int readFloat(double* value);
  // "true" or "false".
  virtual int readBool(bool* value);
  // One bare token up to white space or a delimiter.
  virtual int readText(CPDFText* text);
  // A name (type name), or a reference to one. Takes the lock.
  virtual int readName(CPDFText* name);
  // "null" (*isNull 1), a reference (*isReference 1, cursor behind "R"),
  // or two numbers without "R" (*isReference 0, cursor back). Fails, the
  // cursor back, when two numbers are not there.
  virtual int readObjectReference(int* isNull, int* isReference, u32* number, u32* generation);
  // A reference as an object ID; fails for anything else. `isNull` may be
  // null; "null" then fails. Takes the lock.
  virtual int readObjectID(tPDFObjID* id, int* isNull);
  // Four numbers (left, bottom, right, top), or a reference to them. Takes
  // the lock.
  virtual int readRectangle(CPDFRect* rect);
  // A literal or hexadecimal string, a comment, a reference to a string,
  // or "null" (empty). With `decrypt` set, a string of an encrypted
  // document is decrypted once with the key of the object that holds it
  // (one reached through a reference by the read of that object); strings
  // inside object streams, and those of a document whose key could not be
  // derived, stay as stored. Takes the lock.
  virtual int readByteString(bool decrypt, CPDFText* text);
  // readByteString, marked as a literal string.
  virtual int readAsciiString(CPDFText* text);
  virtual int readDate(CPDFText* text) { return readAsciiString(text); }
  // A text string: UTF-16BE after FE FF (a language escape skipped), else
  // PDFDocEncoding.
  virtual int readTextString(CXString* text);
  // One value of any kind. Takes the lock.
  virtual int skipValue();

  // When a reference is at the cursor: runs `read` at the referenced
  // object, the position and current object restored afterwards, and sets
  // *followed. Otherwise the cursor stays and the answer is 0. Fails when
  // the chain of references is deeper than kMaxNesting.
  template <class Read>
  int followIfReference(Read read, bool* followed);
  // followIfReference, for values that must be given directly or by
  // reference.
  template <class Read>
  int followReference(Read read) {
    bool followed = false;
    return followIfReference(read, &followed);
  }

  // ---- Dictionaries
  // Walks the dictionary at the cursor, or at the object a reference at
  // the cursor names (the position restored). Takes the lock.
  virtual int parseDictionary(tPDFDictProc callback, void* refcon);
  // At `dictionary`, where "<<" must be, walks the top-level keys until
  // `key`: *found 1 and the cursor at its value, or 0.
  virtual int findDictEntry(const CPDFPos& dictionary, const char* key, int* found);

  // ---- Streams
  // The decoded data of stream object `id`, decrypted first in an
  // encrypted document (never for XRef, for Metadata only with
  // EncryptMetadata); fails when the filter it needs did not accept the
  // password. Takes the lock.
  virtual int readStream(const tPDFObjID& id, CPDFStream* stream);
  // As readStream for the dictionary at `dictionary` of object `id`;
  // `image` (may be null) gets the scratch image's geometry.
  virtual int readStreamPos(const CPDFPos& dictionary, const tPDFObjID& id, CPDFStream* stream, CPDFImage* image);
  // readStream, copying the image's width and height, and its colour
  // family when the dictionary or a decoder gave one.
  virtual int readImageStream(const tPDFObjID& id, CPDFImage* image, CPDFStream* stream);

  // ---- Cross-reference sections and trailers
  virtual int readXRefStartPos(u32* offset);
  // Every section of the Prev chain from the newest, each a classic table
  // (with the stream a hybrid file's XRefStm names) or a cross-reference
  // stream; the newest section's trailer becomes the document's, and the
  // cross-reference-stream flag is set when that section is a stream.
  // Sections visited twice refuse the file.
  virtual int readXRef();
  // The cross-reference stream at `position`, its "obj" header optional:
  // its entries into the table where still unset, and, when `trailer` is
  // given, its dictionary as a trailer into it. Creates the table when
  // there is none yet. Fails without Type /XRef or W, and for an entry too
  // narrow for its type.
  virtual int readXRefStream(const CPDFPos& position, CXRefTrailer* trailer);
  // The trailer dictionary at the cursor; missing Size, Root and Info come
  // from the older classic trailers of the Prev chain.
  virtual int readTrailer(CXRefTrailer* trailer, int sizeOnly);
  virtual int getLatestXRefOffset(u32* offset) const;
  // The trailer's Encrypt dictionary into `info`, with the check of the
  // empty user password. Answers 0, leaving no filter, when the dictionary
  // cannot be read.
  virtual int readEncryptionDict(CEncryptInfo* info);

  // ---- Pages
  // Builds the page list (and, errors silenced, the embedded-document
  // list) from the catalog. A page tree whose Kids loop back or nest
  // deeper than kMaxNesting refuses the file.
  virtual int countPages();
  // Walks page-tree node `node`: a node without Kids is a page; Kids
  // naming free or unset objects are skipped.
  virtual int countSubPage(const tPDFObjID& node);
  // MediaBox, CropBox and Rotate from the nearest node of the chain up
  // from `page` (the ones `info` already knows are kept), UserUnit from
  // `page` itself. Rotate must be a multiple of 90 and is kept as quarter
  // turns 0 to 3; fails unless a MediaBox is known at the end. Takes the
  // lock.
  virtual int getInheritableInfo(const tPDFObjID& page, CPDFInheritableInfo* info);

  // ---- Images and colour spaces
  // The image dictionary of object `id` into `image`: its geometry, colour
  // space (with palette, and ICC profile), decode array, intent and soft
  // mask. Succeeds when Width and Height were present and either
  // BitsPerComponent and ColorSpace were or the image is a mask. Takes the
  // lock.
  virtual int readImageDict(const tPDFObjID& id, int isSoftMask, CPDFImage* image);
  // The colour space value at the cursor: its family (and for image
  // dictionaries the ICC profile stream) into `image`.
  virtual int readColorSpace(int isImageDict, CPDFImage* image);
  // A colour space that can be an Indexed space's base (`inIndexed` set)
  // or stands alone: the device names, Separation, DeviceN, CalRGB,
  // CalGray, Lab, ICCBased, or a reference to one of them.
  virtual int readColorBase(int inIndexed, CPDFImage* image);
  // The ICC profile dictionary at the cursor: its Alternate decides, else N
  // (1 gray, 3 RGB, 4 CMYK).
  virtual int readICCBasedColorSpace(CPDFImage* image);
  // The rest of a Separation array after its head.
  virtual int readSeparationColorSpaceParameters(int inIndexed, CPDFImage* image);
  // The rest of a DeviceN array after its head.
  virtual int readDeviceNColorSpaceParameters(int inIndexed, CPDFImage* image);
  // At most 8 numbers into the image's decode array (more are skipped).
  // Takes the lock.
  virtual int readDecodeArray(CPDFImage* image);
  // An array (or a reference to one) of at most `count` numbers into
  // `values`, or one number into values[0]; *read gets how many.
  virtual int readFloatArray(double* values, int count, int* read);

  // ---- Embedded documents of a collection
  virtual unsigned getNumPDFDocuments() const { return unsigned(m_documents.size()); }
  // The access form: an asset access (PDFDocAssetAccess.h) for embedded
  // document `index`, with one reference; 0x80000008 out of range.
  virtual tResultCode getIndPDFDocument(unsigned index, IAssetAccess** out);
  // A copy of entry `index`; fails out of range.
  virtual int getIndPDFDocument(unsigned index, CPDFDocEntry* out) const;
  // The Params of embedded file stream `id`: dates and size. Takes the
  // lock; the position is restored.
  virtual int readEmbeddedFileParamsDict(const tPDFObjID& id, CEmbeddedFileParams* params);
  // The files of the collection whose catalog is at `catalog`; nothing for
  // a catalog without Collection.
  virtual int readEmbeddedCollections(const CPDFPos& catalog);
  // One node of the EmbeddedFiles name tree at `node`.
  virtual int readNamesOfEmbeddedCollectionsNameTree(const CPDFPos& node);

  // The members that the derived readers and writers read directly.
  CXRefList m_xrefList;
  CXRefTrailer m_trailer;
  u32 m_majorVersion = 0;
  u32 m_minorVersion = 0;
  CPDFText m_headerComment;
  std::vector<tPDFObjID> m_pages;
  std::vector<CPDFDocEntry> m_documents;
  tPDFObjID m_currentObjID = 0;
  bool m_xrefStreamRead = false;
  CEncryptInfo m_encryptInfo;

 protected:
  // Counts one level of nesting for as long as it lives; nested() is false
  // once the levels exceed kMaxNesting.
  class CNesting {
   public:
    explicit CNesting(CPDFDoc* doc) : m_doc(doc) { ++m_doc->m_nesting; }
    ~CNesting() { --m_doc->m_nesting; }
    CNesting(const CNesting&) = delete;
    CNesting& operator=(const CNesting&) = delete;
    bool allowed() const { return m_doc->m_nesting <= kMaxNesting; }

   private:
    CPDFDoc* m_doc;
  };

  // The byte at the cursor without moving: false at the end of the data.
  // The loader's window always fills its whole buffer with bytes of the
  // data, so any byte before the buffer's end is one of them.
  bool peekByte(unsigned char* byte) {
    if (m_cursor >= m_bufferEnd && !refillBuffer()) return false;
    *byte = *m_cursor;
    return true;
  }
  // skipBlanks for the lexer's own reads, which mostly find a space or a
  // line end before the next token: those are passed here while the buffer
  // holds them, and since every white-space byte is at most ' ', a byte
  // above it other than "%" is the token and needs no call.
  void skipToToken(bool skipComments) {
    while (m_cursor < m_bufferEnd && (*m_cursor == ' ' || *m_cursor == '\n' || *m_cursor == '\r')) ++m_cursor;
    if (m_cursor < m_bufferEnd && *m_cursor > ' ' && *m_cursor != '%') return;
    skipBlanks(skipComments);
  }
  // At the buffer's end: loads the next bytes; false at the end of the
  // data.
  bool refillBuffer();
  // The bytes from the cursor to the end of the active data.
  u64 bytesLeft();
  // The loader the cursor lies in: the object reader inside an object of
  // an object stream, else the file. Callers use its own operations
  // (active()->CDataLoading::...), not this class's overrides.
  CDataLoading* active() { return m_inObjStream ? static_cast<CDataLoading*>(&m_objReader) : this; }
  u64 cursorOffset() { return active()->CDataLoading::getPos(&m_cursor); }
  int moveCursor(u64 offset) { return active()->CDataLoading::setPos(offset, &m_cursor); }
  // Back to the file from an object of an object stream, the cursor at the
  // file's offset `offset`.
  int moveToFile(u64 offset);
  // After blanks and comments: consumes a sign; true for "-".
  bool readSign();
  // The entry of object `number`, or null outside the table.
  const CXRefEntry* xrefEntry(u32 number) const;
  // Encrypts `text` as a string of object `id` with the document's string
  // filter, for a writer that keeps the source's encryption; fails when
  // the filter did not accept the password.
  int encryptStringForWrite(CPDFText* text, tPDFObjID id) const;

  unsigned char* m_cursor = nullptr;
  // The end of the loader's buffer while the data is open, else null.
  unsigned char* m_bufferEnd = nullptr;
  unsigned m_nesting = 0;
  bool m_inObjStream = false;

  // The opening's first step: opens the data of `asset`, reads the header,
  // the cross-reference sections with their trailers and the encryption
  // dictionary. initialize then builds the page list, and undoes this step
  // when either fails.
  int readSections(IAssetAccess* asset, int mode);

 private:
  // Makes the object reader serve object `index` of cached object stream
  // `stream`, the cursor at the start of the object's bytes.
  int enterObjStream(CPDFStream* stream, unsigned index);
  // The decoded object stream `number`, from the cache or read into it.
  // An object stream that lies in an object stream is refused.
  int objStream(u32 number, CPDFStream** stream);
  void readEncryption();
  // Decrypts the data of stream `id` of type `type` read from the file;
  // fails when the document's filter for it did not accept the password.
  int decryptStreamData(const CPDFText& type, tPDFObjID id, CPDFStream* stream);
  // The sections of the Prev chain from `offset`, newest first; `size` is
  // the newest classic trailer's Size (0 when the newest section is a
  // stream). The newest section's trailer becomes the document's.
  int readXRefChain(u32 offset, u32 size);
  // The entries of decoded cross-reference stream `stream` (its W and
  // Index set) into the table where it is still unset.
  int readXRefStreamEntries(CPDFStream* stream);
  int openData(IAssetAccess* asset, int mode, unsigned headerOffset);
  int readHeader();
  int readXRefSection(u32 offset, u32* size);
  int readXRefSubsection(u32 first, u32 count);
  int fillTrailerFromPrevious(CXRefTrailer* trailer, int sizeOnly);
  int readDictOrReference(tPDFDictProc callback, void* refcon);
  // readName and skipValue for callers that hold the lock: the dictionary
  // walks take it once for all their keys and values.
  int readNameHeld(CPDFText* name);
  int skipValueHeld();
  int readLiteralString(CPDFText* text);
  int readHexString(CPDFText* text);
  int readComment(CPDFText* text);
  // Behind the `openLength` bytes that open an array or dictionary at the
  // cursor, skips its values up to and behind `close`.
  int skipContainer(unsigned openLength, const char* close);
  int readStreamData(u32 length, CPDFStream* stream);
  // What one page-tree node gives the pages below it: each attribute absent
  // (0), given (1) or present but unreadable (-1), which fails only a walk
  // that needs it.
  struct tPageNode {
    int mediaBox = 0;
    int cropBox = 0;
    int rotate = 0;
    int userUnit = 0;
    int parent = 0;
    bool kids = false;
    CPDFPos kidsValue;
    CPDFRect media;
    CPDFRect crop;
    int32 quarterTurns = 0;
    double unit = 1.0;
    tPDFObjID parentID = 0;
  };
  // Node `id`, read once for the first kMaxPageNodes nodes and each time
  // for the others; null when its dictionary cannot be read. The record
  // lives until the next call.
  const tPageNode* pageNode(const tPDFObjID& id);
  static int readPageNodeProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  int walkPageNode(const tPDFObjID& node, std::vector<bool>* visited);
  int walkKids(std::vector<bool>* visited);
  int readColorSpaceArray(int inIndexed, int isImageDict, CPDFImage* image);
  int readIndexedColorSpace(CPDFImage* image);
  int readICCBasedStream(int isImageDict, CPDFImage* image);
  void readSoftMask(const tPDFObjID& id, CPDFImage* image);
  // The dictionary at the cursor, or at the object a reference there
  // names: the cursor and *dictionary at its "<<".
  int gotoDictionary(CPDFPos* dictionary);
  int readNameTreePairs();
  int readNameTreeKids(std::set<tPDFObjID>* visited);
  int readNameTreeNode(const CPDFPos& node, std::set<tPDFObjID>* visited);

  static int readTrailerProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readStreamPosProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readImageDictProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readCalColorSpaceProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readFileSpecDict(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readEmbeddedFileProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readCollectionItemProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);
  static int readEmbeddedFileParamsProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more);

  CCthRecursiveLock m_lock;
  CObjStmObj m_objReader;
  CObjStreamList m_objStreams;
  // The object streams being decoded.
  std::set<u32> m_objStreamsDecoding;
  // The filter of strings, when the document is encrypted and the filter
  // accepted the empty user password.
  bool m_decryptStrings = false;
  CCryptFilter m_stringFilter;
  // Page-tree nodes whose attributes were read: a page's walk up its
  // Parent chain reads each ancestor once for all its pages. The document
  // does not change once open.
  std::unordered_map<tPDFObjID, tPageNode> m_pageNodes;
  static constexpr size_t kMaxPageNodes = 65536;
  tPageNode m_uncachedNode;
  int m_initialized = 0;
  u32 m_latestXRefOffset = 0;
  // Where the data start: the header's offset, which the offsets read from
  // the file do not count.
  unsigned m_headerOffset = 0;
  tDamage m_damage = tDamage::kNone;
  u64 m_damagedAt = 0;
  // The offsets (from the header) of the cross-reference section and of
  // the object the reads last went to, for the damage record.
  u64 m_sectionOffset = 0;
  u64 m_objectOffset = 0;
  CInterfacePtr<IAssetAccess> m_hostAsset;
};

template <class Read>
inline int CPDFDoc::followIfReference(Read read, bool* followed) {
  int null = 0, reference = 0;
  u32 number = 0, generation = 0;
  *followed = false;
  const u64 start = cursorOffset();
  if (!readObjectReference(&null, &reference, &number, &generation) || !reference) {
    moveCursor(start);
    return 0;
  }
  *followed = true;
  CNesting nesting(this);
  const CPDFPos back = getPos();
  const int result = nesting.allowed() && gotoObject(pdfMakeObjID(number, generation)) && read();
  return setPos(back) && result;
}

#endif  // PDF_DOC_H

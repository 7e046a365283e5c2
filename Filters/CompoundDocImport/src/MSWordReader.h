// CMSWordReader: the text of Word 97-2003 documents in their compound-file
// form, for the compound-document filter. It reads the File Information
// Block (FIB) at the start of the "WordDocument" stream, the piece table in
// the table stream ("0Table" or "1Table", as the FIB's fWhichTblStm says),
// and maps character positions (CPs) to bytes of "WordDocument" through the
// pieces. Special characters become plain text: field codes go and field
// results stay, cell ends become blanks, row ends and line breaks carriage
// returns, characters set in the Symbol font their Unicode equivalents. It
// also lists the files that fields link or embed and the file names of
// sub-documents. All numbers are little-endian.
//
// The text parts follow one another in CP order: the main document from
// CP 0, then footnotes, headers and footers, annotations, endnotes, text
// boxes and header text boxes. Each text part, the linked files and the
// sub-documents leave the positions of both streams where they found them.
//
// Operations answer 1 for success and 0 for failure; nothing is thrown. A
// fault in the document's bytes records error 51012, a failed allocation
// error 1000; a failed stream operation records its own error.

#ifndef MS_WORD_READER_H
#define MS_WORD_READER_H

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "IDataStream.h"
#include "IStructStorage.h"
#include "OrvanTypes.h"

// The first 898 bytes of "WordDocument", kept as read; the fields the
// reader uses are read from them by offset (kFIB... below).
constexpr u32 kFIBSize = 898;
struct tFIB {
  u8 bytes[kFIBSize] = {};
  u8 get8(u32 offset) const;
  u16 get16(u32 offset) const;
  u32 get32(u32 offset) const;
};

// Offsets of the FIB fields the reader uses. All fc and lcb values are
// positions and sizes in the table stream, except fcMin and fcMac, which
// are positions in "WordDocument".
constexpr u32 kFIBnFib = 2;
constexpr u32 kFIBFlags = 10;  // bit 8 fEncrypted, bit 9 fWhichTblStm
constexpr u32 kFIBEnvr = 18;
constexpr u32 kFIBFlags2 = 19;  // bit 0 fMac
constexpr u32 kFIBfcMin = 24;
constexpr u32 kFIBfcMac = 28;
constexpr u32 kFIBccpText = 76;
constexpr u32 kFIBccpFtn = 80;
constexpr u32 kFIBccpHdd = 84;
constexpr u32 kFIBccpAtn = 92;
constexpr u32 kFIBccpEdn = 96;
constexpr u32 kFIBccpTxbx = 100;
constexpr u32 kFIBccpHdrTxbx = 104;
constexpr u32 kFIBfcPlcfbteChpx = 250;
constexpr u32 kFIBfcPlcffldMom = 282;
constexpr u32 kFIBfcPlcffldHdr = 290;
constexpr u32 kFIBfcPlcffldFtn = 298;
constexpr u32 kFIBfcPlcffldAtn = 306;
constexpr u32 kFIBfcPrDrvr = 370;
constexpr u32 kFIBfcPrEnvPort = 378;
constexpr u32 kFIBfcPrEnvLand = 386;
constexpr u32 kFIBfcClx = 418;
constexpr u32 kFIBfcPlcffldEdn = 538;
constexpr u32 kFIBfcPlcffldTxbx = 610;
constexpr u32 kFIBfcPlcffldHdrTxbx = 626;
constexpr u32 kFIBfcSttbFnm = 730;
// Each lcb follows its fc.
constexpr u32 kFIBlcbAfterfc = 4;

constexpr u16 kFIBEncrypted = 0x0100;
constexpr u16 kFIBWhichTblStm = 0x0200;
// Word 6 and 95 documents (nFib up to this) are refused.
constexpr u16 kFIBLastRefusedVersion = 105;

// A piece descriptor: when bit 30 of fc is set the piece holds 8-bit
// characters from byte (fc - 0x40000000) / 2 of "WordDocument", otherwise
// UTF-16 characters from byte fc.
struct tPCD {
  u16 flags = 0;
  u32 fc = 0;
  u16 prm = 0;
};
constexpr u32 kPCDSize = 8;
constexpr u32 kPCDEightBit = 0x40000000;

// A field descriptor: the field character (0x13 begin, 0x14 separator,
// 0x15 end) and, for a begin character, the field type.
struct tFLD {
  u8 ch = 0;
  u8 flt = 0;
};
constexpr u32 kFLDSize = 2;

// What to do with one character of the text.
typedef int tAction;
constexpr tAction kActionKeep = 0;
constexpr tAction kActionReplace = 1;
constexpr tAction kActionSkip = 2;
constexpr tAction kActionFieldBegin = 3;
constexpr tAction kActionInsideField = 4;
constexpr tAction kActionFieldEnd = 5;
constexpr tAction kActionCellEnd = 6;
constexpr tAction kActionRowEnd = 7;
constexpr tAction kActionSkipNext = 8;
constexpr tAction kActionSymbol = 9;
constexpr tAction kActionSeparatorOutsideField = 10;

typedef int tOS;
constexpr tOS kOSWindows = 0;
constexpr tOS kOSMacintosh = 1;

// The 8-bit encodings of getUnicode.
typedef int tMyMultiByteEncoding;
constexpr tMyMultiByteEncoding kEncodingWindows1252 = 0;
constexpr tMyMultiByteEncoding kEncodingSymbol = 1;

// The size of a character property page (FKP).
constexpr u32 kFKPSize = 512;
// The most characters the text extraction fetches at once.
constexpr u32 kTextChunk = 1024;

// Each reads its record at the stream's position, which moves past it.
int readFIB(IDataStream* stream, tFIB* fib);
int readFLD(IDataStream* stream, tFLD* fld);
int readPCD(IDataStream* stream, tPCD* pcd);

class CMSWordReader {
 public:
  CMSWordReader() = default;
  CMSWordReader(const CMSWordReader&) = delete;
  CMSWordReader& operator=(const CMSWordReader&) = delete;
  virtual ~CMSWordReader();

  // Opens "WordDocument" and reads the FIB; refuses encrypted documents and
  // those of nFib 105 or less. With a piece table (lcbClx not 0) opens the
  // table stream and reads the piece table's CP array into memory, refusing
  // the document when either fails; without one keeps no table stream.
  // REQUIRES: called once.
  int initialize(IStructStorage* storage);

  // ---- Text parts
  // Each appends the part's text to `text`, never letting it grow beyond
  // `limit` characters (0xFFFFFFFF: no limit). A part other than the main
  // document leaves its final paragraph mark out. A part of count 0
  // answers 0 and appends nothing; a part that fails keeps in `text` what
  // was appended before the failure.
  int getDocumentText(unsigned limit, CXString* text);
  int getDocumentFootnotes(unsigned limit, CXString* text);
  int getHeadersAndFooters(unsigned limit, CXString* text);
  int getTextAnnotations(unsigned limit, CXString* text);
  int getDocumentEndnotes(unsigned limit, CXString* text);
  int getTextBoxes(unsigned limit, CXString* text);
  int getHeaderTextBoxes(unsigned limit, CXString* text);

  // The file names that INCLUDEPICTURE, INCLUDETEXT, LINK and EMBED fields
  // of every part name, each distinct name once, appended in the order of
  // the parts' field tables; a field table that cannot be read is passed
  // over. Answers 1.
  int getLinkedFiles(CListOf<CXString>* files);
  // The file names of the sub-documents (SttbFnm), duplicates kept. 0 when
  // there is no such table or it holds no name.
  int getSubDocuments(CListOf<CXString>* files);

  // ---- The first CP of each part
  u32 getCPOfMain() const { return 0; }
  u32 getCPOfFtn() const;
  u32 getCPOfHdr() const;
  u32 getCPOfAtn() const;
  u32 getCPOfEdn() const;
  u32 getCPOfTxbx() const;
  u32 getCPOfHdrTxbx() const;

  // ---- Environments and printer data
  // The environment the document was created in, and last saved in
  // (Macintosh when bit 0 of FIB byte 19 is set). Answer 1.
  int getCreationEnvironment(tOS* os) const;
  int getLastSavedEnvironment(tOS* os) const;
  // The printer driver data and the portrait and landscape print
  // environments as text (up to their first zero byte); 0 without a table
  // stream or when the FIB gives them no bytes.
  int getPrintDriver(CXString* text);
  int getPortraitPrintEnvironment(CXString* text);
  int getLandscapePrintEnvironment(CXString* text);

  // ---- Building blocks: pieces and characters (MSWordPieces.cpp)
  // The position of the piece table's CP array in `tableStream` and the
  // number of its CPs (pieces + 1): at fcClx, entries of a type other than
  // 2 and a 16-bit size are passed over; type 2 gives a 32-bit size s and
  // the CP array right behind it, of (s + 8) / 12 CPs. Every entry must
  // lie inside the Clx (fcClx, lcbClx) and the piece table inside the
  // stream.
  static int getPieceTableInfo(const tFIB& fib, IDataStream* tableStream, u64* position, u32* cpCount);
  // The piece that holds `cp`, `cp`'s offset in it and its descriptor.
  int getPieceInfo(u32 cp, u32* piece, u32* offset, tPCD* pcd);
  int getPCDofPiece(u32 piece, tPCD* pcd);
  // The characters of piece `piece`; fails unless its CPs grow.
  int getNumberOfChars(u32 piece, u32* count);
  // At most `max` characters of the piece from `offset`, with the file
  // position of each; their number in `count`.
  int getCharsFromPiece(u32 piece, u32 offset, u32 max, const tPCD& pcd, unsigned short* chars, u32* positions,
                        u32* count);
  // `count` 8-bit characters of a document without a piece table, from
  // byte fcMin + cp of "WordDocument".
  int getCharsFromTextStream(u32 cp, u32 count, unsigned short* chars, u32* positions);
  // `count` characters from `cp`, zero-terminated, and their file
  // positions: two new blocks the caller frees with ommDisposePtr. Fails
  // unless cp + count is below fcMac and below the size of "WordDocument",
  // and the characters exist.
  int getChars(u32 cp, u32 count, unsigned short** chars, u32** positions);
  // 1 when the piece holds UTF-16 characters.
  static int isUnicode(const tPCD& pcd, int* flag);
  // `count` bytes as characters: encoding 0 maps bytes from 0x80 through
  // Windows-1252 (its five undefined codes give "?"), encoding 1 maps
  // bytes from 0x20 through the second Symbol map; other encodings fail.
  static int getUnicode(tMyMultiByteEncoding encoding, const u8* bytes, u32 count, unsigned short* characters);

  // ---- Building blocks: special characters (MSWordReader.cpp)
  // The action for chars[0], given the previous one in `*action`, and the
  // field depth, which it updates. A 0x07 is a row end when the next
  // character (chars[1] with `haveNext`, else the one at cp + 1) is 0x07
  // too; when that character cannot be read it is a cell end and the
  // answer is 0.
  int interpretChar(const unsigned short* chars, int haveNext, u32 cp, tAction* action, int* fieldDepth);
  // Appends the run from `*runStart` up to `current` (or its first 0) to
  // `text` and moves `*runStart` to `current`; cuts it where `text`
  // reaches `limit` characters, and then sets `*stop`. Answers 1.
  static int append(unsigned limit, unsigned short** runStart, unsigned short* current, CXString* text, int* stop);
  // The plain text of `count` characters from `cp`, appended to `text`
  // within `limit`.
  int extractText(u32 cp, u32 count, unsigned limit, CXString* text);
  // The replacement of a character of action 1 or 6 (0x07 gives " ",
  // 0x0B and 0x0E CR, 0x1E and 0x1F "-"); other characters stay.
  static void replaceChar(unsigned short* character, tAction action);
  static void skipByte(unsigned short* character) { *character = 0; }

  // ---- Building blocks: Symbol characters (MSWordSymbols.cpp)
  // The character property page that holds file position `position`.
  int getCHPX_FKP_PageNumber(u32 position, u32* page) const;
  // The 512 bytes of page `page` of "WordDocument".
  int getFKP(u32 page, u8* buffer);
  // The character the run of `position` in page `fkp` sets in the Symbol
  // font (sprmCSymbol), mapped to Unicode; without one, or when the page's
  // counts or offsets point outside it, the character stays. Answers 1.
  static int getSymbol(u32 position, const u8* fkp, unsigned short* character);
  // The operand length of `sprm`: 1, 2, 3 or 4 bytes, or 0 when a length
  // byte and that many bytes follow. Answers 1.
  static int getSPRMLength(u16 sprm, u32* length);
  // The two Symbol maps; codes without an entry come back unchanged.
  static unsigned short wvConvertSymbolToUnicode(unsigned short character);
  static unsigned short convertSymbolToUnicode(unsigned short character);

  // ---- Building blocks: linked files and sub-documents (MSWordFields.cpp)
  // The linked files of the field table (fc, lcb) whose CPs count from
  // `cpBase`.
  int extractLinkedFiles(u32 fc, u32 lcb, u32 cpBase, CListOf<CXString>* files);
  // The file name in a field code: the text between the first two double
  // quotes (to the end without a second one, the whole code without any)
  // of an INCLUDEPICTURE, INCLUDETEXT, LINK or EMBED code; empty for other
  // codes. Answers 1.
  static int getFileFromFieldCode(const CXString& code, CXString* name);
  // Appends `name` unless an entry equals it exactly.
  static int appendToFileList(CListOf<CXString>* files, const CXString& name);
  // `count` strings at the stream's position, each a length (16-bit
  // characters when `wide`, else 8-bit bytes), its characters and
  // `extraBytes` passed over.
  static int getFilesFromStringList(IDataStream* stream, int wide, u32 count, u32 extraBytes, CListOf<CXString>* files);
  // The `length` bytes at `position` as text up to their first zero byte.
  static int getDataAsString(IDataStream* stream, u64 position, u32 length, CXString* text);

 private:
  // Notes the positions of both streams and sets them back when it ends.
  class CKeptPositions {
   public:
    explicit CKeptPositions(const CMSWordReader& reader);
    ~CKeptPositions();
    CKeptPositions(const CKeptPositions&) = delete;
    CKeptPositions& operator=(const CKeptPositions&) = delete;

   private:
    IDataStream* m_streams[2];
    u64 m_positions[2] = {};
  };
  // Records error 51012, for bytes the format does not allow; answers 0.
  static int badDocument();

  // `count` characters from `cp`, the streams' positions kept.
  int textPart(u32 cp, u32 count, unsigned limit, CXString* text);
  // A part of `count` characters from `cp` but its final paragraph mark.
  int partWithoutMark(u32 cp, u32 count, unsigned limit, CXString* text);
  int printerText(u32 fcOffset, CXString* text);
  int loadPieceTable();
  void loadBinTable();
  // The character `*character` at file position `position` becomes the one
  // its character properties set in the Symbol font, if any.
  void applySymbol(u32 position, unsigned short* character);

  CInterfacePtr<IDataStream> m_document;
  CInterfacePtr<IDataStream> m_table;
  tFIB m_fib;
  u64 m_cpArrayPosition = 0;
  u32 m_cpCount = 0;
  // The piece table's CPs, read once at initialize.
  u32* m_cps = nullptr;
  // The character property bin table: m_binCount + 1 ascending file
  // positions, then m_binCount page numbers; empty when the document has
  // none or it cannot be used.
  u32* m_bins = nullptr;
  u32 m_binCount = 0;
  u64 m_documentSize = 0;
};

#endif  // MS_WORD_READER_H

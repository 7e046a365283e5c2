// CRTFParser: reads an RTF document from an asset's data stream in one
// forward pass and collects what the RTF filter needs (CRTFProperties.h):
// the texts, counters and dates of the information group, the page and
// margin sizes, the fonts the document selects and, when asked, its plain
// text. Formatting, tables, pictures and fields are passed over. A quick
// mode reads only the sizes near the top, for the preview's picture size.
//
// A recursive descent over the groups, in which each group carries a
// destination state that decides where its text goes. Bytes come through
// a buffered loader (CBaseDL.h) in windows of 4096 bytes, each read
// through the bounded reader (CByteReader.h). Text in the document's code
// page (\'hh, and raw bytes of 0x80 and above) is decoded by the ICU
// converter of that code page; \uN characters are taken as UTF-16 units
// and their \ucN fallbacks dropped; \binN data is passed over, its length
// checked against the bytes left; groups nested deeper than
// kMaxGroupDepth are passed over without being read.
//
// One parser serves one asset; it is not shared among threads.

#ifndef CRTF_PARSER_H
#define CRTF_PARSER_H

#include <map>
#include <string>

#include "CBaseDL.h"
#include "CByteReader.h"
#include "CRTFProperties.h"

class IAssetAccess;
class IPixmap;

class CRTFParser {
 public:
  // Groups nested deeper than this are skipped whole.
  static constexpr u32 kMaxGroupDepth = 256;

  CRTFParser();
  ~CRTFParser();
  CRTFParser(const CRTFParser&) = delete;
  CRTFParser& operator=(const CRTFParser&) = delete;

  // Reads the asset's data stream: with `quick` non-zero only the sizes
  // (parseQuick), else the whole document, its body text kept when
  // `extractText` is non-zero, at most `textLimit` UTF-16 units of it (0:
  // no limit). 1, or 0 when the stream cannot be opened, does not begin
  // with "{", or ends before the outermost group closes.
  int initialize(IAssetAccess* asset, int quick, int extractText, u32 textLimit);

  // The results of a successful initialize: the texts, font names and
  // document text (body text, then "\r\r" and the side text, all within
  // the text limit), the numbers, sizes and dates.
  void getProperties(CRTFProperties* properties) const;
  // The paper and view sizes in inches, to the pointers that are not null.
  void getDimension(double* paperWidth, double* paperHeight, double* viewWidth, double* viewHeight) const;
  // After initialize: how many bytes of the data were read, the place of
  // the damage when it failed.
  u64 stoppedAt() const { return m_stoppedAt; }

  // The document drawn as a picture (RTFPreview.cpp): its text wrapped to
  // width x height pixels at one pixel per point, 0 meaning the document's
  // view size, a side above kMaxPreviewSide drawn at that size. 1 with *out holding one
  // reference, or 0 with nothing handed out (a document that does not
  // parse, a picture too small to hold text, no face, no memory).
  static int getRTFPreview(IAssetAccess* asset, IPixmap** out, u32 width, u32 height);
  // The pixels of a picture side of `inches` at one pixel per point,
  // rounded, at most kMaxPreviewSide; 0 for less than one pixel.
  static u32 previewPixels(double inches);
  static constexpr u32 kMaxPreviewSide = 4096;

 private:
  // Kinds of readControl.
  enum tControlKind { kControlWord = 0, kControlSymbol = 1, kControlHex = 2, kControlUnicode = 3 };

  struct tControl {
    std::string name;
    int64 parameter = 0;
    bool hasParameter = false;
    tControlKind kind = kControlWord;
  };

  // What a group knows while it is read.
  struct tGroup {
    u32 state;
    int32 font;
    u8 fallbackCount;
    bool skip;
    bool decided = false;
    bool subGroupsSkipped = false;
  };

  // ---- Reading bytes
  bool open(IAssetAccess* asset);
  void close();
  bool rewind();
  // The next byte becomes current: true, or false at the end of the data
  // (the current byte stays).
  bool advance();
  // Consumes the current byte. At the end of the data the parse fails,
  // unless the byte consumed was a closing brace.
  void consume();
  bool refill();
  // Passes over `count` bytes; fails the parse when fewer are left.
  void skipBytes(u64 count);

  // ---- The parse
  bool parse();
  bool parseQuick();
  void readGroup(bool skip, u32 parentState, int32 font, u8 fallbackCount, u32 depth);
  void control(tGroup* group, u32 parentState, const tControl& control);
  void firstControl(tGroup* group, u32 parentState, const tControl& control);
  void textControl(tGroup* group, const tControl& control);
  // Decides a group by a first element that is no control word.
  void decideByContent(tGroup* group, u32 parentState);
  // Passes over a group too deep to read, entered at its "{".
  void skipGroup();
  void readControl(tControl* control);
  void readText(u32 state, int32 font);
  void skipText();
  static u32 updateGroup(u32 parentState, const std::string& word);
  void updateInfoProperties(const std::string& word, int64 value);
  void updateDocumentProperties(const std::string& word, int64 value);
  void setDateValue(const std::string& word, int64 value);
  void saveDate(u32 state);
  void setCodepageForFont(int32 font, int64 charset);
  void addFont(int32 font, const CXString& name);
  void flush(u32 state, int32 font);
  void saveText(u32 state, int32 font);
  void append8BitText(u32 state, int32 font);
  void addUnicodeCharToText(u16 unit, u32 state, int32 font);
  void addUnit(u16 unit, u32 state, int32 font);
  void addSpecialText(const std::string& word, u32 state, int32 font);
  void addByte(u8 byte, u32 state, int32 font);
  void selectFontEncoding(int32 font);
  void setEncoding(u32 codePage);
  void appendLimited(CXString* destination, const char16_t* units, u32 count) const;

  CBaseDL m_loader;
  bool m_opened = false;
  u64 m_size = 0;
  // The loaded window and the stream offset of its end.
  CByteReader m_window;
  u64 m_windowEnd = 0;

  u8 m_byte = 0;
  bool m_ended = false;
  bool m_failed = false;
  u64 m_stoppedAt = 0;

  tRTFDate m_date;
  std::u16string m_units;
  std::string m_bytes;
  u8 m_fallbackSkip = 0;
  bool m_lineBreak = true;
  std::string m_encoding;
  std::map<int32, u32> m_codePages;
  std::map<int32, CXString> m_fontNames;
  // The body text is kept in m_properties.documentText.
  CRTFProperties m_properties;
  bool m_extractText = false;
  u32 m_textLimit = 0;
};

#endif  // CRTF_PARSER_H

// CPSData: the line reader of the PostScript section of EPS and
// Illustrator files, and the parsers of the values of its comments.
//
// A line is delivered as a length-prefixed string (a length byte and up
// to 255 bytes, in a 256-byte buffer) without its end-of-line bytes. The
// line parsers work on such a line and remove what they consumed from its
// front, so that a comment's values are taken one after another.
//
// The reader is the buffered loader of CBaseDL.h with its own cursor; it
// adds no state. Errors are raised through the base library: 37 for a
// DOS EPS header without a PostScript section, 2016 for a line read past
// the end of the data.

#ifndef FLT_POSTSCRIPT_H
#define FLT_POSTSCRIPT_H

#include "CBaseDL.h"
#include "OrvanTypes.h"

// A DOS EPS header: its magic, then the offsets and lengths of its
// sections.
inline constexpr u8 kDosEpsMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
inline constexpr unsigned kDosEpsHeaderSize = 28;
// The header's two checksum bytes follow its fields; the sections begin
// behind them at the earliest.
inline constexpr unsigned kDosEpsHeaderWithChecksum = 30;

// The 28 bytes of a DOS EPS header behind its 4-byte magic (a checksum
// that nothing checks follows them); offsets and lengths in bytes from the
// start of the file.
struct tDosEpsHeader {
  u32 postScriptOffset = 0;
  u32 postScriptLength = 0;
  u32 metafileOffset = 0;
  u32 metafileLength = 0;
  u32 tiffOffset = 0;
  u32 tiffLength = 0;
};

class CPSData : public CBaseDL {
 public:
  // The buffer the reader reads the stream through.
  static constexpr unsigned kBufferSize = 32768;
  // The longest line; a longer one is delivered in pieces of this length.
  static constexpr unsigned kMaxLineLength = 255;

  using CBaseDL::openStream;
  using CBaseDL::setStream;

  // Opens the asset's data stream in `streamMode` and reads it from offset
  // 0 through a buffer of kBufferSize bytes. 1 or 0.
  int openStream(IAssetAccess* access, int streamMode);
  // Reads `stream` from offset 0 through a buffer of kBufferSize bytes.
  int setStream(IDataStream* stream);

  // Reads the DOS EPS header at offset 0 into *header: 1 when the data
  // begin with one, else 0. The position is left anywhere.
  int readDosEpsHeader(tDosEpsHeader* header);
  // Positions at the start of the PostScript section: behind a DOS EPS
  // header at the offset it names, else at offset 0. A DOS EPS header
  // naming offset 0 raises error 37 and fails.
  int gotoPostScriptStart();
  // The end of the PostScript section: where a DOS EPS header says it
  // ends (within the data), else the end of the data. 1 or 0.
  int getPostScriptEnd(u64* end);
  // The next line into `line` (256 bytes), at most kMaxLineLength bytes
  // and no end-of-line bytes. CR LF and LF CR end a line as one; CR CR
  // ends it and gives an empty line. Nothing left raises error 2016 and
  // fails.
  int readLine(u8* line);

  // 1 when nothing is left to read.
  int atEOF() { return hasEndReached(); }
  // 1 when the next `length` bytes equal `bytes`; the position stays.
  int startsWith2(const void* bytes, unsigned length);
  // 1 and the position just behind the next occurrence of `text` (not
  // empty, shorter than the buffer); 0 when the data end first.
  int skipBehind(const char* text);

  // ---- Line parsers (on length-prefixed lines)

  // 1 and `text` removed when the line begins with it; else 0 and the
  // line unchanged.
  static int startsWith(u8* line, const char* text);
  static int startsWithChar(u8* line, char character);
  // 1 and `text` removed from the line's end when it ends with it.
  static int endsWith(u8* line, const char* text);
  // Removes leading blanks and tabs.
  static void deleteBlanks(u8* line);
  // Blanks, an optional "-", decimal digits; 0 without digits. Values
  // beyond the range of a long saturate.
  static long readLong(u8* line);
  // Blanks, an optional "-", digits and after "." or "," fraction digits,
  // no exponent. *number is always written: 0 without digits.
  static void readDouble(u8* line, double* number);
  // One or two digits of major version, "." and up to two minor digits:
  // the major version in the high byte as two decimal digits, the first
  // minor digit in bits 4-7, the second in bits 0-3 ("3.01" is 0x0301).
  static u16 readVersion(u8* line);
  // After blanks, a text in double quotes, a PostScript string in
  // parentheses (nested pairs kept, backslash escapes decoded), or else the
  // rest of the line, into `name` (256 bytes, length-prefixed).
  static void readName(u8* line, u8* name);
  // After blanks, a text in double quotes, in parentheses, or else the rest
  // of the line, without escapes.
  static void readFileName(u8* line, u8* name);
  // After blanks, the characters up to the next blank.
  static void readLiteral(u8* line, u8* literal);
  // The value of a hexadecimal digit, -1 for any other character.
  static int hexValue(u8 c);
  // Converts pairs of hexadecimal digits into at most `room` bytes at
  // `destination`, their number into *count. 1 when the line's hex digits
  // ended with it or the room was filled; 0 at a character that is no hex
  // digit, or a digit without its pair, which stays in the line.
  static int readHex(u8* line, u8* destination, u32 room, u32* count);
  // The same for up to 128 bytes, appended to `handle`; 0 also when the
  // handle cannot grow.
  static int readHex(u8* line, unsigned char** handle);
};

#endif  // FLT_POSTSCRIPT_H

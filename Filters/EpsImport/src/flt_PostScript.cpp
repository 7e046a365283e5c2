// The PostScript line reader and the comment value parsers (flt_PostScript.h).
// Lines come from the buffered loader (CBaseDL.h); every parser scans its
// line through the bounded reader (CByteReader.h), so that nothing is read
// beyond the line's own length.

#include "flt_PostScript.h"

#include <climits>
#include <cstring>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// A line holds at most 255 characters, so at most 127 whole hex pairs; a piece of this size takes
// any line in one call.
constexpr u32 kHexPieceOfHandle = 128;
constexpr int kErrBadHeader = 37;
constexpr int kErrEndOfData = 2016;

bool isBlank(u8 c) { return c == ' ' || c == '\t'; }
bool isDigit(u8 c) { return c >= '0' && c <= '9'; }
bool isLineEnd(u8 c) { return c == '\r' || c == '\n'; }

// The line's text as a bounded reader.
CByteReader lineReader(const u8* line) { return CByteReader(line + 1, u64(line[0])); }

// Looks at the next byte without taking it. The caller must have ruled out atEnd() first, as
// nothing is checked here.
u8 peek(const CByteReader& text) { return text.current()[0]; }

void skipBlanks(CByteReader* text) {
  while (!text->atEnd() && isBlank(peek(*text))) text->skip(1);
}

// Removes the first `count` bytes of the line.
void removeFront(u8* line, u64 count) {
  // `count` must not exceed the line's length, or the new length would wrap around. Source and
  // target overlap, hence memmove: taking 4 from a line of 10 moves bytes 5 to 10 down to 1 to 6.
  const u8 left = u8(line[0] - count);
  memmove(line + 1, line + 1 + count, left);
  line[0] = left;
}

// Appends a byte to a length-prefixed string; bytes beyond 255 are dropped.
void appendByte(u8* out, u8 c) {
  if (out[0] < CPSData::kMaxLineLength) out[++out[0]] = c;
}

// `count` must fit the length byte; the callers pass ranges of at most one line. `out` must not
// overlap the source, because memcpy is used.
void copyRange(u8* out, const u8* from, u64 count) {
  out[0] = u8(count);
  memcpy(out + 1, from, count);
}

// Reads a text up to the closing byte `close` (not kept) or the line's
// end; true when `close` was found.
bool readUpTo(CByteReader* text, u8 close, u8* out) {
  const u8* start = text->current();
  while (!text->atEnd() && peek(*text) != close) text->skip(1);
  // Copied before the closing byte is skipped, which keeps that byte out of the text. Without a
  // closing byte the whole rest of the line is the text.
  copyRange(out, start, u64(text->current() - start));
  if (text->atEnd()) return false;
  text->skip(1);
  return true;
}

// A PostScript string escape behind a backslash, the backslash already
// taken. An escaped parenthesis is kept and counts in the balance of
// nested parentheses as a plain one does (the writers of these comments
// rely on it).
void readEscape(CByteReader* text, int* depth, u8* out) {
  // A backslash as the last byte of the line adds nothing.
  if (text->atEnd()) return;
  const u8 c = text->readU8();
  if (c >= '0' && c <= '7') {
    unsigned value = c - '0';
    // Up to three octal digits form one byte, and a digit that would take it past 255 is left as
    // ordinary text: "\101" gives 65, while "\400" gives 32 followed by the character "0".
    for (int digit = 1; digit < 3 && !text->atEnd() && peek(*text) >= '0' && peek(*text) <= '7'; ++digit) {
      const unsigned next = value * 8 + (peek(*text) - '0');
      if (next > 255) break;
      value = next;
      text->skip(1);
    }
    appendByte(out, u8(value));
    return;
  }
  switch (c) {
    case 'n': appendByte(out, '\n'); break;
    case 'r': appendByte(out, '\r'); break;
    case 't': appendByte(out, '\t'); break;
    case 'b': appendByte(out, '\b'); break;
    case 'f': appendByte(out, '\f'); break;
    case '(': ++*depth; appendByte(out, c); break;
    case ')': --*depth; appendByte(out, c); break;
    // The backslash is dropped and the character behind it kept, so a doubled backslash gives a
    // single one.
    default: appendByte(out, c); break;
  }
}

// The body of a PostScript string, the opening parenthesis already taken.
void readPostScriptString(CByteReader* text, u8* out) {
  // The depth starts at 1 for the parenthesis the caller took. Inner pairs belong to the text and
  // the balancing one does not: "a(b)c)" gives "a(b)c". A string still open at the line's end
  // keeps what was read so far.
  out[0] = 0;
  int depth = 1;
  while (!text->atEnd()) {
    const u8 c = text->readU8();
    if (c == '\\') {
      readEscape(text, &depth, out);
    } else if (c == '(') {
      ++depth;
      appendByte(out, c);
    } else if (c == ')') {
      if (--depth == 0) return;
      appendByte(out, c);
    } else {
      appendByte(out, c);
    }
    // An escaped closing parenthesis lowers the depth inside readEscape, so the end of the string
    // has to be tested here as well.
    if (depth <= 0) return;
  }
}

// Digits at the reader's position as a number; false without any.
template <class Accumulate>
bool readDigits(CByteReader* text, Accumulate accumulate) {
  bool any = false;
  while (!text->atEnd() && isDigit(peek(*text))) {
    accumulate(text->readU8() - '0');
    any = true;
  }
  return any;
}

}  // namespace

// ---- Reading lines

int CPSData::openStream(IAssetAccess* access, int streamMode) {
  CInterfacePtr<IDataStream> stream;
  if (!access || comFailed(access->getDataStream(streamMode, &stream)) || !stream) return 0;
  return setStream(stream);
}

int CPSData::setStream(IDataStream* stream) { return CBaseDL::setStream(stream, 0, kBufferSize); }

// Moves the read position to the start of the file, whether or not a header is found; callers must
// set the position they need afterwards. A file too short for the header or with another beginning
// gives 0.
int CPSData::readDosEpsHeader(tDosEpsHeader* header) {
  if (!setPos(0)) return 0;
  unsigned long long size = 0;
  if (!getSize(&size) || size < kDosEpsHeaderSize || !loadData(kDosEpsHeaderSize)) return 0;
  u8* at = nullptr;
  getDataPtr(&at);
  CByteReader bytes(at, kDosEpsHeaderSize);
  if (!bytes.startsWith(kDosEpsMagic, sizeof kDosEpsMagic)) return 0;
  // The six fields follow the magic directly and each read advances the reader, so the order of
  // these statements is the file's layout.
  bytes.skip(sizeof kDosEpsMagic);
  header->postScriptOffset = bytes.readLE32();
  header->postScriptLength = bytes.readLE32();
  header->metafileOffset = bytes.readLE32();
  header->metafileLength = bytes.readLE32();
  header->tiffOffset = bytes.readLE32();
  header->tiffLength = bytes.readLE32();
  return bytes.ok();
}

int CPSData::gotoPostScriptStart() {
  tDosEpsHeader header;
  // Without a DOS header the whole file is taken as PostScript, starting at byte 0.
  if (!readDosEpsHeader(&header)) return setPos(0);
  // Offset 0 is where the DOS header itself lies, so it cannot be a PostScript section.
  if (header.postScriptOffset == 0) return uerNoError(kErrBadHeader);
  return setPos(header.postScriptOffset);
}

// Gives the end of the PostScript section, or the file's size when there is no DOS header or its
// section would reach to or past the end. The sum is made in 64 bits, as two 32-bit fields can
// exceed 32 bits together. The read position is changed by the header check.
int CPSData::getPostScriptEnd(u64* end) {
  unsigned long long size = 0;
  if (!getSize(&size)) return 0;
  tDosEpsHeader header;
  *end = size;
  if (readDosEpsHeader(&header) && u64(header.postScriptOffset) + header.postScriptLength < size) {
    *end = u64(header.postScriptOffset) + header.postScriptLength;
  }
  return 1;
}

// `line` needs room for the length byte and 255 characters. A longer line comes in pieces: 300
// characters give 255, then 45 on the next call. An empty line succeeds with length 0, whereas the
// end of the data raises an error.
int CPSData::readLine(u8* line) {
  line[0] = 0;
  unsigned long long size = 0;
  if (!getSize(&size)) return 0;
  const u64 pos = getPos();
  const u64 left = size > pos ? size - pos : 0;
  if (left == 0) return uerNoError(kErrEndOfData);
  // Never asks the loader for more than the file still has, so a short last line can be loaded
  // too.
  const unsigned take = unsigned(left < kMaxLineLength ? left : kMaxLineLength);
  if (!loadData(take)) return 0;
  u8* at = nullptr;
  getDataPtr(&at);
  unsigned length = 0;
  while (length < take && !isLineEnd(at[length])) ++length;
  copyRange(line, at, length);
  if (length == take) return skipBytes(length);
  // One end-of-line byte, and the other kind of the two right behind it.
  const u8 first = at[length];
  // "\r\n" and "\n\r" count as one line end, but "\n\n" as two, the second giving an empty line.
  // The data pointer is fetched again because the second load may have changed the buffer.
  unsigned consumed = length + 1;
  if (left > consumed && loadData(consumed + 1)) {
    getDataPtr(&at);
    const u8 second = at[consumed];
    if (isLineEnd(second) && second != first) ++consumed;
  }
  return skipBytes(consumed);
}

int CPSData::startsWith2(const void* bytes, unsigned length) {
  // A failed read and a mismatch both give 0.
  int equal = 0;
  return CBaseDL::startsWith(bytes, length, &equal) && equal;
}

// Searches forward from the current position and stops right behind the first occurrence. When
// there is none, the position may already have advanced, so a caller that wants to go on from its
// old place must save it.
int CPSData::skipBehind(const char* text) {
  const unsigned length = unsigned(strlen(text));
  unsigned bufferSize = 0;
  unsigned long long size = 0;
  if (length == 0 || !getBufferSize(&bufferSize) || length > bufferSize || !getSize(&size)) return 0;
  for (;;) {
    const u64 pos = getPos();
    const u64 left = size > pos ? size - pos : 0;
    if (left < length) return 0;
    // A window is at least as long as the text, so each round advances by one byte or more. With a
    // window of 100 and a text of 10, the step is 91 and the last 9 bytes are searched again with
    // the next window.
    const unsigned window = unsigned(left < bufferSize ? left : bufferSize);
    if (!loadData(window)) return 0;
    u8* at = nullptr;
    getDataPtr(&at);
    const void* found = memmem(at, window, text, length);
    if (found) return skipBytes(u64(static_cast<const u8*>(found) - at) + length);
    if (window == left) return 0;
    // Keep the last bytes that may begin an occurrence across the windows.
    if (!skipBytes(window - length + 1)) return 0;
  }
}

// ---- Line parsers

int CPSData::startsWith(u8* line, const char* text) {
  // On a match the prefix is removed; otherwise the line stays untouched, so several prefixes can
  // be tried in turn.
  const size_t length = strlen(text);
  if (length > line[0] || memcmp(line + 1, text, length) != 0) return 0;
  removeFront(line, length);
  return 1;
}

int CPSData::startsWithChar(u8* line, char character) {
  if (line[0] == 0 || line[1] != u8(character)) return 0;
  removeFront(line, 1);
  return 1;
}

int CPSData::endsWith(u8* line, const char* text) {
  const size_t length = strlen(text);
  // The length test comes first, since otherwise the comparison could begin before the line's
  // text.
  if (length > line[0] || memcmp(line + 1 + line[0] - length, text, length) != 0) return 0;
  line[0] = u8(line[0] - length);
  return 1;
}

// Removes leading spaces and tabs only; those inside or at the end stay.
void CPSData::deleteBlanks(u8* line) {
  CByteReader text = lineReader(line);
  skipBlanks(&text);
  removeFront(line, text.offset());
}

// Takes the number off the front of the line and leaves what follows it. A line without digits
// gives 0, and a minus sign is removed even then.
long CPSData::readLong(u8* line) {
  CByteReader text = lineReader(line);
  skipBlanks(&text);
  const bool negative = !text.atEnd() && peek(text) == '-';
  if (negative) text.skip(1);
  long value = 0;
  // The test is made before multiplying, so the value stops at LONG_MAX instead of overflowing.
  // Its negative still fits a long.
  readDigits(&text, [&](int digit) { value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit; });
  removeFront(line, text.offset());
  return negative ? -value : value;
}

void CPSData::readDouble(u8* line, double* number) {
  CByteReader text = lineReader(line);
  skipBlanks(&text);
  const bool negative = !text.atEnd() && peek(text) == '-';
  if (negative) text.skip(1);
  double value = 0;
  readDigits(&text, [&](int digit) { value = value * 10 + digit; });
  // A comma serves as the decimal sign too: "12,5" reads as 12.5. Exponents are not read, so "1e3"
  // gives 1 and leaves "e3".
  if (!text.atEnd() && (peek(text) == '.' || peek(text) == ',')) {
    text.skip(1);
    // Each digit weighs a tenth of the one before: "3.25" becomes 3 + 0.2 + 0.05. The sign is
    // applied last, to the whole sum.
    double scale = 0.1;
    readDigits(&text, [&](int digit) {
      value += digit * scale;
      scale /= 10;
    });
  }
  removeFront(line, text.offset());
  *number = negative ? -value : value;
}

// Packs one decimal digit into each four bits, the form version2Str takes: "3.0" gives 0x0300,
// "2.01" 0x0201 and "12.5" 0x1250. Leading blanks are not skipped, and a line that does not start
// with a digit or a point gives 0.
u16 CPSData::readVersion(u8* line) {
  CByteReader text = lineReader(line);
  unsigned digits[4] = {};
  unsigned major = 0;
  while (major < 2 && !text.atEnd() && isDigit(peek(text))) digits[major++] = text.readU8() - '0';
  // One major digit is the units digit.
  const unsigned majorValue = major == 2 ? digits[0] << 4 | digits[1] : digits[0];
  unsigned minor[2] = {};
  if (!text.atEnd() && peek(text) == '.') {
    text.skip(1);
    for (unsigned i = 0; i < 2 && !text.atEnd() && isDigit(peek(text)); ++i) minor[i] = text.readU8() - '0';
  }
  removeFront(line, text.offset());
  return u16(majorValue << 8 | minor[0] << 4 | minor[1]);
}

// Accepts a quoted text, a PostScript string or, with neither opening, the whole rest of the line
// including trailing blanks. `name` must be a buffer other than the line, as it is cleared before
// the line is read.
void CPSData::readName(u8* line, u8* name) {
  CByteReader text = lineReader(line);
  skipBlanks(&text);
  name[0] = 0;
  if (!text.atEnd() && peek(text) == '"') {
    text.skip(1);
    readUpTo(&text, '"', name);
  } else if (!text.atEnd() && peek(text) == '(') {
    text.skip(1);
    readPostScriptString(&text, name);
  } else {
    copyRange(name, text.current(), text.left());
    text.skip(text.left());
  }
  removeFront(line, text.offset());
}

void CPSData::readFileName(u8* line, u8* name) {
  CByteReader text = lineReader(line);
  skipBlanks(&text);
  name[0] = 0;
  const u8 open = text.atEnd() ? 0 : peek(text);
  if (open == '"' || open == '(') {
    text.skip(1);
    // Unlike in readName, parentheses do not nest and backslashes are no escapes, so "(C:\temp)"
    // keeps its backslash instead of getting a tab.
    readUpTo(&text, open == '"' ? '"' : ')', name);
  } else {
    copyRange(name, text.current(), text.left());
    text.skip(text.left());
  }
  removeFront(line, text.offset());
}

// Takes one word up to the next blank, which stays in the line and is skipped by the next call.
// Repeated calls thus walk through the words, and an empty literal marks the end.
void CPSData::readLiteral(u8* line, u8* literal) {
  CByteReader text = lineReader(line);
  skipBlanks(&text);
  const u8* start = text.current();
  while (!text.atEnd() && !isBlank(peek(text))) text.skip(1);
  copyRange(literal, start, u64(text.current() - start));
  removeFront(line, text.offset());
}

int CPSData::hexValue(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Stops at the first pair that is not two hex digits, leaves it in the line and returns 0; the
// bytes before it are kept and counted. "4A6fZ1" writes 0x4A and 0x6F and leaves "Z1". A single
// digit at the end counts as such a pair. A full destination returns 1, with the rest still in the
// line.
int CPSData::readHex(u8* line, u8* destination, u32 room, u32* count) {
  CByteReader text = lineReader(line);
  u32 written = 0;
  int complete = 1;
  while (written < room && !text.atEnd()) {
    const int high = hexValue(peek(text));
    const int low = text.left() >= 2 ? hexValue(text.current()[1]) : -1;
    if (high < 0 || low < 0) {
      complete = 0;
      break;
    }
    text.skip(2);
    destination[written++] = u8(high << 4 | low);
  }
  removeFront(line, text.offset());
  *count = written;
  return complete;
}

// Appends the line's bytes behind what the handle already holds, so data spread over many lines
// can be gathered by repeated calls.
int CPSData::readHex(u8* line, unsigned char** handle) {
  u8 piece[kHexPieceOfHandle];
  u32 count = 0;
  const int complete = readHex(line, piece, sizeof piece, &count);
  const u32 size = ommGetHdlSize(handle);
  if (count == 0) return complete;
  if (!ommResizeHdl(handle, size + count)) return 0;
  // The handle is dereferenced only after the resize, which may have moved its block.
  memcpy(*handle + size, piece, count);
  return complete;
}

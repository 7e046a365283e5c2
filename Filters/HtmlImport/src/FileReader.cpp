/*
 * Loads a whole web page into memory and offers reading, searching, tidying copies, in-place
 * replacement and tag removal over it, for units of one or two bytes. The template methods share
 * one buffer, its size in units and a current position, which reads and successful searches move.
 * The byte reader adds a charset, which steers its conversion to UTF-16. A page must be loaded
 * with initialize before the rest is of use. Methods return 1 or 0 for success, and searches
 * report a match separately in *found.
 */
#include "FileReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CharsetTable.h"
#include "DataReading.h"

namespace {

// The largest page held: its bytes, and so its positions, fit 31 bits.
constexpr u64 kMaxPageBytes = 0x3FFFFFFE;

// Control characters and NUL count as white space too; a no-break space (0xA0) does not.
bool isWhiteSpace(u32 c) { return c <= 0x20; }

// Searches apply this to the text but not to the pattern, so a pattern's first character must be
// given in lower case to match.
template <typename Unit>
Unit lowerAscii(Unit c) {
  return c >= 'A' && c <= 'Z' ? Unit(c + ('a' - 'A')) : c;
}

// The two overloads let the template's matchesAt pick the comparison by its unit type.
int equalsIgnoringCapitals(const u8* text, const u8* pattern, u32 length) {
  return CDataReading::isEqualWithoutCap(text, pattern, length);
}
int equalsIgnoringCapitals(const u16* text, const u16* pattern, u32 length) {
  return CDataReading::isEqualWithoutCap16(text, pattern, length);
}

}  // namespace

template <typename Unit>
int CTextReader<Unit>::initialize(IAssetAccess* asset, IDataStream* stream) {
  // Emptying first means that a failed load leaves no page, not the previous one.
  deinitialize();
  CInterfacePtr<IDataStream> source(stream);
  // A stream passed in takes precedence; the asset is asked only when there is none.
  if (!source && (!asset || asset->getDataStream(0, &source) != kcomSuccess || !source)) return 0;
  u64 bytes = 0;
  if (source->getSize(&bytes) != kcomSuccess || bytes > kMaxPageBytes) return 0;
  // An odd last byte is dropped for two-byte units: 7 bytes give 3 units. A single byte then gives
  // none, and the load fails.
  const u32 units = u32(bytes / sizeof(Unit));
  if (units == 0) return 0;
  std::unique_ptr<Unit[]> text(new (std::nothrow) Unit[units]);
  if (!text || source->setPos(0) != kcomSuccess || source->read(text.get(), u64(units) * sizeof(Unit)) != kcomSuccess) {
    return 0;
  }
  // The members are set only after the read succeeded, so no half-loaded page is ever visible.
  m_stream = source;
  m_byteSize = bytes;
  m_text = std::move(text);
  m_size = units;
  return 1;
}

template <typename Unit>
void CTextReader<Unit>::deinitialize() {
  m_stream = nullptr;
  m_byteSize = 0;
  m_text.reset();
  // A size of 0 makes the range checks of the reads and searches fail, which keeps them off the
  // released buffer.
  m_size = m_position = 0;
}

template <typename Unit>
int CTextReader<Unit>::getSize(u32* size) const {
  // Tests the buffer and not the size, so a page whose content was all erased still reports its
  // size of 0.
  if (!m_text) return 0;
  *size = m_size;
  return 1;
}

template <typename Unit>
int CTextReader<Unit>::setPos(u32 position) {
  // The end itself is refused here, although a read up to the last unit leaves the position there.
  if (position >= m_size) return 0;
  m_position = position;
  return 1;
}

template <typename Unit>
int CTextReader<Unit>::getPos(u32* position) const {
  if (!m_text) return 0;
  *position = m_position;
  return 1;
}

template <typename Unit>
int CTextReader<Unit>::movePos(int64 delta) {
  // Signed arithmetic lets a step before the start come out negative instead of wrapping: position
  // 3 moved by -5 gives -2 and is refused.
  const int64 target = int64(m_position) + delta;
  return target >= 0 && target < int64(m_size) && setPos(u32(target));
}

template <typename Unit>
int CTextReader<Unit>::getChar(Unit* c) {
  return getCharAtPos(c, m_position);
}

template <typename Unit>
int CTextReader<Unit>::getCharAtPos(Unit* c, u32 position) {
  // This moves the current position as well, to the unit after the one read.
  return getCharsFromPos(c, position, 1);
}

template <typename Unit>
int CTextReader<Unit>::getChars(Unit* out, u32 count) {
  return getCharsFromPos(out, m_position, count);
}

template <typename Unit>
int CTextReader<Unit>::getCharsFromPos(Unit* out, u32 position, u32 count) {
  // Subtracting after the position check avoids the overflow that position + count could have. A
  // request that does not fit whole copies nothing.
  if (!out || position >= m_size || count > m_size - position) return 0;
  std::copy_n(m_text.get() + position, count, out);
  m_position = position + count;
  return 1;
}

template <typename Unit>
int CTextReader<Unit>::getCharsUntilChar(Unit* out, u32 max, Unit stop, u32* count) {
  return getCharsFromPosUntilChar(out, m_position, max, stop, count);
}

template <typename Unit>
int CTextReader<Unit>::getCharsFromPosUntilChar(Unit* out, u32 position, u32 max, Unit stop, u32* count) {
  // All of `max` must lie within the text, even when the stop character comes earlier.
  if (!out || position >= m_size || max > m_size - position) return 0;
  const Unit* const from = m_text.get() + position;
  const u32 copied = u32(std::find(from, from + max, stop) - from);
  std::copy_n(from, copied, out);
  // Steps over the stop character, and the bound keeps the position from passing the end. In
  // "abc;def" with stop ';', 3 units are copied, the position becomes 4 and *count is 4.
  m_position = std::min(position + copied + 1, m_size);
  *count = copied + 1;
  return 1;
}

template <typename Unit>
bool CTextReader<Unit>::matchesAt(u32 index, const Unit* pattern, u32 length) const {
  // Does no range check: callers make sure that `length` units follow `index`.
  return equalsIgnoringCapitals(m_text.get() + index, pattern, length);
}

template <typename Unit>
int CTextReader<Unit>::findStringInArea(const Unit* pattern, u32 length, u32 from, u32 to, int* found, u32* position) {
  *found = 0;
  // The area runs from `from` up to but not including `to`, and `to` must itself be an index of
  // the text. A bad area returns 0, while a search without a match returns 1 with *found 0.
  if (!pattern || length == 0 || from >= to || to >= m_size) return 0;
  *position = from;
  // Without this the unsigned `to - length` below could wrap.
  if (length > to - from) return 1;
  // The first character rules out most places before the whole pattern
  // is compared.
  const Unit* const text = m_text.get();
  for (u32 i = from; i <= to - length; ++i) {
    // A match leaves both *position and the current position just after it, ready for the next
    // search; without one the current position stays.
    if (lowerAscii(text[i]) == pattern[0] && matchesAt(i, pattern, length)) {
      *found = 1;
      *position = m_position = i + length;
      return 1;
    }
  }
  return 1;
}

template <typename Unit>
int CTextReader<Unit>::findString(const Unit* pattern, u32 length, int* found, u32* position) {
  // The test for an empty text keeps m_size - 1 from wrapping; the area 0 to 0 is then refused.
  return findStringInArea(pattern, length, 0, m_size ? m_size - 1 : 0, found, position);
}

template <typename Unit>
int CTextReader<Unit>::findStringFromPos(const Unit* pattern, u32 length, u32 from, int* found, u32* position) {
  return findStringInArea(pattern, length, from, m_size ? m_size - 1 : 0, found, position);
}

template <typename Unit>
int CTextReader<Unit>::findStringUntilPos(const Unit* pattern, u32 length, u32 to, int* found, u32* position) {
  return findStringInArea(pattern, length, 0, to, found, position);
}

template <typename Unit>
int CTextReader<Unit>::findStringBackwardInArea(const Unit* pattern, u32 length, u32 from, u32 to, int* found,
                                                u32* position) {
  *found = 0;
  if (!pattern || length == 0 || from >= to || to >= m_size) return 0;
  *position = from;
  if (length > to - from) return 1;
  const Unit* const text = m_text.get();
  // The decrement happens in the test, so the first index tried is to - length and the last is
  // `from`, without an unsigned index going below zero. With from 0, to 10 and length 4, it tries
  // 6 down to 0.
  for (u32 i = to - length + 1; i-- > from;) {
    if (lowerAscii(text[i]) == pattern[0] && matchesAt(i, pattern, length)) {
      *found = 1;
      // Just before the match's last character; a one-character match at
      // the very start has no such index and gives 0.
      *position = m_position = i + length >= 2 ? i + length - 2 : 0;
      return 1;
    }
  }
  return 1;
}

template <typename Unit>
int CTextReader<Unit>::findStringBackward(const Unit* pattern, u32 length, int* found, u32* position) {
  return findStringBackwardInArea(pattern, length, 0, m_size ? m_size - 1 : 0, found, position);
}

template <typename Unit>
int CTextReader<Unit>::findStringBackwardFromPos(const Unit* pattern, u32 length, u32 from, int* found, u32* position) {
  // Here `from` is the lower limit: the search still begins near the end of the text and works
  // back to it.
  return findStringBackwardInArea(pattern, length, from, m_size ? m_size - 1 : 0, found, position);
}

template <typename Unit>
int CTextReader<Unit>::findStringBackwardUntilPos(const Unit* pattern, u32 length, u32 to, int* found, u32* position) {
  return findStringBackwardInArea(pattern, length, 0, to, found, position);
}

template <typename Unit>
int CTextReader<Unit>::writeContentInArea(Unit* out, u32 from, u32 to, u32* count) {
  // Unlike in the searches, `to` may equal the size. The output needs room for to - from + 1
  // units, because a closing blank may be added.
  if (!out || from >= to || to > m_size) return 0;
  u32 copied = 0;
  bool blankPending = false;
  for (u32 i = from; i < to; ++i) {
    const Unit c = m_text[i];
    // A '>' anywhere in the area voids the copy: the call succeeds with a count of 0, whatever was
    // already written to `out`.
    if (c == '>') {
      *count = 0;
      return 1;
    }
    if (isWhiteSpace(c)) {
      // A blank is only noted, and only after some content, so leading white space vanishes and a
      // run becomes one blank once a character follows. "  a \n b " gives "a b", before any
      // closing blank.
      blankPending = copied > 0;
      continue;
    }
    if (blankPending) out[copied++] = ' ';
    blankPending = false;
    out[copied++] = c;
  }
  if (copied > 0 && endsCopiesWithBlank()) out[copied++] = ' ';
  *count = copied;
  return 1;
}

template <typename Unit>
int CTextReader<Unit>::writeContent(Unit* out, u32* count) {
  return writeContentInArea(out, 0, m_size, count);
}

template <typename Unit>
int CTextReader<Unit>::writeContentFromPos(Unit* out, u32 from, u32* count) {
  return writeContentInArea(out, from, m_size, count);
}

template <typename Unit>
int CTextReader<Unit>::writeContentUntilPos(Unit* out, u32 to, u32* count) {
  return writeContentInArea(out, 0, to, count);
}

template <typename Unit>
int CTextReader<Unit>::findAllAndReplaceWithChars(const Unit* pattern, u32 length, const Unit* chars) {
  if (!m_text || !pattern || !chars || length == 0) return 0;
  Unit* const text = m_text.get();
  // The length test comes first because m_size - length would wrap for a longer pattern. Matching
  // here respects case, unlike in the searches.
  for (u32 i = 0; length <= m_size && i <= m_size - length; ++i) {
    if (text[i] == pattern[0] && std::equal(pattern, pattern + length, text + i)) {
      std::copy_n(chars, length, text + i);
      // Skips what was just written, so a replacement is not matched again: "aa" replaced by "ba"
      // in "aaa" gives "baa".
      i += length - 1;
    }
  }
  return 1;
}

template <typename Unit>
int CTextReader<Unit>::findAllAndReplaceWithChar(const Unit* pattern, u32 length, Unit c) {
  if (!m_text || !pattern || length == 0) return 0;
  if (length > m_size) return 1;  // nothing that long to replace
  std::unique_ptr<Unit[]> copies(new (std::nothrow) Unit[length]);
  if (!copies) return 0;
  // One copy per pattern character keeps the text's length and all positions: "&nbsp;" replaced by
  // a blank becomes six blanks.
  std::fill_n(copies.get(), length, c);
  return findAllAndReplaceWithChars(pattern, length, copies.get());
}

template <typename Unit>
int CTextReader<Unit>::eraseHTMLTag(const Unit* tag, u32 length, u32* newSize) {
  if (!m_text || !tag || length == 0) return 0;
  // A tag given with its '>' is erased as it stands; one without is a prefix, and everything up to
  // the next '>' goes too. Erasing "<font" from "a<font x>b" leaves "ab".
  const bool closed = tag[length - 1] == '>';
  Unit* const text = m_text.get();
  u32 kept = 0;
  for (u32 i = 0; i < m_size;) {
    u32 end = i;
    if (lowerAscii(text[i]) == tag[0] && length <= m_size - i && matchesAt(i, tag, length)) {
      end = i + length;
      if (!closed) {
        const Unit* const close = std::find(text + end, text + m_size, Unit('>'));
        // Without a closing '>' the rest of the text is erased.
        end = close == text + m_size ? m_size : u32(close - text) + 1;
      }
    }
    if (end == i) {
      // Compacts in place: `kept` never exceeds `i`, so no unit is overwritten before it is read.
      text[kept++] = text[i++];
    } else {
      i = end;
    }
  }
  m_size = kept;
  // Earlier positions no longer point at the same characters, so reading starts over.
  m_position = 0;
  *newSize = kept;
  return 1;
}

// The template bodies are in this source file, so both unit types are instantiated here for other
// sources to link against.
template class CTextReader<u8>;
template class CTextReader<u16>;

// ---- The byte reader

void CFileReader::deinitialize() {
  CTextReader<u8>::deinitialize();
  // The default has no mapping row, so bytes are widened one to one until a charset is set.
  m_codePage = kCodePageLatin1;
  m_mappingIndex = kNoCodePageMapping;
}

int CFileReader::setCharset(const char* name, u32 length) {
  u32 codePage = 0;
  // The longest name in the table has 23 characters, so longer ones need no search. An unknown
  // name leaves the current charset in place.
  if (length >= 24 || !charsetCodePage(name, length, &codePage)) return 0;
  m_codePage = codePage;
  m_mappingIndex = codePageMappingIndex(codePage);
  return 1;
}

int CFileReader::setCharset(u32 codePage) {
  if (codePage == 0 || codePage >= 65002) return 0;
  m_mappingIndex = codePageMappingIndex(codePage);
  // By number, a code page without a mapping is reported as Latin-1; the overload by name keeps
  // the declared code page, though both convert alike.
  m_codePage = m_mappingIndex == kNoCodePageMapping ? kCodePageLatin1 : codePage;
  return 1;
}

int CFileReader::getCharset(u32* codePage) const {
  *codePage = m_codePage;
  return 1;
}

// Decides whether writeContentInArea ends a non-empty copy with a blank; UTF-8 pages get none.
bool CFileReader::endsCopiesWithBlank() const { return m_codePage != kCodePageUTF8; }

int CFileReader::charsToUnicodeFromPos(const u8* source, u16* out, u32 count, u32 position, u8 stop, u16 terminator,
                                       u32* converted) {
  if (!out) return 0;
  // Without a source the loaded page is read and `count` is cut to what remains. With one,
  // `position` is an offset into it, and the caller answers for its bounds.
  if (!source) {
    if (position >= size()) return 0;
    source = text();
    count = std::min(count, size() - position);
  }
  const u8* const from = source + position;
  // 255 stands for no stop byte, so that a "ÿ" of Latin-1 text stays in it.
  const u32 run = stop == 255 ? count : u32(std::find(from, from + count, stop) - from);
  u32 units = run;
  if (m_mappingIndex == kNoCodePageMapping || m_codePage == kCodePageLatin1) {
    // Latin-1 byte values equal their UTF-16 units, so widening is the whole conversion.
    std::copy_n(from, run, out);
  } else {
    CXString decoded;
    decoded.setChars(reinterpret_cast<const char*>(from), run, codePageEncoding(m_mappingIndex));
    u32 length = 0;
    const unsigned short* decodedUnits = decoded.getUCharPtrReadOnly(&length);
    // These encodings take at least one byte per unit.
    units = decodedUnits ? std::min(length, run) : 0;
    // The limit to `run` units means `out` needs at most count + 1, the extra one for the
    // terminator, which *converted leaves out.
    std::copy_n(decodedUnits, units, out);
  }
  out[units] = terminator;
  *converted = units;
  // Leaves the position at the start of the converted run, not after it. The result is ignored, as
  // an offset into a caller's source may lie outside the page.
  setPos(position);
  return 1;
}

int CFileReader::charsToUnicode(const u8* source, u16* out, u32 count, u8 stop, u16 terminator, u32* converted) {
  u32 position = 0;
  // Fails when no page is loaded, even if a source is given, since the offset comes from the
  // reader's current position.
  return getPos(&position) && charsToUnicodeFromPos(source, out, count, position, stop, terminator, converted);
}

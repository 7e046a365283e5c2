// The whole of a web page held in memory for a parse that builds no tree:
// CFileReader over byte text, CUnicodeFileReader over UTF-16 text (code
// units in the machine's order, a byte-order mark kept as unit 0).
//
// Both offer positioned reads, searches that take the text's A-Z as a-z
// (so patterns are given in lower case), clean-up of tags and entities in
// place, and copies that collapse white space. The byte reader also knows
// the page's character set (CharsetTable.h), converts byte runs to UTF-16,
// and lists the pictures a page or MHT archive shows.
//
// Every operation answers 1 on success and 0 on failure; one that fails
// changes nothing. Positions run from 0 to the size; reads advance the
// position, and a position at the size is the end, from which nothing
// more is read (setPos and movePos accept only positions below the size).

#ifndef HTML_FILE_READER_H
#define HTML_FILE_READER_H

#include <memory>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

template <typename Unit>
class CTextReader {
 public:
  CTextReader() = default;
  CTextReader(const CTextReader&) = delete;
  CTextReader& operator=(const CTextReader&) = delete;
  virtual ~CTextReader() = default;

  // Loads the whole of `stream` (the asset's data stream when it is null)
  // from offset 0. Fails, leaving the reader empty, for an empty stream,
  // one of more than 0x3FFFFFFE bytes or a short read.
  int initialize(IAssetAccess* asset, IDataStream* stream);
  // Frees the text; size and position 0.
  virtual void deinitialize();

  int getSize(u32* size) const;
  int setPos(u32 position);
  int getPos(u32* position) const;
  int movePos(int64 delta);

  // One character at the position (or at `position`), advancing past it.
  int getChar(Unit* c);
  int getCharAtPos(Unit* c, u32 position);
  // `count` characters from the position (or from `position`).
  int getChars(Unit* out, u32 count);
  int getCharsFromPos(Unit* out, u32 position, u32 count);
  // Copies characters up to `stop` (not copied) or `max` of them; fails
  // when fewer than `max` remain. The position moves past the stop, and
  // `count` is the number copied plus one.
  int getCharsUntilChar(Unit* out, u32 max, Unit stop, u32* count);
  int getCharsFromPosUntilChar(Unit* out, u32 position, u32 max, Unit stop, u32* count);

  // The first match of the lower-case `pattern` lying in [from, to) (the
  // character at `to` is never part of it): `found` 1, and `position` and
  // the reader's position the index after it; else `found` 0 and
  // `position` `from`. Fails with `found` 0 unless from < to < size and the
  // pattern is not empty; a pattern longer than the area is not found.
  int findStringInArea(const Unit* pattern, u32 length, u32 from, u32 to, int* found, u32* position);
  int findString(const Unit* pattern, u32 length, int* found, u32* position);
  int findStringFromPos(const Unit* pattern, u32 length, u32 from, int* found, u32* position);
  int findStringUntilPos(const Unit* pattern, u32 length, u32 to, int* found, u32* position);
  // The last match in the area; `position` is the index just before the
  // match's last character.
  int findStringBackwardInArea(const Unit* pattern, u32 length, u32 from, u32 to, int* found, u32* position);
  int findStringBackward(const Unit* pattern, u32 length, int* found, u32* position);
  int findStringBackwardFromPos(const Unit* pattern, u32 length, u32 from, int* found, u32* position);
  int findStringBackwardUntilPos(const Unit* pattern, u32 length, u32 to, int* found, u32* position);

  // Copies the characters of [from, to) into `out` (room for to - from + 1
  // characters) with white space collapsed: characters up to 0x20 dropped
  // at the start and each run of them between others one blank. A ">"
  // ends the copy with `count` 0. Something copied that does not end in a
  // blank gets one appended, unless the text is UTF-8.
  int writeContentInArea(Unit* out, u32 from, u32 to, u32* count);
  int writeContent(Unit* out, u32* count);
  int writeContentFromPos(Unit* out, u32 from, u32* count);
  int writeContentUntilPos(Unit* out, u32 to, u32* count);

  // Overwrites every exact occurrence of `pattern` with `length` copies of
  // `c`, or with the first `length` characters of `chars`.
  int findAllAndReplaceWithChar(const Unit* pattern, u32 length, Unit c);
  int findAllAndReplaceWithChars(const Unit* pattern, u32 length, const Unit* chars);
  // Removes every occurrence of the lower-case `tag` (compared as the
  // searches compare): as written when it ends with ">", else through the
  // next ">". The rest moves up; the new size is handed out and the
  // position becomes 0.
  int eraseHTMLTag(const Unit* tag, u32 length, u32* newSize);

 protected:
  // Whether the copy of writeContentInArea gets its closing blank.
  virtual bool endsCopiesWithBlank() const { return true; }

  const Unit* text() const { return m_text.get(); }
  u32 size() const { return m_size; }

 private:
  bool matchesAt(u32 index, const Unit* pattern, u32 length) const;

  CInterfacePtr<IDataStream> m_stream;
  u64 m_byteSize = 0;
  std::unique_ptr<Unit[]> m_text;
  u32 m_size = 0;
  u32 m_position = 0;
};

class CFileReader : public CTextReader<u8> {
 public:
  CFileReader() = default;
  explicit CFileReader(IDataStream* stream) { initialize(nullptr, stream); }
  explicit CFileReader(IAssetAccess* asset) { initialize(asset, nullptr); }

  void deinitialize() override;

  // The code page of a charset name (CharsetTable.h); fails for a name of
  // 24 characters or more and for one the table lacks.
  int setCharset(const char* name, u32 length);
  // Fails for 0 and for 65002 and above; a code page the conversion has no
  // encoding for is taken as ISO-8859-1 (28591).
  int setCharset(u32 codePage);
  int getCharset(u32* codePage) const;

  // Converts up to `count` bytes from `position` (or the position) of
  // `source`, or of the reader's own text when it is null, into UTF-16 in
  // `out` (room for count + 1 units), until the byte `stop` (255: none),
  // then writes `terminator`; `converted` is the number of units made.
  // The position moves to `position`.
  int charsToUnicodeFromPos(const u8* source, u16* out, u32 count, u32 position, u8 stop, u16 terminator,
                            u32* converted);
  int charsToUnicode(const u8* source, u16* out, u32 count, u8 stop, u16 terminator, u32* converted);

  // The pictures the page shows, as locations each followed by LF in a
  // block of ommNewPtr (`capacity` bytes, replaced by a larger one when the
  // list needs it), ended by a zero byte. `location` is the page's path,
  // or its URL with `isURL`; MHT archives use no base.
  int getRefPictAssets(const char* location, int isMHT, int isURL, char** list, u32* capacity);

 protected:
  bool endsCopiesWithBlank() const override;

 private:
  u32 m_codePage = 28591;
  u32 m_mappingIndex = 0xFFFFFFFFu;
};

class CUnicodeFileReader : public CTextReader<u16> {
 public:
  CUnicodeFileReader() = default;
  explicit CUnicodeFileReader(IDataStream* stream) { initialize(nullptr, stream); }
  explicit CUnicodeFileReader(IAssetAccess* asset) { initialize(asset, nullptr); }
};

extern template class CTextReader<u8>;
extern template class CTextReader<u16>;

#endif  // HTML_FILE_READER_H

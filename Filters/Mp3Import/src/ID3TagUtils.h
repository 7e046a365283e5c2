// CID3TagUtils: the ID3 tags of an MPEG audio stream, version 1 (the last
// 128 bytes, "TAG" first) and version 2.2, 2.3 or 2.4 (at the start, "ID3"
// first), and the texts and the picture their frames give. A version 2
// value that is missing or cannot be decoded falls back to the version 1
// field where version 1 has one.
//
// Every byte is read through CByteReader: a tag or frame size that runs past
// the stream or the tag is bad input and gives no value, never a read
// outside the bytes. The version 2 header flags (unsynchronisation, an
// extended header) are not interpreted; frames with flags set (compressed,
// encrypted) count as missing.
//
// Each getter answers 1 with the text, or 0 with the text unchanged.

#ifndef ID3_TAG_UTILS_H
#define ID3_TAG_UTILS_H

#include <vector>

#include "CXString.h"
#include "OrvanTypes.h"

class IDataStream;
class IPixmap;

class CID3TagUtils {
 public:
  // Reads both tags of `stream`; 0 when a read fails or the version 2 tag
  // runs past the stream's end. REQUIRES: not initialised yet.
  int initialize(IDataStream* stream);

  // 128 with a version 1 tag, else 0.
  u32 id3GetSizeVer1() const { return m_hasVersion1 ? 128 : 0; }
  // The version 2 tag's bytes with its header and the zero padding after
  // its declared end (where the audio can start), or 0 without one.
  u64 id3GetSizeVer2() const { return m_hasVersion2 ? m_paddedEnd : 0; }

  int id3GetTitle(CXString* text) const;
  int id3GetInterpret(CXString* text) const;  // the lead artist
  int id3GetAlbum(CXString* text) const;
  int id3GetYear(CXString* text) const;
  int id3GetComment(CXString* text) const;
  // A version 2 genre of the form "(17)" in ISO 8859-1, or a version 1
  // genre byte, is a genre number: *stringID becomes the number of the
  // string resource that names it (genreString). Other version 2 genre
  // texts are given in `text`, with *stringID 0.
  int id3GetGenre(u32* stringID, CXString* text) const;
  int id3GetUserURL(CXString* text) const;
  int id3GetCopyright(CXString* text) const;
  int id3GetComposer(CXString* text) const;
  int id3GetTrack(CXString* text) const;
  int id3GetEncodedBy(CXString* text) const;
  int id3GetOriginalArtist(CXString* text) const;
  int id3GetUserText(CXString* text) const;
  int id3GetUnsynchronizedLyrics(CXString* text) const;
  // The attached picture of `type` (255: any) as a pixmap with one
  // reference, when it holds JPEG or PNG data; a JPEG picture larger than
  // 1024 pixels on both sides is decoded at the smallest of 1/2, 1/4 and
  // 1/8 of its size that still reaches 1024 on a side.
  int id3GetPicture(u8 type, IPixmap** pixmap) const;

  // The string number of version 1 genre `genre`; 0 above 147.
  static u32 genreString(u32 genre);

  // The text of the first version 2 text frame of the ID for this tag's
  // version ('TPA' for 2.2, 'TPOS' for 2.3 and 2.4): the encoding byte,
  // then the text. For the frames no getter above reads.
  int textFrame(const char* id22, const char* id23, CXString* text) const;

 private:
  // The data of the first version 2 frame of the ID for this tag's version
  // ('TT2' for 2.2, 'TIT2' for 2.3 and 2.4); 0 when there is none or its
  // flags are set.
  int frameData(const char* id22, const char* id23, const u8** data, u64* length) const;
  // A frame of encoding, `skipped` bytes (a language), a terminated
  // description and the text.
  int describedFrame(const char* id22, const char* id23, u64 skipped, CXString* text) const;
  // A text frame, or the version 1 field at `offset` of `length` bytes.
  int textOrVersion1(const char* id22, const char* id23, u64 offset, u64 length, CXString* text) const;

  bool m_hasVersion1 = false;
  u8 m_version1[128] = {};
  bool m_hasVersion2 = false;
  u8 m_majorVersion = 0;
  // The declared tag after its 10-byte header; the padding after it is
  // only counted, in m_paddedEnd, however long the stream makes it.
  std::vector<u8> m_frames;
  u64 m_paddedEnd = 0;
};

#endif  // ID3_TAG_UTILS_H

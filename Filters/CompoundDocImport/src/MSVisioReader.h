// CMSVisioReader: the text of binary Visio drawings (versions 5 to 11 of
// the "VisioDocument" stream of a compound file), for the compound-document
// filter. The reader walks the drawing's pointer tree from the trailer that
// the document header points at, collects the chunks of the chunk streams
// (decompressing streams marked as compressed) and joins the texts of the
// text and name chunks. All numbers are little-endian.
//
// The pointers and chunks are kept in growing arrays: a list that copies
// itself on every append would make a drawing of many chunks quadratic.
// The stream is read into memory once and every stream of the tree is a
// range of it; a pointer whose range lies outside the stream fails what it
// points at. Operations answer true for success; nothing is thrown. A fault
// in the drawing's bytes records error 51012, a failed allocation error
// 1000.

#ifndef MS_VISIO_READER_H
#define MS_VISIO_READER_H

#include <set>
#include <vector>

#include "CXString.h"
#include "OrvanTypes.h"

class CByteReader;
class IUnknown;

// A pointer record (18 bytes in the stream, in the layout of the version).
struct CVisioPointer {
  u32 type = 0;
  u32 unused = 0;
  u32 offset = 0;
  u32 length = 0;
  u16 format = 0;
};

// Format bits of a pointer: its target is compressed, is a pointer stream,
// is a chunk stream.
constexpr u16 kVisioCompressed = 0x0002;
constexpr u16 kVisioKindMask = 0x00F0;
constexpr u16 kVisioPointerStream = 0x0050;
constexpr u16 kVisioChunkStream = 0x00D0;

// A chunk of a chunk stream; the data is kept only for text and name chunks.
struct CVisioChunk {
  u32 type = 0;
  u32 list = 0;
  u32 level = 0;
  u32 length = 0;
  std::vector<u8> data;
};

constexpr u32 kVisioTextChunk = 14;
constexpr u32 kVisioNameChunk = 45;

class CMSVisioReader {
 public:
  // A new initialised reader; false when it cannot be made (error 1000) or
  // initialize fails.
  static bool createInstance(IUnknown* source, CMSVisioReader** reader);

  // `source` is a storage or anything the compound-file library opens as
  // one. Opens "VisioDocument" and reads its header and the pointer tree;
  // the chunks are read on first use.
  bool initialize(IUnknown* source);

  // The texts of the drawing in chunk order, each once, joined by "\r".
  // With a limit other than 0, texts are taken while the sum of their
  // lengths stays within it. False when `text` is null.
  bool getDocumentText(unsigned limit, CXString* text);

  u16 getVersion() const { return m_version; }
  const std::vector<CVisioPointer>& getPointers() const { return m_pointers; }
  const std::vector<CVisioChunk>& getChunks() const { return m_chunks; }

 private:
  bool readDocumentHeader();
  bool readDocumentTrailer();
  bool readPointerStream(const CVisioPointer& pointer);
  void readDocumentChunks();
  void readChunkStream(const CVisioPointer& pointer);
  // The bytes a pointer points at, decompressed when it says so.
  bool targetOf(const CVisioPointer& pointer, std::vector<u8>* bytes) const;
  CVisioPointer readPointer(CByteReader& reader) const;
  void readPointers(CByteReader& reader, u32 count);
  bool readChunk(CByteReader& reader, CVisioChunk* chunk) const;
  CXString textOf(const CVisioChunk& chunk) const;
  CXString nameOf(const CVisioChunk& chunk) const;

  std::vector<u8> m_document;
  u16 m_version = 0;
  u32 m_headerWord = 0;
  bool m_chunksRead = false;
  CVisioPointer m_trailer;
  std::vector<CVisioPointer> m_pointers;
  std::vector<CVisioChunk> m_chunks;
  // The offsets of the pointer streams read, so that a tree that points
  // back at one of them ends there.
  std::set<u32> m_visited;
};

#endif  // MS_VISIO_READER_H

// Test-only writer of binary Visio drawings ("VisioDocument" streams): an
// encoder of the drawings' LZ77 scheme that emits literals and
// back-references, chunk streams of a version, pointer records and
// pointer streams, and the document with its header and trailer. Lengths
// and offsets are the builder's to choose, so that tests can also lay down
// ranges and counts that a reader must refuse.

#ifndef COMPOUND_DOC_TESTS_VISIO_DRAWING_BUILDER_H
#define COMPOUND_DOC_TESTS_VISIO_DRAWING_BUILDER_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

// The bytes compressed in the drawings' scheme: greedy matches of 3 to 18
// bytes found in the 4096-byte ring, literals elsewhere.
std::string visioCompress(const std::string& bytes);

// A chunk as a chunk stream holds it: `tail` bytes of trailer and
// separator follow the data (what the reader must skip for the version).
struct VisioChunkSpec {
  u32 type = 0;
  u32 list = 0;
  std::string data;
  u32 tail = 0;
};

// The data of a text chunk: 8 bytes before the text, then for version 11
// its UTF-16 units and two closing bytes, below it the 8-bit bytes.
std::string visioTextData(u16 version, const std::u16string& text);
std::string visioTextData8(const std::string& bytes);

class VisioDrawingBuilder {
 public:
  explicit VisioDrawingBuilder(u16 version) : m_version(version) {}

  // A chunk stream of the version's header layout.
  std::string chunks(const std::vector<VisioChunkSpec>& chunks) const;
  // A pointer record in the version's layout: 18 bytes, 16 below version 6.
  std::string pointer(u32 offset, u32 length, u16 format, u32 type = 0) const;
  // A pointer stream listing the records, compressed in the layout of
  // compressed pointer streams when `compressed`.
  static std::string pointerStream(const std::vector<std::string>& pointers, bool compressed);
  // A trailer listing the records (never compressed).
  static std::string trailer(const std::vector<std::string>& pointers);

  // Appends bytes behind the header; answers their offset in the document.
  u32 add(const std::string& bytes);
  // The offset that the next add answers.
  u32 nextOffset() const;
  // Adds a stream and answers the pointer record to it.
  std::string addPointed(const std::string& bytes, u16 format) {
    return pointer(add(bytes), u32(bytes.size()), format);
  }

  // The document: header (with `trailerPointer` in its 18 bytes) and the
  // added bytes.
  std::string build(const std::string& trailerPointer) const;
  // The document whose trailer lists `pointers`, the trailer added last.
  std::string buildWithTrailer(const std::vector<std::string>& pointers);

 private:
  u16 m_version;
  std::string m_body;
};

// Whole drawings with the text the reader finds in them, for the tests and
// the fuzz seeds: versions 5, 6 and 11, pointer and chunk streams
// compressed and not, name chunks after their opening chunk, a pointer
// stream that lists itself.
struct VisioSampleDrawing {
  std::string name;
  std::string document;
  std::string text;
};
std::vector<VisioSampleDrawing> sampleVisioDrawings();

#endif  // COMPOUND_DOC_TESTS_VISIO_DRAWING_BUILDER_H

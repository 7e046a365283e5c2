// The Visio drawing text reader over "VisioDocument" streams of the test
// writer in compound files of the compound-file tests' writer: the header
// and trailer, the pointer tree of versions 5, 6 and 11 with pointer
// streams compressed and not, the chunk headers of each version, the texts
// of text and name chunks and their limit, and damaged trees and streams.

#include "MSVisioReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CompoundFileBuilder.h"
#include "CompoundFileInMemory.h"
#include "VisioDrawingBuilder.h"

namespace {

constexpr u16 kChunkStream = 0xD0;
constexpr u16 kCompressedChunkStream = 0xD2;
constexpr u16 kPointerStream = 0x50;
constexpr u16 kCompressedPointerStream = 0x52;

std::unique_ptr<CMSVisioReader> visioReaderOf(const std::string& document) {
  CInterfacePtr<IStructStorage> root =
      compoundRootOf(CompoundFileBuilder().build({compoundStream(u"VisioDocument", document)}));
  CMSVisioReader* reader = nullptr;
  if (!root || !CMSVisioReader::createInstance(root, &reader)) return nullptr;
  return std::unique_ptr<CMSVisioReader>(reader);
}

// The document text, or "<refused>" when the reader is not made.
std::string textOf(const std::string& document, unsigned limit = 0) {
  const std::unique_ptr<CMSVisioReader> reader = visioReaderOf(document);
  if (!reader) return "<refused>";
  CXString text;
  EXPECT_TRUE(reader->getDocumentText(limit, &text));
  return text.getUTF8String();
}

// Text chunks (type 14, below 16) without list have neither trailer nor
// separator.
VisioChunkSpec textChunk(u16 version, const std::u16string& text) { return {14, 0, visioTextData(version, text), 0}; }

// A drawing whose trailer points at one chunk stream.
std::string drawingOf(u16 version, const std::vector<VisioChunkSpec>& chunks, u16 format = kChunkStream) {
  VisioDrawingBuilder drawing(version);
  std::string stream = drawing.chunks(chunks);
  if (format & 0x2) stream = visioCompress(stream);
  const std::string pointer = drawing.addPointed(stream, format);
  return drawing.buildWithTrailer({pointer});
}

TEST(MSVisioReader, RefusesWhatIsNoDrawing) {
  const std::string sound = drawingOf(11, {textChunk(11, u"Kept")});
  std::string wrongSignature = sound;
  wrongSignature[0] = 'v';
  VisioDrawingBuilder outside(11);
  const struct {
    const char* name;
    std::string document;
    std::string text;
  } rows[] = {
      {"a sound drawing", sound, "Kept"},
      {"a wrong signature", wrongSignature, "<refused>"},
      {"a header cut short", sound.substr(0, 50), "<refused>"},
      {"an empty stream", "", "<refused>"},
      {"a trailer outside the stream", outside.build(outside.pointer(40, 4000, 0x10)), "<refused>"},
      {"a trailer cut inside its records", sound.substr(0, sound.size() - 5), "<refused>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text, textOf(row.document));
  }
  CInterfacePtr<IStructStorage> other =
      compoundRootOf(CompoundFileBuilder().build({compoundStream(u"WordDocument", sound)}));
  CMSVisioReader* reader = nullptr;
  EXPECT_FALSE(CMSVisioReader::createInstance(other, &reader));
  EXPECT_FALSE(CMSVisioReader::createInstance(nullptr, &reader));
  EXPECT_EQ(nullptr, reader);
}

TEST(MSVisioReader, ReadsTheSampleDrawings) {
  for (const VisioSampleDrawing& sample : sampleVisioDrawings()) {
    SCOPED_TRACE(sample.name);
    EXPECT_EQ(sample.text, textOf(sample.document));
  }
}

TEST(MSVisioReader, FollowsPointerStreamsOfEachVersion) {
  const struct {
    u16 version;
    bool compressedPointers;
    bool compressedChunks;
  } rows[] = {{5, false, false}, {5, true, true},    {6, false, true},
              {6, true, false},  {11, false, false}, {11, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "version " << row.version << ", pointers compressed " << row.compressedPointers
                                    << ", chunks compressed " << row.compressedChunks);
    VisioDrawingBuilder drawing(row.version);
    std::string chunks = drawing.chunks({textChunk(row.version, u"Deep text")});
    if (row.compressedChunks) chunks = visioCompress(chunks);
    const std::string toChunks =
        drawing.addPointed(chunks, row.compressedChunks ? kCompressedChunkStream : kChunkStream);
    const u16 pointerFormat = row.compressedPointers ? kCompressedPointerStream : kPointerStream;
    const std::string inner =
        drawing.addPointed(drawing.pointerStream({toChunks}, row.compressedPointers), pointerFormat);
    // A pointer of format 0 is dropped before anything follows it.
    const std::string dropped = drawing.pointer(0, 10, 0);
    const std::string outer =
        drawing.addPointed(drawing.pointerStream({dropped, inner}, row.compressedPointers), pointerFormat);
    const std::unique_ptr<CMSVisioReader> reader = visioReaderOf(drawing.buildWithTrailer({outer, dropped}));
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(row.version, reader->getVersion());
    EXPECT_EQ(3u, reader->getPointers().size());
    CXString text;
    ASSERT_TRUE(reader->getDocumentText(0, &text));
    EXPECT_EQ("Deep text", text.getUTF8String());
  }
}

TEST(MSVisioReader, SkipsEachVersionsTrailersAndSeparators) {
  const struct {
    const char* name;
    u16 version;
    u32 type;
    u32 list;
    u32 tail;
  } rows[] = {
      {"version 5 without list", 5, 70, 0, 0},
      {"version 5 with a list", 5, 70, 1, 8},
      {"version 5, type 44 without list", 5, 44, 0, 0},
      {"version 6 without list", 6, 70, 0, 0},
      {"version 6 with a list", 6, 70, 3, 8},
      {"version 6, type 44", 6, 44, 0, 8},
      {"version 11, type 70 without list", 11, 70, 0, 4},
      {"version 11, type 70 with a list", 11, 70, 2, 12},
      {"version 11, type 44", 11, 44, 0, 12},
      {"version 11, type 15", 11, 15, 0, 0},
      {"version 11, type 15 with a list", 11, 15, 1, 12},
      {"version 11, type 16", 11, 16, 0, 4},
      {"version 11, type 31", 11, 31, 0, 0},
      {"version 11, type 40", 11, 40, 0, 0},
      {"version 11, type 45", 11, 45, 0, 0},
      {"version 11, type 66", 11, 66, 0, 0},
      {"version 11, type 201", 11, 201, 0, 0},
      {"version 11, type 201 with a list", 11, 201, 1, 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const VisioChunkSpec skipped = {row.type, row.list, "data of the chunk", row.tail};
    const std::string document =
        drawingOf(row.version, {textChunk(row.version, u"Before"), skipped, textChunk(row.version, u"After")});
    EXPECT_EQ("Before\rAfter", textOf(document));
  }
}

// A version-11 text chunk of 30 bytes: 8 bytes, the units, then the last
// four bytes, whose first two may mark two more closing bytes.
std::string textChunk30(u8 at26, u8 at27) {
  std::string data(8, '\0');
  for (char unit : std::string("ABCDEFGHIJ")) data += std::string{unit, '\0'};
  data += std::string("\0\0", 2);
  data[26] = char(at26);
  data[27] = char(at27);
  return data;
}

TEST(MSVisioReader, ReadsTheTextOfTextChunks) {
  const struct {
    const char* name;
    u16 version;
    std::string data;
    std::string text;
  } rows[] = {
      {"30 bytes, low bytes at 26 and 27", 11, textChunk30(0x4A, 0x00), "ABCDEFGHIJ"},
      {"30 bytes, 0xF0 at 26 and 27", 11, textChunk30(0xF0, 0xF5), "ABCDEFGHI"},
      {"30 bytes, 0xF0 at 26 alone", 11, textChunk30(0xF0, 0x00), "ABCDEFGHI\xC3\xB0"},
      {"line feeds and tabs", 11, visioTextData(11, u"one\ntwo\tthree"), "one two three"},
      {"10 bytes of version 11", 11, std::string(10, 'x'), ""},
      {"8-bit text", 6, visioTextData8("caf\xE9 \x80\n1"), "caf\xC3\xA9 \xE2\x82\xAC 1"},
      {"9 bytes of version 6", 6, visioTextData8("z"), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text, textOf(drawingOf(row.version, {{14, 0, row.data, 0}})));
  }
}

std::string utf16Name(const std::u16string& name) {
  std::string data;
  for (char16_t unit : name) data += std::string{char(unit & 0xFF), char(unit >> 8)};
  return data + std::string(2, '\0');
}

TEST(MSVisioReader, TakesNameChunksAfterTheirOpeningChunks) {
  const VisioChunkSpec opening = {72, 0, "", 4};
  const VisioChunkSpec closing = {66, 0, "", 0};
  const VisioChunkSpec name = {45, 0, utf16Name(u"Name"), 0};
  const VisioChunkSpec other = {45, 0, utf16Name(u"Other"), 0};
  const struct {
    const char* name;
    std::vector<VisioChunkSpec> chunks;
    std::string text;
  } rows[] = {
      {"a name before an opening chunk", {name, opening}, ""},
      {"a name after one", {opening, name}, "Name"},
      {"names after one", {{74, 0, "", 4}, name, textChunk(11, u"Text"), other}, "Name\rText\rOther"},
      {"a name after type 66", {opening, closing, name}, ""},
      {"a name without terminating zero", {opening, {45, 0, std::string("N\0a\0m", 5), 0}}, "Na"},
      {"a name of two bytes", {opening, {45, 0, std::string("N\0", 2), 0}}, ""},
      {"the name, a text and a line feed",
       {opening, name, textChunk(11, u"Name"), {45, 0, utf16Name(u"\n"), 0}},
       "Name"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text, textOf(drawingOf(11, row.chunks)));
  }
  const VisioChunkSpec opening5 = {71, 0, "", 0};
  EXPECT_EQ("Name", textOf(drawingOf(5, {opening5, {45, 0, std::string("Name\0", 5), 0}})));
}

TEST(MSVisioReader, JoinsTextsOnceWithinTheLimit) {
  const std::string document =
      drawingOf(11, {textChunk(11, u"Shapes"), textChunk(11, u"Flow"), textChunk(11, u"Shapes"), textChunk(11, u"X")});
  const struct {
    unsigned limit;
    std::string text;
  } rows[] = {{0, "Shapes\rFlow\rX"}, {10, "Shapes\rFlow"}, {11, "Shapes\rFlow\rX"}, {9, "Shapes"}, {5, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.limit);
    EXPECT_EQ(row.text, textOf(document, row.limit));
  }
  const std::unique_ptr<CMSVisioReader> reader = visioReaderOf(document);
  ASSERT_NE(nullptr, reader);
  EXPECT_FALSE(reader->getDocumentText(0, nullptr));
}

TEST(MSVisioReader, EndsTreesThatPointBack) {
  VisioDrawingBuilder drawing(11);
  const std::string toChunks = drawing.addPointed(drawing.chunks({textChunk(11, u"Once")}), kChunkStream);
  // The first pointer stream lists itself and the second, which lists the
  // first again: each is read once.
  const u32 first = drawing.nextOffset();
  const u32 firstSize =
      u32(drawing.pointerStream({std::string(18, 'p'), std::string(18, 'p'), toChunks}, false).size());
  const std::string toFirst = drawing.pointer(first, firstSize, kPointerStream);
  const u32 second = first + firstSize;
  const std::string secondStream = drawing.pointerStream({toFirst}, false);
  const std::string toSecond = drawing.pointer(second, u32(secondStream.size()), kPointerStream);
  EXPECT_EQ(first, drawing.add(drawing.pointerStream({toFirst, toSecond, toChunks}, false)));
  EXPECT_EQ(second, drawing.add(secondStream));
  const std::unique_ptr<CMSVisioReader> reader = visioReaderOf(drawing.buildWithTrailer({toFirst}));
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(5u, reader->getPointers().size());
  CXString text;
  ASSERT_TRUE(reader->getDocumentText(0, &text));
  EXPECT_EQ("Once", text.getUTF8String());
}

TEST(MSVisioReader, KeepsWhatWasReadBeforeDamage) {
  VisioDrawingBuilder drawing(11);
  std::string cut = drawing.chunks({textChunk(11, u"Whole")});
  // A chunk that declares more data than its stream holds.
  cut += drawing.chunks({{14, 0, "", 0}}).substr(0, 12) + std::string("\xFF\xFF\xFF\x7F", 4) + "short";
  const std::string toCut = drawing.addPointed(cut, kChunkStream);
  const std::string outside = drawing.pointer(0xFFFFFF00, 0x200, kChunkStream);
  const std::string empty = drawing.pointer(drawing.nextOffset(), 0, kCompressedChunkStream);
  const std::string toLater = drawing.addPointed(drawing.chunks({textChunk(11, u"Later")}), kChunkStream);
  const std::unique_ptr<CMSVisioReader> reader =
      visioReaderOf(drawing.buildWithTrailer({toCut, outside, empty, toLater}));
  ASSERT_NE(nullptr, reader);
  CXString text;
  ASSERT_TRUE(reader->getDocumentText(0, &text));
  EXPECT_EQ("Whole\rLater", text.getUTF8String());
  EXPECT_EQ(2u, reader->getChunks().size());
}

TEST(MSVisioReader, FailsForAPointerStreamItCannotRead) {
  VisioDrawingBuilder drawing(6);
  const std::string toChunks = drawing.addPointed(drawing.chunks({textChunk(6, u"Unread")}), kChunkStream);
  const std::string broken = drawing.addPointed(drawing.pointerStream({toChunks}, false).substr(0, 20), kPointerStream);
  EXPECT_EQ("<refused>", textOf(drawing.buildWithTrailer({broken})));
}

}  // namespace

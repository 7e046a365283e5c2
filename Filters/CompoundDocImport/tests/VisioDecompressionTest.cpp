// The decompression of Visio drawing streams over bytes laid down by hand
// (literals, references into the ring at its edges, overlapping copies, a
// reference cut short) and over the test encoder's output, also through
// memory streams of the built OrvanComponents.

#include "VisioDecompression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "VisioDrawingBuilder.h"
#include "comsComponentsFactory.h"

namespace {

// These tests check the decompression against three sources: short inputs spelled out byte by
// byte, a long text packed by visioCompress, and in-memory streams. The first two go through
// uncompressed, which wraps uncompressBytes and turns its output into a string for comparison. The
// stream test fills its input through memoryStream, then measures, rewinds and reads back what
// uncompressStream wrote.
std::string uncompressed(const std::string& bytes) {
  std::vector<u8> out;
  EXPECT_TRUE(uncompressBytes(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), &out));
  return std::string(out.begin(), out.end());
}

TEST(VisioDecompression, DecodesLiteralsAndReferencesLaidDownByHand) {
  const struct {
    const char* name;
    // In a flag byte, read from the lowest bit, 1 announces a literal and 0 a two-byte reference.
    // The reference EE F3 holds position 0xFEE (4078) and length 3 + 3; adding 18 modulo 4096
    // gives ring position 0, so six bytes are copied from there.
    std::string input;
    std::string output;
  } rows[] = {
      {"a flag of eight literals", std::string("\xFF") + "ABCDEFGH", "ABCDEFGH"},
      {"literals after a second flag", std::string("\xFF") + "ABCDEFGH" + "\x01" + "I", "ABCDEFGHI"},
      {"position 4078 is ring position 0", std::string("\x07") + "abc" + "\xEE\xF0", "abcabc"},
      {"a reference at the very start copies zeros", std::string("\x00\x00\x00", 3), std::string(3, '\0')},
      {"the longest reference", std::string("\x00\x00\x0F", 3), std::string(18, '\0')},
      {"an overlapping copy repeats a pattern", std::string("\x03") + "ab" + "\xEE\xF3", "abababab"},
      {"a lone last byte of a reference is dropped", std::string("\x01") + "a" + "\x12", "a"},
      {"a flag byte alone", std::string("\x00", 1), ""},
      // Ring position 4095 lies before the first write position: a zero.
      {"a copy wraps round the ring", std::string("\x03") + "xy" + "\xED\xF3", std::string("xy\0xy\0xy", 8)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.output, uncompressed(row.input));
  }
}

TEST(VisioDecompression, GivesMixedTextBackThroughTheTestEncoder) {
  // A fixed seed gives the same text on every run, so a failure can be repeated.
  std::mt19937 random(262);
  const char* words[] = {"shape ", "connector ", "Page-1 ", "\r\n", "Rectangle ", "\t", "flow "};
  std::string text;
  // 100 KiB go round the 4096-byte ring 25 times.
  while (text.size() < 100 * 1024) {
    text += words[random() % 7];
    text.push_back(char(random() % 256));
  }
  const std::string packed = visioCompress(text);
  // Literals alone would take nine bytes for eight, so a smaller result shows that references were
  // emitted.
  EXPECT_LT(packed.size(), text.size());
  EXPECT_EQ(text, uncompressed(packed));
}

CInterfacePtr<IDataStream> memoryStream(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

TEST(VisioDecompression, ReadsAndWritesStreams) {
  const std::string text = "Visio text, Visio text, Visio text";
  CInterfacePtr<IDataStream> in = memoryStream(visioCompress(text));
  CInterfacePtr<IDataStream> out = memoryStream("");
  ASSERT_TRUE(uncompressStream(in, out));
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, out->getSize(&size));
  std::string back(size_t(size), '\0');
  // The read has to start at the first byte written, hence the rewind.
  ASSERT_EQ(kcomSuccess, out->setPos(0));
  ASSERT_EQ(kcomSuccess, out->read(back.data(), size));
  EXPECT_EQ(text, back);

  CInterfacePtr<IDataStream> empty = memoryStream("");
  EXPECT_FALSE(uncompressStream(empty, out));
  EXPECT_FALSE(uncompressStream(nullptr, out));
  EXPECT_FALSE(uncompressStream(in, nullptr));
}

}  // namespace

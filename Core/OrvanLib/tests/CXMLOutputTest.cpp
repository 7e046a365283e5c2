/*
 * Checks the bytes that XML outputs produce, first in a memory handle and then in a stream. The
 * handle tests build a HandleOutput with one encoding, write through it and compare the raw bytes,
 * so escaping, encoding and byte order show up as they land. The stream tests write through a
 * CXMLStreamOutput into a RecordingStream, whose write sizes and flush count tell when buffered
 * bytes leave the output. Most return values are checked as well: 1 is success and 0 is failure.
 */
#include "CXMLOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "TestStrings.h"
#include "ommMemory.h"

namespace {

// A handle output and the bytes it wrote.
class HandleOutput {
 public:
  // The handle starts with size 0, so bytes() later holds nothing but what the test wrote.
  explicit HandleOutput(u8 encoding) {
    ommNewHdl(0, 0, &m_handle);
    m_output = new CXMLHdlOutput(m_handle, encoding);
  }
  ~HandleOutput() {
    // The output goes first because it was built on the handle, which must outlive it.
    delete m_output;
    ommDisposeHdl(m_handle);
  }
  CXMLOutput& operator*() { return *m_output; }
  CXMLOutput* operator->() { return m_output; }
  // The length comes from the handle, not from a terminator, so the zero bytes in UTF-16 text are
  // kept.
  std::string bytes() const { return std::string(reinterpret_cast<char*>(*m_handle), ommGetHdlSize(m_handle)); }

 private:
  unsigned char** m_handle = nullptr;
  CXMLOutput* m_output = nullptr;
};

std::string utf8(const CXString& text) { return text.getCharBuf(); }

// The bytes of UTF-16 units in host order.
std::string utf16Bytes(std::u16string_view units) {
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

// Text written escaped, in either encoding.
std::string escapedIn(u8 encoding, std::u16string_view text) {
  HandleOutput output(encoding);
  // An EXPECT, not an ASSERT: the helper returns a value, which a fatal assertion does not allow.
  EXPECT_EQ(1, output->writeString(textOf(text), 1));
  return output.bytes();
}

TEST(XMLOutput, EscapingDiffersOnlyInTheLineFeedBetweenTheEncodings) {
  // A line feed becomes &#x0A; in UTF-8 but stays raw in UTF-16. In both, a carriage return is
  // escaped and 0x1E comes out as a raw carriage return, while tabs and apostrophes pass
  // unchanged. The marker literal is split because its hex escape would otherwise take in the b of
  // "break".
  const struct {
    std::u16string_view text;
    std::u16string_view utf8;  // as UTF-16 for the comparison
    std::u16string_view utf16;
  } cases[] = {
      {u"a<b&c", u"a&#x3C;b&#x26;c", u"a&#x3C;b&#x26;c"},
      {u"\"q\" 'a' >", u"&#x22;q&#x22; 'a' &#x3E;", u"&#x22;q&#x22; 'a' &#x3E;"},
      {u"line\nfeed", u"line&#x0A;feed", u"line\nfeed"},
      {u"carriage\rreturn", u"carriage&#x0D;return", u"carriage&#x0D;return"},
      {u"marker\x1E"
       u"break",
       u"marker\rbreak", u"marker\rbreak"},
      {u"tab\there \x00E9\x20AC", u"tab\there \x00E9\x20AC", u"tab\there \x00E9\x20AC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8(textOf(c.utf8)), escapedIn(kxmlEncodingUTF8, c.text));
    EXPECT_EQ(utf16Bytes(c.utf16), escapedIn(kxmlEncodingUTF16, c.text));
  }
}

TEST(XMLOutput, UnescapedTextIsOnlyEncoded) {
  HandleOutput utf8Output(kxmlEncodingUTF8);
  // With the escape argument 0 even 0x1E stays as it is, where escaping would turn it into a
  // carriage return.
  ASSERT_EQ(1, utf8Output->writeString(textOf(u"<a b=\"&\">\x1E\n\x00E9"), 0));
  EXPECT_EQ("<a b=\"&\">\x1E\n\xC3\xA9", utf8Output.bytes());
  HandleOutput utf16Output(kxmlEncodingUTF16);
  ASSERT_EQ(1, utf16Output->writeString(textOf(u"<a>\x1E"), 0));
  EXPECT_EQ(utf16Bytes(u"<a>\x1E"), utf16Output.bytes());
}

TEST(XMLOutput, MarkupInCStringsGoesThroughTheTextTypeUnlessItIsPlain) {
  HandleOutput output(kxmlEncodingUTF8);
  ASSERT_EQ(1, output->writeString("<a\tb>", 0));  // as it is
  ASSERT_EQ(1, output->writeString("\t", 1));      // a lone tab, escaped, as it is
  ASSERT_EQ(1, output->writeString("x&y", 1));
  ASSERT_EQ(1, output->writeString("\xC3\xA9", 0));
  ASSERT_EQ(1, output->writeString("c\nd", 0));  // the text type keeps CR as its only line end
  EXPECT_EQ(
      "<a\tb>\tx&#x26;y\xC3\xA9"
      "c\rd",
      output.bytes());
}

// The UTF-8 header is 38 characters and a carriage return, one byte each. The UTF-16 one has a
// byte order mark, 39 characters and a carriage return: 41 units of 2 bytes, so 82.
TEST(XMLOutput, TheHeaderIs39BytesInUTF8And82InUTF16) {
  HandleOutput utf8Output(kxmlEncodingUTF8);
  ASSERT_EQ(1, utf8Output->writeHeader());
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r", utf8Output.bytes());
  EXPECT_EQ(39u, utf8Output.bytes().size());
  HandleOutput utf16Output(kxmlEncodingUTF16);
  ASSERT_EQ(1, utf16Output->writeHeader());
  EXPECT_EQ(utf16Bytes(u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r"), utf16Output.bytes());
  EXPECT_EQ(82u, utf16Output.bytes().size());
}

TEST(XMLOutput, OtherEncodingsFailWithError505) {
  // An unsupported encoding does not stop construction; the error comes from each of the three
  // kinds of write, and the handle stays empty.
  HandleOutput output(2);
  EXPECT_EQ(0, output->writeHeader());
  EXPECT_EQ(505u, takeError());
  EXPECT_EQ(0, output->writeString(CXString("text"), 0));
  EXPECT_EQ(505u, takeError());
  EXPECT_EQ(0, output->writeString("markup", 0));
  EXPECT_EQ(505u, takeError());
  EXPECT_EQ("", output.bytes());
}

TEST(XMLOutput, AttributeValuesEscapeLineEndsAndTabsToo) {
  // The apostrophe and 0x1E come through unchanged, although writeString() with escaping turns
  // 0x1E into a carriage return.
  CXString value = textOf(u"a\r\n\tb\"<&>' \x1E");
  xmlEscapeAttributeValue(&value);
  EXPECT_EQ(u"a&#x0D;&#x0A;&#x09;b&#x22;&#x3C;&#x26;&#x3E;' \x1E", unitsOf(value));
}

// A stream that records the size of every write.
class RecordingStream : public MemoryStream {
 public:
  int32 write(const void* buffer, u64 count) override {
    // Noted before the write is passed on, so a write that fails is counted too.
    writes.push_back(count);
    return MemoryStream::write(buffer, count);
  }
  int32 flush() override {
    ++flushes;
    return MemoryStream::flush();
  }
  std::vector<u64> writes;
  int flushes = 0;
};

TEST(XMLStreamOutput, BytesReachTheStreamInBlocksOf1024AndTheRestAtTheFinish) {
  RecordingStream stream;
  CXMLStreamOutput output(&stream, kxmlEncodingUTF8);
  const std::string piece(100, 'x');
  // 25 pieces of 100 make 2500 bytes: 1024 + 1024 + 452. Pieces may straddle blocks; the first
  // block ends with 24 bytes of the eleventh piece.
  for (int i = 0; i < 25; ++i) ASSERT_EQ(1, output.write(piece.data(), u32(piece.size())));
  EXPECT_EQ((std::vector<u64>{1024, 1024}), stream.writes);
  EXPECT_EQ(0, stream.flushes);
  EXPECT_EQ(1, output.finish());
  EXPECT_EQ((std::vector<u64>{1024, 1024, 452}), stream.writes);
  EXPECT_EQ(1, stream.flushes);
  EXPECT_EQ(std::string(2500, 'x'), stream.bytes);
  EXPECT_EQ(0, output.write("y", 1));  // finished
}

TEST(XMLStreamOutput, AFailedStreamWriteFailsThatWriteAndEveryLaterOne) {
  RecordingStream stream;
  stream.failAt = 7;
  CXMLStreamOutput output(&stream, kxmlEncodingUTF8);
  const std::string block(1000, 'x');
  EXPECT_EQ(1, output.write(block.data(), u32(block.size())));  // still buffered
  // The first 1000 bytes fit in a block of 1024; these bring the total to 2000, which forces a
  // block out to the failing stream.
  EXPECT_EQ(0, output.write(block.data(), u32(block.size())));
  // The stream could accept bytes again, but the output stays failed. The single recorded write
  // shows that neither the later write nor the finish reached the stream.
  stream.failAt = 0;
  EXPECT_EQ(0, output.write("y", 1));
  EXPECT_EQ(0, output.finish());
  EXPECT_EQ(1u, stream.writes.size());
}

TEST(XMLStreamOutput, AFailedFlushFailsTheFinish) {
  RecordingStream stream;
  stream.failAt = 8;
  CXMLStreamOutput output(&stream, kxmlEncodingUTF8);
  ASSERT_EQ(1, output.write("abc", 3));
  EXPECT_EQ(0, output.finish());
  // The buffered bytes had already been written when the flush failed, so a failed finish does not
  // mean an empty stream.
  EXPECT_EQ("abc", stream.bytes);
}

TEST(XMLStreamOutput, AnOutputLeftUnfinishedWritesItsRestWhenItGoes) {
  RecordingStream stream;
  {
    // The inner scope destroys the output before the checks, while the stream still exists to take
    // the last bytes and the flush.
    CXMLStreamOutput output(&stream, kxmlEncodingUTF8);
    ASSERT_EQ(1, output.write("abc", 3));
  }
  EXPECT_EQ("abc", stream.bytes);
  EXPECT_EQ(1, stream.flushes);
}

}  // namespace

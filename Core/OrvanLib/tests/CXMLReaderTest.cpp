/*
 * Checks how XML is recognised by its first bytes and how it is parsed from memory and from
 * streams. The parsing tests pass a callback table to a CXMLReaderPtr or a CXMLReaderStream; the
 * static callbacks find their Events object through the user value and append to its strings, so a
 * parse can be compared as one text. RecordingStream shows how much was asked of the stream and
 * where it was left. A parse returns 1 on success and 0 on failure, including a stop requested by
 * a callback.
 */
#include "CXMLReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "TestStreams.h"
#include "xmlRead.h"

namespace {

std::string utf8(const CXString& text) { return text.getCharBuf(); }

// A stream that records the size of every read.
class RecordingStream : public MemoryStream {
 public:
  explicit RecordingStream(std::string content) { bytes = std::move(content); }
  int32 read(void* buffer, u64 count) override {
    // This is the number of bytes asked for, which may be more than the stream can still give.
    reads.push_back(count);
    return MemoryStream::read(buffer, count);
  }
  u64 position() {
    u64 at = 0;
    getPos(&at);
    return at;
  }
  std::vector<u64> reads;
};

// Without a mark at least 6 bytes are needed, so "<?xml" alone fails; after a mark the five
// characters are enough. The s suffix keeps the zero bytes, at which a plain C string would end.
// The last case begins with the same two bytes as the 16-bit little-endian mark, but zeros follow
// where "<" would have to be.
TEST(XMLContentTest, AcceptsExactlyTheDeclarationAfterEachByteOrderMark) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    bool isXML;
  } cases[] = {
      {"<?xml version=\"1.0\"?><r/>", true},
      {"<?xml ", true},
      {"<?xml", false},  // fewer than 6 bytes
      {"<?XML version=\"1.0\"?>", false},
      {" <?xml version=\"1.0\"?>", false},
      {"<root/>", false},
      {"\xEF\xBB\xBF<?xml", true},
      {"\xEF\xBB\xBF<?xm", false},
      {"\xFE\xFF\0<\0?\0x\0m\0l"s, true},
      {"\xFE\xFF\0<\0?\0x\0m\0"s, false},
      {"\xFF\xFE<\0?\0x\0m\0l\0"s, true},
      {"\xFF\xFE<\0?\0x\0M\0l\0"s, false},
      {"\0\0\xFE\xFF\0\0\0<\0\0\0?\0\0\0x\0\0\0m\0\0\0l"s, true},
      {"\0\0\xFE\xFF\0\0\0<\0\0\0?\0\0\0x\0\0\0m\0\0\0"s, false},
      {"\xFF\xFE\0\0<\0\0\0?\0\0\0x\0\0\0m\0\0\0l\0\0\0"s, false},  // little-endian 32-bit units
  };
  // The buffer check and the stream check must agree on every case.
  for (const auto& c : cases) {
    EXPECT_EQ(c.isXML, xmlIsXMLBuffer(c.bytes.data(), u32(c.bytes.size())) == 1) << testing::PrintToString(c.bytes);
    MemoryStream stream;
    stream.bytes = c.bytes;
    EXPECT_EQ(c.isXML, xmlIsXMLStream(&stream) == 1) << testing::PrintToString(c.bytes);
  }
}

TEST(XMLContentTest, ReadsAtMost24BytesOfAStreamFromItsStart) {
  RecordingStream stream("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>");
  // Starting at 10 proves that the check goes back to the start. It does not restore the position
  // afterwards: the stream is left at 24, enough for a 4-byte mark and five 4-byte characters.
  stream.setPos(10);
  EXPECT_EQ(1, xmlIsXMLStream(&stream));
  EXPECT_EQ((std::vector<u64>{24}), stream.reads);
  EXPECT_EQ(24u, stream.position());

  RecordingStream shortStream("<?xml ");
  EXPECT_EQ(1, xmlIsXMLStream(&shortStream));
  EXPECT_EQ(6u, shortStream.position());
}

TEST(XMLContentTest, AStreamThatCannotBeReadIsNotXML) {
  RecordingStream stream("<?xml version=\"1.0\"?><r/>");
  // The content would pass as XML, so the result 0 can come only from the failed read.
  stream.failAt = 6;
  EXPECT_EQ(0, xmlIsXMLStream(&stream));
}

// The events of a parse, as text.
struct Events {
  static void XMLCALL start(void* user, const XML_Char* name, const XML_Char** attributes) {
    std::string& log = static_cast<Events*>(user)->log;
    log += "<" + std::string(name);
    // Expat passes attributes as alternating names and values with a null pointer at the end,
    // hence the step of two.
    for (; attributes[0]; attributes += 2) log += " " + std::string(attributes[0]) + "=" + attributes[1];
    log += ">";
  }
  static void XMLCALL end(void* user, const XML_Char* name) {
    static_cast<Events*>(user)->log += "</" + std::string(name) + ">";
  }
  static void XMLCALL characters(void* user, const XML_Char* text, int length) {
    // Expat's text has no terminator and may arrive in several pieces, so the length is needed and
    // the pieces are appended.
    static_cast<Events*>(user)->log += std::string(text, size_t(length));
  }
  static void XMLCALL plainDefault(void* user, const XML_Char* text, int length) {
    static_cast<Events*>(user)->plain += std::string(text, size_t(length));
  }
  static void XMLCALL expandingDefault(void* user, const XML_Char* text, int length) {
    static_cast<Events*>(user)->expanding += std::string(text, size_t(length));
  }
  static void XMLCALL stopAtStart(void* user, const XML_Char*, const XML_Char**) {
    static_cast<Events*>(user)->reader->stopParsing();
  }

  // The table keeps a pointer to this object, which must therefore outlive the parse.
  CExpatCallbacks callbacks() {
    CExpatCallbacks table;
    table.startElement = start;
    table.endElement = end;
    table.characterData = characters;
    table.userValue = this;
    return table;
  }

  std::string log, plain, expanding;
  // Must be set before a parse that uses stopAtStart(), which calls through it without a check.
  CXMLReaderBase* reader = nullptr;
};

TEST(XMLReader, NamesInANamespaceArriveAsTheURIAHashAndTheLocalName) {
  const std::string xml = "<p:a xmlns:p='urn:x#y' q='1' p:r='2'><b/>t</p:a>";
  CXMLReaderPtr reader(xml.data(), u32(xml.size()));
  Events events;
  ASSERT_EQ(1, reader.parse(events.callbacks()));
  // The prefix p gives way to its URI, so p:r becomes urn:x#y#r, while b and q have no prefix and
  // stay bare. The xmlns:p declaration is not reported as an attribute.
  EXPECT_EQ("<urn:x#y#a q=1 urn:x#y#r=2><b></b>t</urn:x#y#a>", events.log);
}

TEST(XMLReader, AReaderOfNamesAsWrittenKeepsPrefixesAndDeclarations) {
  const std::string xml = "<p:a xmlns:p='urn:x#y' q='1' p:r='2'><b/>t</p:a>";
  CXMLReaderPtr reader(xml.data(), u32(xml.size()));
  // Chosen before parse(), since it decides how the parser treats prefixes.
  reader.setNamesAsWritten();
  Events events;
  ASSERT_EQ(1, reader.parse(events.callbacks()));
  EXPECT_EQ("<p:a xmlns:p=urn:x#y q=1 p:r=2><b></b>t</p:a>", events.log);
  // An undeclared prefix is no error without namespace processing.
  const std::string undeclared = "<p:r/>";
  CXMLReaderPtr second(undeclared.data(), u32(undeclared.size()));
  second.setNamesAsWritten();
  EXPECT_EQ(1, second.parse(events.callbacks()));
}

// The split is at the last hash, as a URI may contain one itself. The URI starts out as "stale" to
// show that a name without a namespace clears it.
TEST(XMLReader, SplittingANameKeepsAURIWithAHashWhole) {
  const struct {
    const char* name;
    const char* uri;
    const char* localName;
  } cases[] = {
      {"plain", "", "plain"},
      {"urn:a#local", "urn:a", "local"},
      {"http://example.org/ns#v1#local", "http://example.org/ns#v1", "local"},
      {"#local", "", "local"},
  };
  for (const auto& c : cases) {
    CXString uri("stale"), localName;
    splitNamespaceAndName(c.name, &uri, &localName);
    EXPECT_EQ(c.uri, utf8(uri)) << c.name;
    EXPECT_EQ(c.localName, utf8(localName)) << c.name;
  }
}

// The text is 3 + 435 * 23 + 4 = 10012 bytes, read as 4096, 4096 and 1820. The first chunk ends
// just before the ">" of a closing tag, so the parser must carry markup over from one chunk to the
// next.
TEST(XMLReader, StreamsAreReadInChunksOfAtMost4096Bytes) {
  std::string xml = "<r>";
  while (xml.size() < 10000) xml += "<item>0123456789</item>";
  xml += "</r>";
  RecordingStream stream(xml);
  CXMLReaderStream reader(&stream);
  Events events;
  ASSERT_EQ(1, reader.parse(events.callbacks()));
  // The elements have no attributes, so the logged events spell out the source text exactly.
  EXPECT_EQ(xml, events.log);
  ASSERT_EQ(3u, stream.reads.size());
  EXPECT_EQ(4096u, stream.reads[0]);
  EXPECT_EQ(4096u, stream.reads[1]);
  EXPECT_EQ(xml.size() - 8192, stream.reads[2]);
}

TEST(XMLReader, AStreamReaderTakesTheChunkSizeItIsGiven) {
  std::string xml = "<r>";
  while (xml.size() < 10000) xml += "<item>0123456789</item>";
  xml += "</r>";
  RecordingStream stream(xml);
  CXMLReaderStream reader(&stream, 6000);
  Events events;
  ASSERT_EQ(1, reader.parse(events.callbacks()));
  EXPECT_EQ(xml, events.log);
  // The last read asks for just the 4012 bytes that remain, and no further read follows to find
  // the end.
  EXPECT_EQ((std::vector<u64>{6000, xml.size() - 6000}), stream.reads);
}

TEST(XMLReader, AFailedReadOrAnEmptyStreamDoesNotParse) {
  RecordingStream failing("<r>text</r>");
  failing.failAt = 6;
  CXMLReaderStream failingReader(&failing);
  Events events;
  EXPECT_EQ(0, failingReader.parse(events.callbacks()));

  RecordingStream empty("");
  CXMLReaderStream emptyReader(&empty);
  EXPECT_EQ(0, emptyReader.isXMLContents());
  EXPECT_EQ(0, emptyReader.parse(events.callbacks()));
  // The empty stream is turned down without a single read, by the content check as well as by the
  // parse.
  EXPECT_TRUE(empty.reads.empty());
}

// In order: an unclosed element, a wrong end tag, an undeclared prefix, an encoding that expat
// does not have built in, no text at all and a second root element.
TEST(XMLReader, MalformedTextDoesNotParse) {
  for (const std::string xml :
       {"<r>", "<r></s>", "<p:r/>", "<?xml version='1.0' encoding='windows-1252'?><r/>", "", "<r/><r/>"}) {
    CXMLReaderPtr reader(xml.data(), u32(xml.size()));
    Events events;
    EXPECT_EQ(0, reader.parse(events.callbacks())) << xml;
  }
}

// Expat leaves internal entities unexpanded for a plain default handler but expands them for the
// expanding one. No other callbacks are set, so markup and text both go to the default handler,
// and the test searches for parts instead of comparing the whole.
TEST(XMLReader, WithBothDefaultCallbacksTheExpandingOneServesAndExpandsEntities) {
  const std::string xml = "<!DOCTYPE r [<!ENTITY e 'value'>]><r>&e;</r>";
  CXMLReaderPtr reader(xml.data(), u32(xml.size()));
  Events events;
  CExpatCallbacks callbacks;
  callbacks.defaultHandler = Events::plainDefault;
  callbacks.defaultExpand = Events::expandingDefault;
  callbacks.userValue = &events;
  ASSERT_EQ(1, reader.parse(callbacks));
  EXPECT_EQ("", events.plain);
  EXPECT_NE(std::string::npos, events.expanding.find("value"));
  EXPECT_EQ(std::string::npos, events.expanding.find("&e;"));
}

TEST(XMLReader, ACallbackCanStopTheParseWithFailure) {
  const std::string xml = "<r><stop/></r>";
  CXMLReaderPtr reader(xml.data(), u32(xml.size()));
  Events events;
  events.reader = &reader;
  CExpatCallbacks callbacks = events.callbacks();
  // Only the start callback is replaced. The document is well formed, so the failure comes from
  // the stop at its first element.
  callbacks.startElement = Events::stopAtStart;
  EXPECT_EQ(0, reader.parse(callbacks));
}

}  // namespace

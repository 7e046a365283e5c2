/*
 * Checks how XML text from buffers, files and streams becomes a DOM document, and when it must
 * yield none. Most tests hand a literal to described(), which parses it and renders the tree
 * through describe() into one string, so a single comparison covers names, namespaces, text and
 * node order. The tests on files, streams and failures call the read functions directly, because
 * there the return value, the output pointer and the pending error matter as well.
 */
#include "xmlRead.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CXMLReader.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "XMLTestSupport.h"

namespace {

using XMLRead = XMLTest;

// A failed parse becomes a marker string, so it shows up as a plain mismatch in the comparison.
std::string described(const std::string& xml) {
  CInterfacePtr<IDOMDocument> document;
  if (!xmlBufferToDocument(xml.data(), u32(xml.size()), &document)) return "<no document>";
  return describe(document);
}

TEST_F(XMLRead, ElementsCarryTheirLocalNameAndTheirNamespaceWithoutPrefix) {
  EXPECT_EQ("<root{urn:a} attr{urn:a}=\"1\" plain=\"2\"><child{urn:a}></child><other{urn:b}></other></root>",
            described("<?xml version=\"1.0\"?><p:root xmlns:p=\"urn:a\" p:attr=\"1\" plain=\"2\"><p:child/>"
                      "<other xmlns=\"urn:b\"/></p:root>"));
}

// The URIs a#b and a differ only from the hash on; cutting at a hash would put c and d into the
// same namespace.
TEST_F(XMLRead, ANamespaceURIHoldingAHashStaysWhole) {
  EXPECT_EQ("<a{http://example.org/ns#v1} b{http://example.org/ns#v1}=\"x\"><c{a#b}></c><d{a}></d></a>",
            described("<x:a xmlns:x='http://example.org/ns#v1' x:b='x'>"
                      "<q:c xmlns:p='a' xmlns:q='a#b'/><p:d xmlns:p='a'/></x:a>"));
}

// Line ends arrive as CR, with CR LF counting as one: a, CR LF, b, LF, c gives a\rb\rc. An empty
// CDATA section leaves no node. A processing instruction turns into text inside an element and
// vanishes outside the root, while xml-stylesheet vanishes inside one too.
TEST_F(XMLRead, TextMergesAcrossReferencesButNotAcrossOtherNodes) {
  const struct {
    const char* xml;
    const char* tree;
  } cases[] = {
      {"<r>one<!--c-->two</r>", "<r>'one'<!--c-->'two'</r>"},
      {"<r>a&#x41;b&amp;c&lt;d</r>", "<r>'aAb&c<d'</r>"},
      {"<r>x<![CDATA[a\nb<]]>y</r>", "<r>'x'<![a\rb<]>'y'</r>"},
      {"<r>a\r\nb\nc</r>", "<r>'a\rb\rc'</r>"},
      {"<r><![CDATA[]]></r>", "<r></r>"},
      {"<r>a<![CDATA[b]]><![CDATA[c]]></r>", "<r>'a'<![b]><![c]></r>"},
      {"<?xml version='1.0'?>\n<r/>\n", "'\r'<r></r>'\r'"},
      {"<r><?pi data?></r>", "<r>'<?pi data?>'</r>"},
      {"<?pi data?>\n<r/><?pi more?>", "'\r'<r></r>"},
      {"<r><?xml-stylesheet href='s'?></r>", "<r></r>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.tree, described(c.xml)) << c.xml;
}

// The internal subset leaves no nodes behind, yet its entity declaration still takes effect: &e;
// reads as value.
TEST_F(XMLRead, ADocumentTypeKeepsOnlyItsNameAndIdentifiers) {
  EXPECT_EQ("<!DOCTYPE r|-//V//DTD R//EN|r.dtd><r>'value'</r>",
            described("<!DOCTYPE r PUBLIC \"-//V//DTD R//EN\" \"r.dtd\" [<!ENTITY e 'value'><!-- inside -->"
                      "<?pi x?><!ELEMENT r ANY>]><r>&e;</r>"));
  EXPECT_EQ("<!DOCTYPE r||><r></r>", described("<!DOCTYPE r><r/>"));
}

TEST_F(XMLRead, ExternalEntitiesAndTheExternalSubsetAreNeverRead) {
  TestFolder folder;
  const std::string secret = folder.path("secret.txt"), dtd = folder.path("external.dtd");
  // Both files really exist, so reading them would show: SECRET would land between a and b, and
  // the second file is no valid DTD.
  std::ofstream(secret) << "SECRET";
  std::ofstream(dtd) << "<!ENTITY leak SYSTEM 'file://" << secret << "'> this is no DTD";
  EXPECT_EQ("<!DOCTYPE r||><r>'ab'</r>",
            described("<!DOCTYPE r [<!ENTITY s SYSTEM 'file://" + secret + "'>]><r>a&s;b</r>"));
  EXPECT_EQ("<!DOCTYPE r||file://" + dtd + "><r>'ab'</r>",
            described("<!DOCTYPE r SYSTEM 'file://" + dtd + "'><r>ab</r>"));
}

TEST_F(XMLRead, UTF16WithAByteOrderMarkIsXMLAndParses) {
  const std::u16string text = u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\x00E9\">\x20AC</r>";
  const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);  // little-endian host
  EXPECT_EQ(1, xmlIsXMLBuffer(bytes.data(), u32(bytes.size())));
  EXPECT_EQ("<r a=\"\xC3\xA9\">'\xE2\x82\xAC'</r>", described(bytes));

  TestFolder folder;
  const std::string path = folder.path("utf16.xml");
  std::ofstream(path, std::ios::binary) << bytes;
  CInterfacePtr<IDOMDocument> document;
  ASSERT_EQ(1, xmlReadFile(path.c_str(), &document));
  EXPECT_EQ("<r a=\"\xC3\xA9\">'\xE2\x82\xAC'</r>", describe(document));
}

TEST_F(XMLRead, StreamsParseFromTheirStart) {
  MemoryStream stream;
  stream.bytes = "<r><a/>text</r>";
  // Position 5 lies inside the a tag, so the parse can only succeed if it goes back to the start.
  stream.setPos(5);
  CInterfacePtr<IDOMDocument> document;
  ASSERT_EQ(1, xmlStreamToDocument(&stream, &document));
  EXPECT_EQ("<r><a></a>'text'</r>", describe(document));
}

TEST_F(XMLRead, WhatDoesNotParseLeavesNoDocument) {
  for (const std::string xml : {"<r>", "<r></s>", "<p:r/>", "", "<r>&undefined;</r>"}) {
    // A fresh pointer for each input keeps one pass from affecting the check of the next.
    CInterfacePtr<IDOMDocument> document;
    EXPECT_EQ(0, xmlBufferToDocument(xml.data(), u32(xml.size()), &document)) << xml;
    EXPECT_FALSE(document);
  }
  MemoryStream empty;
  CInterfacePtr<IDOMDocument> document;
  EXPECT_EQ(0, xmlIsXMLStream(&empty));
  EXPECT_EQ(0, xmlStreamToDocument(&empty, &document));
  EXPECT_FALSE(document);
  // TearDown checks that every half-built document was released.
}

TEST_F(XMLRead, AnElementThatCannotBeMadeIsLeftOutWithItsContent) {
  // The inner skip element ends before the outer one, so leaving out content has to follow the
  // nesting and not stop at the first end of a skip. With the element gone, x and y meet in one
  // text node.
  probe->refuseElementName("skip");
  EXPECT_EQ("<r><a></a>'xy'<c></c></r>", described("<r><a/>x<skip><b/>inside<skip/></skip>y<c/></r>"));
}

TEST_F(XMLRead, NestingDeeperThanTheLimitDoesNotParse) {
  const auto nested = [](u32 depth) {
    std::string xml;
    for (u32 i = 0; i < depth; ++i) xml += "<e>";
    for (u32 i = 0; i < depth; ++i) xml += "</e>";
    return xml;
  };
  CInterfacePtr<IDOMDocument> document;
  // The limit is inclusive: kxmlMaxDepth open elements still parse, one more does not.
  const std::string deepest = nested(kxmlMaxDepth), tooDeep = nested(kxmlMaxDepth + 1);
  EXPECT_EQ(1, xmlBufferToDocument(deepest.data(), u32(deepest.size()), &document));
  EXPECT_EQ(0, xmlBufferToDocument(tooDeep.data(), u32(tooDeep.size()), &document));
}

TEST_F(XMLRead, AFileThatCannotBeOpenedFailsWithoutAnError) {
  TestFolder folder;
  CInterfacePtr<IDOMDocument> document;
  EXPECT_EQ(0, xmlReadFile(folder.path("missing.xml").c_str(), &document));
  EXPECT_EQ(0u, takeError());
  EXPECT_FALSE(document);

  const std::string path = folder.path("empty.xml");
  // Constructing the stream creates a file of length zero, which can be opened but holds nothing
  // to parse.
  std::ofstream(path).flush();
  EXPECT_EQ(0, xmlReadFile(path.c_str(), &document));
}

TEST_F(XMLRead, NewDocumentsHaveNoChildrenAndTheTypeTheyWereGiven) {
  CInterfacePtr<IDOMDocument> document;
  ASSERT_EQ(1, xmlCreateNewDocument(&document));
  EXPECT_EQ("", describe(document));
  ASSERT_EQ(1, xmlCreateNewDocumentOfType(CXString("r"), CXString("-//P"), CXString("s.dtd"), &document));
  EXPECT_EQ("<!DOCTYPE r|-//P|s.dtd>", describe(document));
}

}  // namespace

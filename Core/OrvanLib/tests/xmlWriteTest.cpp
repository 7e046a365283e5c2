/*
 * Checks the text that DOM trees are written as, to strings, streams and files, and that this text
 * reads back as the same tree. Trees come either from parsed(), whose elements carry no prefixes,
 * or from newDocument() with addElement() and addText(), which allow prefixes and characters of
 * the test's choosing. Exact comparisons pin down prefixes, escapes and line ends; round trips
 * compare describe() output before and after. The file tests also look at what is left on disk,
 * after success and after failure.
 */
#include "xmlWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CXMLReader.h"
#include "FileSizeLimit.h"
#include "IDOMProcessingInstruction.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "TestStrings.h"
#include "XMLTestSupport.h"
#include "xmlDOMUtils.h"

namespace {

using XMLWrite = XMLTest;

// The document element; a document read from written text also has the
// line end after the header as a text child.
std::string describeRoot(IDOMDocument* document) {
  CInterfacePtr<IDOMElement> root;
  // The null test comes first, so a failed parse gives the marker and is not searched for an
  // element.
  return document && xmlGetFirstElement(document, &root) ? describe(root) : "<no root>";
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string fileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

TEST_F(XMLWrite, ElementsAreNeverWrittenInTheEmptyElementForm) {
  CInterfacePtr<IDOMDocument> document = parsed("<r><e/><f a='1'></f></r>");
  EXPECT_EQ(kUTF8Header + "<r><e></e><f a=\"1\"></f></r>", written(document));
}

// Prefixes are made up in the order the namespaces are met: urn:a gets ns, urn:b gets ns1, and
// urn:c, found only on an attribute of a child, gets ns2. The names a, b and c of the source are
// gone by then. Further declarations follow on new lines, each after a CR.
TEST_F(XMLWrite, TheDocumentElementDeclaresEveryNamespaceOfTheDocument) {
  CInterfacePtr<IDOMDocument> document = parsed(
      "<a:root xmlns:a='urn:a' xmlns:b='urn:b' xmlns:c='urn:c'><b:child c:x='1'><a:leaf/></b:child>"
      "<b:child/></a:root>");
  EXPECT_EQ(
      "<ns:root xmlns:ns=\"urn:a\"\rxmlns:ns1=\"urn:b\"\rxmlns:ns2=\"urn:c\"><ns1:child ns2:x=\"1\"><ns:leaf></ns:leaf>"
      "</ns1:child><ns1:child></ns1:child></ns:root>",
      body(document));
}

TEST_F(XMLWrite, OtherElementsDeclareWhatIsNotInScopeYet) {
  CInterfacePtr<IDOMDocument> document =
      parsed("<r xmlns:a='urn:a' xmlns:b='urn:b'><a:e><a:same/><b:other/><b:other/></a:e><plain><b:x/></plain></r>");
  CInterfacePtr<IDOMElement> root, e, plain;
  // The cast is valid only because the source starts with its root element; white space or a
  // comment before it would be the first child instead.
  ASSERT_EQ(kcomSuccess, document->getFirstChild(reinterpret_cast<IDOMNode**>(&root)));
  // Written alone, each element starts from an empty scope.
  CInterfacePtr<IDOMNode> first, second;
  ASSERT_EQ(kcomSuccess, root->getFirstChild(&first));
  ASSERT_EQ(kcomSuccess, first->getNextSibling(&second));
  // The declaration of ns1 ends with the first b:other, so its sibling has to declare it again and
  // can reuse the same prefix.
  EXPECT_EQ(
      "<ns:e xmlns:ns=\"urn:a\"><ns:same></ns:same><ns1:other xmlns:ns1=\"urn:b\"></ns1:other>"
      "<ns1:other xmlns:ns1=\"urn:b\"></ns1:other></ns:e>",
      body(first));
  EXPECT_EQ("<plain><ns:x xmlns:ns=\"urn:b\"></ns:x></plain>", body(second));
}

// In names given to the DOM a hash separates prefix and local name. The prefix p already stands
// for urn:p when urn:other asks for it, so that one becomes p1, whereas q is free and is kept.
TEST_F(XMLWrite, NodesKeepTheirOwnPrefixesWhereTheyAreFree) {
  CInterfacePtr<IDOMDocument> document = newDocument();
  CInterfacePtr<IDOMElement> root = addElement(document, document, "p#root", "urn:p");
  addElement(document, root, "q#child", "urn:q");
  addElement(document, root, "p#child", "urn:other");
  ASSERT_EQ(kcomSuccess, root->setAttributeNS(CXString("urn:q"), CXString("q#a"), CXString("v")));
  EXPECT_EQ(
      "<p:root xmlns:p=\"urn:p\"\rxmlns:q=\"urn:q\"\rxmlns:p1=\"urn:other\" q:a=\"v\"><q:child></q:child>"
      "<p1:child></p1:child></p:root>",
      body(document));
}

TEST_F(XMLWrite, TheXMLNamespaceKeepsItsPrefixWithoutADeclaration) {
  CInterfacePtr<IDOMDocument> document = parsed("<r xml:lang='de' xmlns:x='urn:x'><x:t xml:space='preserve'/></r>");
  const std::string text = written(document);
  // The made-up declaration is written ahead of the attributes, although xml:lang came first in
  // the source.
  EXPECT_EQ(kUTF8Header + "<r xmlns:ns=\"urn:x\" xml:lang=\"de\"><ns:t xml:space=\"preserve\"></ns:t></r>", text);
  EXPECT_EQ(describeRoot(document), describeRoot(parsed(text)));
}

TEST_F(XMLWrite, AttributeValuesAndNamespaceURIsReadBackAsTheyWere) {
  CInterfacePtr<IDOMDocument> document = newDocument();
  CInterfacePtr<IDOMElement> root = addElement(document, document, "r");
  // Holds the characters that need care in an attribute. Literal tabs and line ends would be read
  // back as blanks, so they are written as references, CR as &#x0D; for instance. The apostrophe
  // can stay because the value is enclosed in double quotes.
  const CXString value = textOf(u"a\rb\tc \"q\" <&> 'x' \x00E9");
  ASSERT_EQ(kcomSuccess, root->setAttribute(CXString("v"), value));
  ASSERT_EQ(kcomSuccess, root->setAttribute(CXString("lf"), textOf(u"x\ny")));
  addElement(document, root, "n", "urn:a?b=1&c=\"2\"");
  const std::string text = body(document);
  EXPECT_EQ(
      "<r xmlns:ns=\"urn:a?b=1&#x26;c=&#x22;2&#x22;\" v=\"a&#x0D;b&#x09;c &#x22;q&#x22; &#x3C;&#x26;&#x3E; "
      "'x' \xC3\xA9\" lf=\"x&#x0A;y\"><ns:n></ns:n></r>",
      text);

  CInterfacePtr<IDOMDocument> reread = parsed(text);
  ASSERT_TRUE(reread);
  CInterfacePtr<IDOMElement> rereadRoot;
  ASSERT_EQ(kcomSuccess, reread->getFirstChild(reinterpret_cast<IDOMNode**>(&rereadRoot)));
  CXString readValue, readLineFeed;
  ASSERT_EQ(kcomSuccess, rereadRoot->getAttribute(CXString("v"), &readValue));
  EXPECT_EQ(unitsOf(value), unitsOf(readValue));
  // Text read from bytes keeps CR as its only line end: the line feed comes
  // back as a line end, not as the blank a literal one would become.
  ASSERT_EQ(kcomSuccess, rereadRoot->getAttribute(CXString("lf"), &readLineFeed));
  EXPECT_EQ(u"x\ry", unitsOf(readLineFeed));
  CInterfacePtr<IDOMElement> n, rereadN;
  ASSERT_EQ(1, xmlGetFirstElement(root, &n));
  ASSERT_EQ(1, xmlGetFirstElement(rereadRoot, &rereadN));
  // Comparing the child checks the namespace URI, whose ampersand and quotes went through the same
  // escapes.
  EXPECT_EQ(describe(n), describe(rereadN));
}

TEST_F(XMLWrite, EachKindOfNodeHasItsForm) {
  CInterfacePtr<IDOMDocument> document;
  ASSERT_EQ(1, xmlCreateNewDocumentOfType(CXString("r"), CXString("-//P"), CXString("s.dtd"), &document));
  CInterfacePtr<IDOMComment> comment;
  CInterfacePtr<IDOMProcessingInstruction> instruction;
  ASSERT_EQ(kcomSuccess, document->createComment(CXString("a<b"), &comment));
  ASSERT_EQ(kcomSuccess, document->appendChild(comment));
  ASSERT_EQ(kcomSuccess, document->createProcessingInstruction(CXString("pi"), CXString("x=\"1\""), &instruction));
  ASSERT_EQ(kcomSuccess, document->appendChild(instruction));
  CInterfacePtr<IDOMElement> root = addElement(document, document, "r");
  CInterfacePtr<IDOMCDATASection> cdata;
  ASSERT_EQ(kcomSuccess, document->createCDATASection(CXString("1<2&3"), &cdata));
  ASSERT_EQ(kcomSuccess, root->appendChild(cdata));
  // The two line characters differ in output: a line feed becomes the reference &#x0A;, while
  // U+001E is written as a bare CR. CDATA content goes out unescaped, unlike the text and the
  // comment.
  addText(document, root, textOf(u"t<\n\x1E"));
  EXPECT_EQ(
      "<!DOCTYPE r PUBLIC \"-//P\" \"s.dtd\"><!-- a&#x3C;b --><?pi x=\"1\"?><r><![CDATA[1<2&3]]>t&#x3C;&#x0A;\r</r>",
      body(document));

  // A system identifier that contains a double quote is enclosed in apostrophes. Without a public
  // identifier the keyword is SYSTEM, and with neither identifier just the name remains.
  const struct {
    const char* publicId;
    const char* systemId;
    const char* declaration;
  } types[] = {{"", "s.dtd", "<!DOCTYPE r SYSTEM \"s.dtd\">"},
               {"-//P", "a\"b.dtd", "<!DOCTYPE r PUBLIC \"-//P\" 'a\"b.dtd'>"},
               {"", "", "<!DOCTYPE r>"}};
  for (const auto& type : types) {
    CInterfacePtr<IDOMDocument> typed;
    ASSERT_EQ(1, xmlCreateNewDocumentOfType(CXString("r"), CXString(type.publicId), CXString(type.systemId), &typed));
    EXPECT_EQ(type.declaration, body(typed));
  }
}

TEST_F(XMLWrite, UTF16OutputWritesUnitsInHostOrderWithPlainLineFeeds) {
  CInterfacePtr<IDOMDocument> document = newDocument();
  CInterfacePtr<IDOMElement> root = addElement(document, document, "r");
  addText(document, root, textOf(u"a\nb<\x20AC"));
  // The line feed stays literal here, where UTF-8 output would hold &#x0A;. The less-than sign is
  // escaped in both encodings.
  const std::u16string expected = u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r<r>a\nb&#x3C;\x20AC</r>";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2),
            written(document, kxmlEncodingUTF16));
}

TEST_F(XMLWrite, DocumentsReadBackAsTheyWere) {
  CInterfacePtr<IDOMDocument> document = parsed(
      "<r xmlns='urn:d' xmlns:h='http://e.org/ns#h' h:a='&quot;1&quot;'><h:item>one &amp; two</h:item>"
      "<item><![CDATA[<raw>\n]]></item>text\n\tmore</r>");
  // Stops here on a failed parse, since two missing documents would both be described as having no
  // root and compare equal.
  ASSERT_TRUE(document);
  for (const u8 encoding : {kxmlEncodingUTF8, kxmlEncodingUTF16}) {
    const std::string text = written(document, encoding);
    EXPECT_EQ(describeRoot(document), describeRoot(parsed(text)));
  }
}

TEST_F(XMLWrite, CommentsAreWrittenWithABlankInsideEachEnd) {
  EXPECT_EQ(kUTF8Header + "<r><!-- note --></r>", written(parsed("<r><!--note--></r>")));
}

TEST_F(XMLWrite, WhiteSpaceAroundTheDocumentElementStaysWhiteSpace) {
  CInterfacePtr<IDOMDocument> document = parsed("<?xml version='1.0'?>\n<r>\n</r>\n");
  const std::string text = written(document);
  // Outside the root element a character reference is not well-formed XML, so the CR there must be
  // written bare; inside the root it becomes &#x0D;.
  EXPECT_EQ(kUTF8Header + "\r<r>&#x0D;</r>\r", text);
  EXPECT_TRUE(parsed(text));
}

TEST_F(XMLWrite, StreamsGetTheTextAtTheirPositionAndAFailedFlushFails) {
  CInterfacePtr<IDOMDocument> document = parsed("<r>x</r>");
  MemoryStream stream;
  stream.bytes = "KEEP";
  // Position 4 is the end of KEEP, so the document must be added behind it.
  stream.setPos(4);
  ASSERT_EQ(1, xmlNodeToStream(document, kxmlEncodingUTF8, &stream));
  EXPECT_EQ("KEEP" + kUTF8Header + "<r>x</r>", stream.bytes);

  MemoryStream failing;
  failing.failAt = 8;
  EXPECT_EQ(0, xmlNodeToStream(document, kxmlEncodingUTF8, &failing));
  EXPECT_EQ(0, xmlNodeToStream(document, 2, &stream));
  // A thread keeps only its first error until it is taken, so 505 is the first one recorded by the
  // two failing calls.
  EXPECT_EQ(505u, takeError());
}

TEST_F(XMLWrite, AFileGetsTheIndentedDocument) {
  CInterfacePtr<IDOMDocument> document = parsed("<r>\n  <a>t</a>\n  <b><c/> </b><!--n-->\n</r>");
  TestFolder folder;
  const std::string path = folder.path("out.xml");
  ASSERT_EQ(1, xmlWriteFile(document, path.c_str()));
  // The two-blank indentation of the source is replaced by one tab for each level: b gets one, c
  // inside it two. Element a holds text and stays on one line, and the comment gets no line of its
  // own.
  EXPECT_EQ(kUTF8Header + "\r<r>\r\t<a>t</a>\r\t<b>\r\t\t<c></c>\r\t</b><!-- n --></r>", fileContents(path));
  struct stat info;
  ASSERT_EQ(0, stat(path.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);
  // The document stays indented.
  EXPECT_EQ("'\x1E'<r>'\x1E\t'<a>'t'</a>'\x1E\t'<b>'\x1E\t\t'<c></c>'\x1E\t'</b><!--n--></r>''", describe(document));
}

TEST_F(XMLWrite, AFileIsReplacedThroughItsSymbolicLink) {
  TestFolder folder;
  const std::string target = folder.path("target.xml"), link = folder.path("link.xml");
  std::ofstream(target) << "old";
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
  CInterfacePtr<IDOMDocument> document = parsed("<r/>");
  ASSERT_EQ(1, xmlWriteFile(document, link.c_str()));
  struct stat info;
  // lstat looks at the link itself; stat would follow it and could not tell whether a plain file
  // had taken its place.
  ASSERT_EQ(0, lstat(link.c_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(kUTF8Header + "\r<r></r>", fileContents(target));
}

TEST_F(XMLWrite, AWriteThatFailsPartWayLeavesTheEarlierFileAsItWas) {
  TestFolder folder;
  const std::string path = folder.path("config.xml");
  const std::string earlier = kUTF8Header + "<earlier></earlier>";
  std::ofstream(path) << earlier;
  CInterfacePtr<IDOMDocument> document = newDocument();
  CInterfacePtr<IDOMElement> root = addElement(document, document, "r");
  // With 20000 characters the text is far beyond the limit of 4096 bytes, so writing breaks off
  // after it has begun.
  addText(document, root, CXString(std::string(20000, 'x').c_str()));
  {
    // The limit object lives only for the write, ahead of the checks that read the folder.
    const FileSizeLimit limit(4096);
    EXPECT_EQ(0, xmlWriteFile(document, path.c_str()));
  }
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(earlier, fileContents(path));
  // The earlier file must be the only entry: a temporary file left by the failed write would show
  // up here.
  EXPECT_EQ((std::vector<std::string>{"config.xml"}), folder.names());
}

// Indentation adds a tab for each level, so the white space grows with the square of the depth, on
// top of the nesting itself.
TEST_F(XMLWrite, TheDeepestDocumentThatReadsCanBeIndentedAndWritten) {
  std::string xml;
  for (u32 i = 0; i < kxmlMaxDepth; ++i) xml += "<e xmlns='urn:deep'>";
  for (u32 i = 0; i < kxmlMaxDepth; ++i) xml += "</e>";
  CInterfacePtr<IDOMDocument> document = parsed(xml);
  ASSERT_TRUE(document);
  TestFolder folder;
  EXPECT_EQ(1, xmlWriteFile(document, folder.path("deep.xml").c_str()));
}

}  // namespace

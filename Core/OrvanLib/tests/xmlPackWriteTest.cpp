/*
 * Checks the exact XML that packs are written as, by the streaming writer and as DOM nodes. Most
 * tests build a small record, write it and compare the whole document, so attribute order, white
 * space and number forms are all fixed by them. The others cover packs that must be refused, with
 * the error each writer leaves, and streams that fail midway. Tests that need a DOM document use
 * the XMLTest fixture, the rest need no set-up.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "FourCharCode.h"
#include "OrvanGUID.h"
#include "PackXMLTestSupport.h"
#include "TestErrors.h"

namespace {

constexpr u32 kItem = "Item"_4cc;
constexpr u32 kHeld = "Held"_4cc;

// The document of a record holding the one element, without indentation.
std::string recordDocument(const std::string& element) {
  return kUTF8Header + "<ns:record" + kNamespaceDeclaration + ">" + element + "</ns:record>";
}

// The bits of the double as a signed decimal integer, the form double_binary uses: 1.5 gives
// 4609434218613702656, and negative doubles give negative numbers.
std::string bitsOf(double value) { return std::to_string(std::bit_cast<int64_t>(value)); }

TEST(PackXMLWrite, IndentationPutsEveryStartTagAndContainerEndTagOnALineOfItsOwn) {
  // Even an empty record puts its end tag on a new line when indented. Without indentation no
  // white space is written at all.
  EXPECT_EQ(kUTF8Header + "\n<ns:record" + kNamespaceDeclaration + ">\n</ns:record>",
            packXML(Pack::record().get(), 0, 1));
  EXPECT_EQ(kUTF8Header + "<ns:record" + kNamespaceDeclaration + "></ns:record>", packXML(Pack::record().get()));

  // The list is one tab in and its member two. The end tag of int32 follows its value directly,
  // since a break there would become part of the item's text.
  const Pack pack = recordOf({nested("List"_4cc, listOf({{0, kLong, bytesOf<int32_t>({1})}}))});
  EXPECT_EQ(kUTF8Header + "\n<ns:record" + kNamespaceDeclaration +
                ">\n\t<ns:list ns:key=\"List\">\n\t\t<ns:int32>1</ns:int32>\n\t</ns:list>\n</ns:record>",
            packXML(pack.get(), 0, 1));
}

TEST(PackXMLWrite, OnlyTheTopElementDeclaresTheNamespace) {
  const Pack pack = listOf({nested(0, Pack::list()), nested(0, Pack::record())});
  EXPECT_EQ(kUTF8Header + "<ns:list" + kNamespaceDeclaration + "><ns:list></ns:list><ns:record></ns:record></ns:list>",
            packXML(pack.get()));
}

// Every byte of a key that is no ASCII letter or digit becomes % and two hexadecimal digits,
// highest byte first: 0x00010203 gives %00%01%02%03. The underscore and the blank are escaped too.
TEST(PackXMLWrite, KeysAreLettersAndDigitsOrPercentEscapes) {
  const Pack pack = recordOf({{"Fix "_4cc, kLong, ""}, {0x00010203, kLong, ""}, {"a9Z_"_4cc, kLong, ""}});
  EXPECT_EQ(recordDocument("<ns:int32 ns:key=\"Fix%20\"></ns:int32><ns:int32 ns:key=\"%00%01%02%03\"></ns:int32>"
                           "<ns:int32 ns:key=\"a9Z%5F\"></ns:int32>"),
            packXML(pack.get()));
}

struct ValueCase {
  const char* name;
  u32 type;
  std::string bytes;
  std::string element;
};

TEST(PackXMLWrite, ValuesAreWrittenInTheirTextForms) {
  const _GUID guid = {0x01234567, 0x89AB, 0xCDEF, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xa6, 0xb7}};
  const std::string guidBytes(reinterpret_cast<const char*>(&guid), sizeof guid);
  // Whole numbers within 32 bits are written plainly, others with an exponent: 2.0 gives 2, but
  // 3.0e10 does not fit and gives 3.0000000000000000e+10. Fixed values are divided by 65536 first,
  // so 98304 is 1.5. Any byte but 0 is a true boolean, as 7 shows. An empty float item has no
  // double_binary attribute.
  const ValueCase cases[] = {
      {"integers", "Shrt"_4cc, bytesOf<int16_t>({-2, 7}), "<ns:int16 ns:key=\"Item\">-2 7</ns:int16>"},
      {"int64", "Lo64"_4cc, bytesOf<int64_t>({std::numeric_limits<int64_t>::min(), 0}),
       "<ns:int64 ns:key=\"Item\">-9223372036854775808 0</ns:int64>"},
      {"empty", kLong, "", "<ns:int32 ns:key=\"Item\"></ns:int32>"},
      {"doubles", "Dble"_4cc, bytesOf<double>({1.5, 2.0}),
       "<ns:float ns:key=\"Item\" ns:double_binary=\"4609434218613702656 4611686018427387904\">"
       "1.5000000000000000e+00 2</ns:float>"},
      {"large doubles", "Dble"_4cc, bytesOf<double>({3.0e10, -2147483648.0, -0.5}),
       "<ns:float ns:key=\"Item\" ns:double_binary=\"" + bitsOf(3.0e10) + " " + bitsOf(-2147483648.0) +
           " -4620693217682128896\">3.0000000000000000e+10 -2147483648 -5.0000000000000000e-01</ns:float>"},
      {"no doubles", "Dble"_4cc, "", "<ns:float ns:key=\"Item\"></ns:float>"},
      {"fixed", "Fix "_4cc, bytesOf<int32_t>({98304, 131072, -65536, -98304}),
       "<ns:fixed ns:key=\"Item\">1.500000000000e+00 2 -1 -1.500000000000e+00</ns:fixed>"},
      {"booleans", "Bool"_4cc, std::string("\1\0\7", 3), "<ns:bool ns:key=\"Item\">true false true</ns:bool>"},
      {"guid", "gUid"_4cc, guidBytes, "<ns:guid ns:key=\"Item\">{01234567-89AB-CDEF-0001-02030405A6B7}</ns:guid>"},
      {"string", "UChr"_4cc, bytesOf<char16_t>({u'a', u'<', u'b'}), "<ns:string ns:key=\"Item\">a&#x3C;b</ns:string>"},
      {"chars", "text"_4cc, "\xAB\x01", "<ns:chars ns:key=\"Item\">AB01</ns:chars>"},
      {"bytes", "Byte"_4cc, std::string("\0\xFF", 2), "<ns:binary ns:key=\"Item\">00FF</ns:binary>"},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(recordDocument(c.element), packXML(recordOf({{kItem, c.type, c.bytes}}).get())) << c.name;
  }
}

TEST(PackXMLWrite, LongBinaryItemsAreWrittenInLinesOf128Bytes) {
  // Two hexadecimal digits for each byte, so 128 bytes make 256 characters. Exactly 128 bytes stay
  // on the line of the tags; from 129 on every line, the first included, begins with a break.
  const std::string line(256, 'A');  // 128 bytes of 0xAA
  EXPECT_EQ(recordDocument("<ns:binary ns:key=\"Item\">" + line + "</ns:binary>"),
            packXML(recordOf({{kItem, "Byte"_4cc, std::string(128, '\xAA')}}).get()));
  EXPECT_EQ(recordDocument("<ns:binary ns:key=\"Item\">&#x0A;" + line + "&#x0A;AA</ns:binary>"),
            packXML(recordOf({{kItem, "Byte"_4cc, std::string(129, '\xAA')}}).get()));
}

TEST(PackXMLWrite, HeldPacksAreWrittenAsElementsWithTheirStoredTypeAndByteOrder) {
  // The value 7 must appear as 7 whichever byte order the held bytes have; only the byte_order
  // attribute tells the two apart. The item's type, 'Byte' or 'Hndl', gives stored_as.
  const Pack inner = recordOf({{"Name"_4cc, kLong, bytesOf<int32_t>({7})}});
  const std::string members = "<ns:int32 ns:key=\"Name\">7</ns:int32>";
  EXPECT_EQ(recordDocument("<ns:record ns:stored_as=\"binary\" ns:byte_order=\"intel\" ns:key=\"Held\">" + members +
                           "</ns:record>"),
            packXML(recordOf({{kHeld, "Byte"_4cc, inner.bytes()}}).get()));
  EXPECT_EQ(recordDocument("<ns:record ns:stored_as=\"binary\" ns:byte_order=\"motorola\" ns:key=\"Held\">" + members +
                           "</ns:record>"),
            packXML(recordOf({{kHeld, "Byte"_4cc, bigEndianBytes(inner)}}).get()));
  EXPECT_EQ(recordDocument("<ns:record ns:stored_as=\"handle\" ns:byte_order=\"motorola\" ns:key=\"Held\">" + members +
                           "</ns:record>"),
            packXML(recordOf({{kHeld, "Hndl"_4cc, bigEndianBytes(inner)}}).get()));
  // A held typed block of a single item.
  EXPECT_EQ(recordDocument("<ns:int32 ns:stored_as=\"binary\" ns:byte_order=\"intel\" ns:key=\"Held\">7 8</ns:int32>"),
            packXML(recordOf({{kHeld, "Byte"_4cc, wordBytes({kLong, 7, 8})}}).get()));
}

TEST(PackXMLWrite, BytesThatLookLikeAPackWithoutXMLFormAreWrittenAsBytes) {
  // A held 'PACK' block, a held record with a 'PACK' member, and a held
  // 'Byte' block (whose own held pack one element could not describe).
  const Pack withPACK = recordOf({{"Bad "_4cc, "PACK"_4cc, "x"}});
  for (const std::string& bytes :
       {wordBytes({"PACK"_4cc, 1}), withPACK.bytes(), wordBytes({"Byte"_4cc}) + Pack::record().bytes()}) {
    const std::string xml = packXML(recordOf({{kHeld, "Byte"_4cc, bytes}}).get());
    // A 'PACK' inside held bytes therefore does not fail the writer as it does directly in a
    // record: the bytes are written as hexadecimal digits.
    EXPECT_NE(std::string::npos, xml.find("<ns:binary ns:key=\"Held\">")) << xml;
  }
}

using PackXMLToNode = XMLTest;

TEST_F(PackXMLToNode, APACKItemFailsTheStreamingWriterWithError505AndTheDOMWriterWithoutError) {
  CInterfacePtr<IDOMDocument> document = newDocument();
  uerResetError();
  // The content of the 'PACK' item makes no difference: three loose bytes and a well-formed record
  // fail alike.
  for (const std::string& bytes : {std::string("abc"), Pack::record().bytes()}) {
    // A good member comes first, so the failure happens when part of the output has already been
    // produced, and still no document may come back.
    const Pack pack = recordOf({{kLong, kLong, bytesOf<int32_t>({1})}, {kItem, "PACK"_4cc, bytes}});
    EXPECT_EQ("<failed>", packXML(pack.get()));
    EXPECT_EQ(505u, takeError());
    CInterfacePtr<IDOMNode> node;
    EXPECT_EQ(0, xmlPackToNode(pack.get(), document, &node));
    // The DOM writer reports this failure by its return value alone, so a caller that looks only
    // at the error would miss it.
    EXPECT_EQ(0u, takeError());
  }
}

TEST_F(PackXMLToNode, TextsWithCharactersNoDocumentMayHoldAreNotWritten) {
  // Found by fuzzing: an option set's name holding U+0014 was written into
  // an options file that could not be read again.
  const struct {
    const char* what;
    std::u16string text;
    bool written;
  } cases[] = {
      {"tab, line feed and carriage return", u"a\tb\nc\rd", true},
      {"a surrogate pair", u"\U0001F600", true},
      {"U+FFFD", u"\uFFFD", true},
      {"a control character", u"\u0014rip", false},
      {"NUL", std::u16string(u"ab") + u'\0', false},
      {"a lone high surrogate", std::u16string(1, char16_t(0xD83D)) + u"x", false},
      {"a lone low surrogate", std::u16string(1, char16_t(0xDE00)), false},
      {"U+FFFE", u"\uFFFE", false},
  };
  CInterfacePtr<IDOMDocument> document = newDocument();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Two bytes for each UTF-16 unit, with no terminator, so the NUL case hands over exactly three
    // units.
    const std::string bytes(reinterpret_cast<const char*>(c.text.data()), c.text.size() * 2);
    const Pack pack = recordOf({{kItem, "UChr"_4cc, bytes}});
    uerResetError();
    EXPECT_EQ(c.written, packXML(pack.get()) != "<failed>");
    EXPECT_EQ(c.written ? 0u : 505u, takeError());
    CInterfacePtr<IDOMNode> node;
    EXPECT_EQ(c.written ? 1 : 0, xmlPackToNode(pack.get(), document, &node));
    // Drops whatever the DOM writer left; only its return value is checked here.
    takeError();
  }
}

TEST_F(PackXMLToNode, ARecordThatRepeatsAKeyIsNotWritten) {
  // Found by fuzzing: an options cache whose set held one key twice was
  // written to an XML file that read back without the second.
  // The record's type and count, then per member its size, key, type and
  // value, in host order: the writers take no pack that a put would make.
  const Pack repeated(bytesOf<u32>({"reco"_4cc, 3, 4, kItem, kLong, 1, 4, kLong, kLong, 2, 4, kItem, kLong, 3}));
  // The same record one level down: the check has to reach nested records, not just the top one.
  const Pack holding = recordOf({nested(kHeld, repeated)});
  CInterfacePtr<IDOMDocument> document = newDocument();
  for (const Pack* pack : {&repeated, &holding}) {
    uerResetError();
    EXPECT_EQ("<failed>", packXML(pack->get()));
    EXPECT_EQ(1003u, takeError());
    CInterfacePtr<IDOMNode> node;
    EXPECT_EQ(0, xmlPackToNode(pack->get(), document, &node));
    EXPECT_EQ(1003u, takeError());
  }
}

TEST(PackXMLWrite, TheStreamIsEmptiedAndItsFailuresFailTheCall) {
  MemoryStream stream;
  // Far longer than the document written next, so any bytes left from before would show up behind
  // it.
  stream.bytes = std::string(5000, 'x');
  ASSERT_EQ(1, xmlPackToXMLDataStream(Pack::record().get(), 0, 0, &stream));
  EXPECT_EQ(packXML(Pack::record().get()), stream.bytes);

  for (const int failAt : {2, 4, 7, 8}) {  // setSize, setPos, write, flush
    // A new stream for each case, since failAt picks the single operation that fails and the
    // earlier ones have to succeed.
    MemoryStream failing;
    failing.failAt = failAt;
    EXPECT_EQ(0, xmlPackToXMLDataStream(Pack::record().get(), 0, 0, &failing)) << failAt;
  }
}

TEST(PackXMLWrite, BadEncodingsAndShortHandlesFail) {
  uerResetError();
  // An encoding that is neither UTF-8 nor UTF-16 gives 505, while a handle too short for even its
  // type word gives 1003.
  EXPECT_EQ("<failed>", packXML(Pack::record().get(), 2));
  EXPECT_EQ(505u, takeError());
  const Pack tooShort(std::string("abc"));
  EXPECT_EQ("<failed>", packXML(tooShort.get()));
  EXPECT_EQ(1003u, takeError());
}

TEST(PackXMLWrite, UTF16OutputWritesTheSameDocumentInUnits) {
  const Pack pack = recordOf({{kItem, "Byte"_4cc, std::string(129, '\xAA')}});
  // The expected UTF-16 text is derived from the UTF-8 document: the header is cut off and
  // replaced, the references become line feeds, and the units are then widened.
  const std::string utf8 = packXML(pack.get(), 0, 1);
  std::string expected = "\xFF\xFE";  // the byte-order mark, little-endian
  // Line feeds in text stay line feeds in UTF-16 output.
  std::string body = utf8.substr(kUTF8Header.size());
  // Replaces the six characters of each reference by one; the loop ends because no replacement
  // brings in a new one.
  for (size_t at; (at = body.find("&#x0A;")) != std::string::npos;) body.replace(at, 6, "\n");
  // Each character becomes one little-endian unit by adding a zero byte. This holds only because
  // the document is pure ASCII.
  for (const char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r" + body) expected += std::string{c, '\0'};
  EXPECT_EQ(expected, packXML(pack.get(), 1, 1));
}

TEST_F(PackXMLToNode, ElementsHaveThePackageNamespaceAndNoPrefix) {
  const Pack inner = recordOf({{"Name"_4cc, kLong, bytesOf<int32_t>({7})}});
  const Pack pack =
      recordOf({{kItem, "Dble"_4cc, bytesOf<double>({-0.5})}, {kHeld, "Byte"_4cc, bigEndianBytes(inner)}});
  CInterfacePtr<IDOMDocument> document = newDocument();
  CInterfacePtr<IDOMNode> node;
  ASSERT_EQ(1, xmlPackToNode(pack.get(), document, &node));
  const std::string ns = "{" + kPackageNamespace + "}";
  // Attribute order is part of the comparison. double_binary comes before the key here and after
  // it in the streaming writer, so a reader has to accept both orders.
  EXPECT_EQ("<record" + ns + "><float" + ns + " double_binary" + ns + "=\"-4620693217682128896\" key" + ns +
                "=\"Item\">'-5.0000000000000000e-01'</float><record" + ns + " stored_as" + ns +
                "=\"binary\" byte_order" + ns + "=\"motorola\" key" + ns + "=\"Held\"><int32" + ns + " key" + ns +
                "=\"Name\">'7'</int32></record></record>",
            describe(node));
}

TEST_F(PackXMLToNode, BinaryLinesAreMarkedForTheSerialiser) {
  const Pack pack = recordOf({{kItem, "Byte"_4cc, std::string(129, '\xAA')}});
  CInterfacePtr<IDOMDocument> document = newDocument();
  CInterfacePtr<IDOMNode> node;
  ASSERT_EQ(1, xmlPackToNode(pack.get(), document, &node));
  // The writer returns a node that is not yet in the tree; it must be appended before the document
  // can be serialised.
  ASSERT_EQ(kcomSuccess, document->appendChild(node));
  // The breaks are carriage returns in front of both lines, where the streaming writer puts
  // character references for line feeds.
  EXPECT_EQ("<ns:record" + kNamespaceDeclaration + "><ns:binary ns:key=\"Item\">\r" + std::string(256, 'A') +
                "\rAA</ns:binary></ns:record>",
            body(document));
}

}  // namespace

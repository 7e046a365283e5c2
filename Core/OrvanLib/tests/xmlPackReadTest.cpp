/*
 * Checks that packs written as XML read back to the same bytes, and what the readers make of
 * documents written by hand. Packs are built in memory, passed through the writers, and read both
 * by the streaming reader and from a DOM tree. The read helpers give the pack's bytes or
 * "<failed>", so results compare as plain strings. The later tests cover where the two readers
 * differ and how deep documents and packs may nest.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "CXMLReader.h"
#include "FourCharCode.h"
#include "OrvanGUID.h"
#include "PackXMLTestSupport.h"
#include "TestErrors.h"
#include "xmlWrite.h"

namespace {

using namespace std::string_literals;

constexpr u32 kItem = "Item"_4cc;
constexpr u32 kHeld = "Held"_4cc;

// A pack with an item of every type of the form, nested records and lists,
// and held packs of both kinds in both byte orders.
Pack everyItemType() {
  using limits32 = std::numeric_limits<int32_t>;
  using limitsDouble = std::numeric_limits<double>;
  const _GUID guid = {0x01234567, 0x89AB, 0xCDEF, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xa6, 0xb7}};
  std::string allBytes;
  // Every byte value once, with NUL, line ends and markup characters among them, for the items
  // whose content is raw bytes.
  for (int byte = 0; byte < 256; ++byte) allBytes += char(byte);
  const Pack inner = recordOf({{"Name"_4cc, kLong, bytesOf<int32_t>({7, -8})},
                               {"Text"_4cc, "UChr"_4cc, bytesOf<char16_t>({u'\u00E9', u'\n'})}});
  // Members of a list carry the key 0.
  const Pack innerList = listOf({{0, "Bool"_4cc, "\1"}, nested(0, inner), nested(0, Pack::list())});
  // A typed block is just a type word followed by values, with no record around it.
  const Pack heldDouble(wordBytes({"Dble"_4cc}) + bytesOf<double>({0.1}));
  // The values are picked for what text could lose. The string holds line ends that a parser would
  // normalise if they stood bare, and a surrogate pair; 'Mark' begins with U+FEFF, which must not
  // be taken for a byte-order mark. NaN, -0.0 and the smallest double depend on their bit
  // patterns. The 5000 bytes fill 39 lines of 128 and leave 8 over. 'NotP' begins with a 'Byte'
  // type word and so only resembles a held block. The items with empty content must come back as
  // empty items of the same type.
  return recordOf({
      {"Shrt"_4cc, "Shrt"_4cc, bytesOf<int16_t>({-32768, 0, 32767})},
      {"UChr"_4cc, "UChr"_4cc,
       bytesOf<char16_t>({u'a', u'\n', u'\r', u'\n', u'\t', u'<', u'&', u'"', u'>', 0xD83D, 0xDE00, u'\u00E9'})},
      {"Mark"_4cc, "UChr"_4cc, bytesOf<char16_t>({0xFEFF, 0xFEFF, u'x'})},
      {"Fix "_4cc, "Fix "_4cc, bytesOf<int32_t>({98304, -98304, 1, -1, limits32::min(), limits32::max()})},
      {"Long"_4cc, kLong, bytesOf<int32_t>({limits32::min(), 0, limits32::max()})},
      {"Lo64"_4cc, "Lo64"_4cc, bytesOf<int64_t>({std::numeric_limits<int64_t>::min(), -1, 1LL << 62})},
      {"Dble"_4cc, "Dble"_4cc,
       bytesOf<double>({1.5, -0.0, limitsDouble::quiet_NaN(), -limitsDouble::infinity(), 0.1, limitsDouble::max(),
                        limitsDouble::denorm_min(), -2147483648.0, 3e10})},
      {"text"_4cc, "text"_4cc, allBytes},
      {"Byte"_4cc, "Byte"_4cc, std::string(5000, '\xA5')},
      {"Hndl"_4cc, "Hndl"_4cc, allBytes},
      {"Bool"_4cc, "Bool"_4cc, std::string("\1\0\1", 3)},
      {"fs  "_4cc, "fs  "_4cc, "\x01\x02"},
      {"alis"_4cc, "alis"_4cc, ""},
      {"gUid"_4cc, "gUid"_4cc, bytesOf<_GUID>({guid, _GUID{}})},
      {"Empt"_4cc, kLong, ""},
      {"EStr"_4cc, "UChr"_4cc, ""},
      nested("Reco"_4cc, inner),
      nested("List"_4cc, innerList),
      {"HRec"_4cc, "Byte"_4cc, inner.bytes()},
      {"HRBE"_4cc, "Byte"_4cc, bigEndianBytes(inner)},
      {"HLst"_4cc, "Hndl"_4cc, innerList.bytes()},
      {"HLBE"_4cc, "Hndl"_4cc, bigEndianBytes(innerList)},
      {"HLng"_4cc, "Byte"_4cc, wordBytes({kLong, 7})},
      {"HDBE"_4cc, "Hndl"_4cc, bigEndianBytes(heldDouble)},
      {"NotP"_4cc, "Byte"_4cc, wordBytes({"Byte"_4cc}) + inner.bytes()},
  });
}

// `depth` records, each held in a 'Byte' item of the one around it.
Pack heldChain(int depth) {
  // The innermost record is level 1, so the loop wraps it depth - 1 times: a depth of 3 gives Held
  // in Held around Item.
  std::string bytes = recordOf({{kItem, kLong, bytesOf<int32_t>({1})}}).bytes();
  for (int level = 1; level < depth; ++level) bytes = recordOf({{kHeld, "Byte"_4cc, bytes}}).bytes();
  return Pack(bytes);
}

using PackXMLRoundTrip = XMLTest;

// Every way from a pack to the form and back.
void expectEveryRoundTrip(IDOMDocument* document, const Pack& pack) {
  // Every path is compared with these bytes, so a changed order, padding or type shows up as well
  // as a changed value.
  const std::string bytes = pack.bytes();
  // The indented and the plain form must give the same pack, which means the white space between
  // elements never reaches an item.
  EXPECT_EQ(bytes, streamingRead(packXML(pack.get(), kxmlEncodingUTF8, 1)));
  EXPECT_EQ(bytes, streamingRead(packXML(pack.get(), kxmlEncodingUTF8, 0)));
  EXPECT_EQ(bytes, streamingRead(packXML(pack.get(), kxmlEncodingUTF16, 1)));

  MemoryStream stream;
  ASSERT_EQ(1, xmlPackToXMLDataStream(pack.get(), kxmlEncodingUTF8, 1, &stream));
  unsigned char** read = nullptr;
  // The stream is not rewound here between writing and reading.
  ASSERT_EQ(1, xmlDataStreamToPack(&stream, &read));
  // Pack::adopt is given the handle, which is not disposed of here, unlike the text handle below.
  EXPECT_EQ(bytes, Pack::adopt(read).bytes());

  CInterfacePtr<IDOMNode> node;
  ASSERT_EQ(1, xmlPackToNode(pack.get(), document, &node));
  EXPECT_EQ(bytes, domRead(node));
  // The element as the node serialiser writes it, with prefixes of its
  // own choosing.
  unsigned char** text = nullptr;
  ASSERT_EQ(1, xmlNodeToNewHdl(node, kxmlEncodingUTF8, &text));
  EXPECT_EQ(bytes, streamingRead(std::string(reinterpret_cast<char*>(*text), ommGetHdlSize(text))));
  ommDisposeHdl(text);
}

TEST_F(PackXMLRoundTrip, EveryItemTypeComesBackByteForByte) {
  CInterfacePtr<IDOMDocument> document = newDocument();
  expectEveryRoundTrip(document, everyItemType());
  // The second pack holds the first both as a nested record and as bytes, so held packs occur
  // inside a held pack too.
  expectEveryRoundTrip(document, listOf({nested(0, everyItemType()), {0, "Byte"_4cc, everyItemType().bytes()}}));
}

TEST_F(PackXMLRoundTrip, HeldPacksNestDeeperThanPacksDoUpToTheDepthBound) {
  CInterfacePtr<IDOMDocument> document = newDocument();
  // To the pack around it a held pack is a plain 'Byte' item, so this chain is limited by the
  // depth of the XML and not by the nesting of packs.
  expectEveryRoundTrip(document, heldChain(300));

  // One level beyond the bound must fail in both writers, with the same error, before any document
  // comes out.
  const Pack tooDeep = heldChain(int(kxmlMaxDepth) + 1);
  uerResetError();
  EXPECT_EQ("<failed>", packXML(tooDeep.get()));
  EXPECT_EQ(1003u, takeError());
  CInterfacePtr<IDOMNode> node;
  EXPECT_EQ(0, xmlPackToNode(tooDeep.get(), document, &node));
  EXPECT_EQ(1003u, takeError());
}

// A document of a record holding `members`.
std::string recordXML(const std::string& members) {
  // The members are inserted as they are, so a case can hold broken markup. The prefix o is
  // declared for the cases that use an element of another namespace.
  return "<?xml version='1.0'?><ns:record xmlns:ns='" + kPackageNamespace + "' xmlns:o='urn:other'>" + members +
         "</ns:record>";
}

struct ReadCase {
  const char* name;
  std::string xml;
  std::string streaming;  // the pack's bytes, or "<failed>"
  // Left empty where the DOM reader gives the same result as the streaming reader.
  std::string dom;
};

using PackXMLRead = XMLTest;

// The streaming reader is the more lenient one. It drops an item with a bad key, reads the
// children of a foreign element as if they stood outside it, ignores an unknown stored_as, takes
// an unknown byte_order as big-endian and joins CDATA to the text. The DOM reader fails on the bad
// keys and unknown attribute values, and leaves out foreign elements and CDATA. Only for a simple
// top element is it the other way round: the DOM reader gives a typed block and the streaming
// reader fails.
TEST_F(PackXMLRead, BothReadersReadTheFormAndDifferOnlyWhereTheyShould) {
  const std::string failed = "<failed>";
  const std::string emptyRecord = Pack::record().bytes();
  const auto one = [](u32 type, const std::string& bytes) { return recordOf({{kItem, type, bytes}}).bytes(); };
  const Pack name7 = recordOf({{"Name"_4cc, kLong, bytesOf<int32_t>({7})}});
  // Ends with the record's end tag, so a case adds only the start tag with the attributes it
  // tries.
  const std::string heldName7 = "<ns:int32 ns:key='Name'>7</ns:int32></ns:record>";
  const _GUID guid = {0x01234567, 0x89AB, 0xCDEF, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xa6, 0xb7}};
  const std::string pair = "-9223372036854775808 9221120237041090560";  // -0.0 and a NaN
  const std::string pairBytes = bytesOf<int64_t>({std::numeric_limits<int64_t>::min(), 9221120237041090560});
  // Words that are no number become 0 and keep their place: "-2 1,5 1.5 x" as fixed gives -131072,
  // 98304, 98304 and 0, each value times 65536. Numbers end at the first character that does not
  // fit, so 2.5.1 is 2.5 and 0x1A is 0. Only the lower-case word "true" is true. Bit patterns win
  // over the text "0 0", whether their attribute comes before or after the key. A malformed GUID
  // becomes one of zeros.
  const ReadCase cases[] = {
      {"fixed words, both decimal separators", recordXML("<ns:fixed ns:key='Item'>-2 1,5 1.5 x</ns:fixed>"),
       one("Fix "_4cc, bytesOf<int32_t>({-131072, 98304, 98304, 0})), ""},
      {"bit patterns after the key",
       recordXML("<ns:float ns:key='Item' ns:double_binary='" + pair + "'>0 0</ns:float>"), one("Dble"_4cc, pairBytes),
       ""},
      {"bit patterns before the key",
       recordXML("<ns:float ns:double_binary='" + pair + "' ns:key='Item'>0 0</ns:float>"), one("Dble"_4cc, pairBytes),
       ""},
      {"floats without bit patterns", recordXML("<ns:float ns:key='Item'>1,25 -3e2 x 0x1A 2.5.1</ns:float>"),
       one("Dble"_4cc, bytesOf<double>({1.25, -300, 0, 0, 2.5})), ""},
      {"booleans", recordXML("<ns:bool ns:key='Item'>true TRUE false</ns:bool>"), one("Bool"_4cc, "\1\0\0"s), ""},
      {"hexadecimal text", recordXML("<ns:binary ns:key='Item'>0a 1B&#x0A;2</ns:binary>"), one("Byte"_4cc, "\x0A\x1B"),
       ""},
      {"odd digit", recordXML("<ns:chars ns:key='Item'>ABC</ns:chars>"), one("text"_4cc, "\xAB"), ""},
      {"guids", recordXML("<ns:guid ns:key='Item'>{bad} {01234567-89ab-CDEF-0001-02030405A6B7}</ns:guid>"),
       one("gUid"_4cc, bytesOf<_GUID>({_GUID{}, guid})), ""},
      {"escaped key", recordXML("<ns:int32 ns:key='%41bcd'>1</ns:int32>"),
       recordOf({{"Abcd"_4cc, kLong, bytesOf<int32_t>({1})}}).bytes(), ""},
      {"empty items", recordXML("<ns:int32 ns:key='Item'></ns:int32><ns:string ns:key='Text'></ns:string>"),
       recordOf({{kItem, kLong, ""}, {"Text"_4cc, "UChr"_4cc, ""}}).bytes(), ""},
      {"list members need no key",
       recordXML("<ns:list ns:key='List'><ns:int32 ns:key='zz'>1</ns:int32>"
                 "<ns:int32>2</ns:int32></ns:list>"),
       recordOf({nested("List"_4cc, listOf({{0, kLong, bytesOf<int32_t>({1})}, {0, kLong, bytesOf<int32_t>({2})}}))})
           .bytes(),
       ""},
      {"held typed block",
       recordXML("<ns:int32 ns:key='Item' ns:stored_as='binary' ns:byte_order='motorola'>7"
                 "</ns:int32>"),
       one("Byte"_4cc, reversedWords(wordBytes({kLong, 7}))), ""},
      {"unknown element name", recordXML("<ns:int33 ns:key='Item'>1</ns:int33>"), failed, failed},
      {"malformed", recordXML("<ns:int32 ns:key='Item'>1</ns:int3>"), failed, failed},
      {"top element outside the namespace", "<o:record xmlns:o='urn:other'></o:record>", failed, failed},
      {"short key", recordXML("<ns:int32 ns:key='ab'>1</ns:int32>"), emptyRecord, failed},
      {"bad key", recordXML("<ns:int32 ns:key='a-cd'>1</ns:int32>"), emptyRecord, failed},
      {"element of another namespace", recordXML("<o:x><ns:int32 ns:key='Item'>1</ns:int32></o:x>"),
       one(kLong, bytesOf<int32_t>({1})), emptyRecord},
      {"unknown stored_as", recordXML("<ns:record ns:key='Item' ns:stored_as='record'>" + heldName7),
       recordOf({nested(kItem, name7)}).bytes(), failed},
      {"unknown byte_order",
       recordXML("<ns:record ns:key='Item' ns:stored_as='binary' ns:byte_order='pdp'>" + heldName7),
       one("Byte"_4cc, bigEndianBytes(name7)), failed},
      {"CDATA", recordXML("<ns:string ns:key='Item'>a<![CDATA[b]]>c</ns:string>"),
       one("UChr"_4cc, bytesOf<char16_t>({u'a', u'b', u'c'})), one("UChr"_4cc, bytesOf<char16_t>({u'a', u'c'}))},
      {"simple top element", "<ns:int32 xmlns:ns='" + kPackageNamespace + "'>1 2</ns:int32>", failed,
       wordBytes({kLong, 1, 2})},
  };
  for (const ReadCase& c : cases) {
    const std::string dom = c.dom.empty() ? c.streaming : c.dom;
    EXPECT_EQ(c.streaming, streamingRead(c.xml)) << c.name;
    CInterfacePtr<IDOMDocument> document = parsed(c.xml);
    if (!document) {
      // A document the parser refuses never gets to the DOM reader, so such a row must expect a
      // failure there.
      EXPECT_EQ(failed, dom) << c.name << ": does not parse";
      continue;
    }
    EXPECT_EQ(dom, domRead(document)) << c.name;
  }
}

TEST_F(PackXMLRead, DocumentsDeeperThanTheBoundFailCleanly) {
  const std::string open = "<ns:list xmlns:ns='" + kPackageNamespace + "'>";
  std::string deep;
  // The loop adds kxmlMaxDepth + 1 lists inside the one already open.
  for (u32 i = 0; i <= kxmlMaxDepth; ++i) deep += "<ns:list>";
  for (u32 i = 0; i <= kxmlMaxDepth; ++i) deep += "</ns:list>";
  EXPECT_EQ("<failed>", streamingRead(open + deep + "</ns:list>"));
  takeError();
  std::string foreign;
  // Built from the inside out, each element declaring its own prefix. Elements that put nothing
  // into the pack still count towards the depth.
  for (u32 i = 0; i <= kxmlMaxDepth; ++i) foreign = "<o:x xmlns:o='urn:o'>" + foreign + "</o:x>";
  EXPECT_EQ("<failed>", streamingRead(open + foreign + "</ns:list>"));

  // A tree built in memory is not bounded by the parser.
  CInterfacePtr<IDOMDocument> document = newDocument();
  CInterfacePtr<IDOMNode> parent(static_cast<IDOMDocument*>(document));
  for (u32 i = 0; i < 3 * kxmlMaxDepth; ++i) {
    // Each new element becomes the parent of the next, giving one chain three times as deep as the
    // bound.
    parent = static_cast<IDOMElement*>(addElement(document, parent, "list", kVelmoraPackageNamespace));
  }
  EXPECT_EQ("<failed>", domRead(document));
}

TEST_F(PackXMLRead, PacksNestNoDeeperThanBinaryPacksMay) {
  // `levels` lists, each in the one around it, the innermost holding
  // `inner`; the outermost is the document element.
  const auto nestedLists = [](u32 levels, const std::string& inner) {
    std::string xml = "<ns:list xmlns:ns='" + kPackageNamespace + "'>";
    // Starts at 1 because the outermost list is already open; the closing loop starts at 0 and
    // closes that one as well.
    for (u32 i = 1; i < levels; ++i) xml += "<ns:list>";
    xml += inner;
    for (u32 i = 0; i < levels; ++i) xml += "</ns:list>";
    return xml;
  };
  // This start tag is a level of the held pack itself. With kupkMaxNesting + 1 lists inside it the
  // held pack has kupkMaxNesting + 2 levels, the same number that fails as "one level deeper".
  const std::string heldTop = "<ns:list ns:stored_as='binary'>";
  const struct {
    const char* name;
    std::string xml;
    bool reads;
  } cases[] = {
      {"at the bound", nestedLists(kupkMaxNesting + 1, ""), true},
      {"one level deeper", nestedLists(kupkMaxNesting + 2, ""), false},
      {"900 levels", nestedLists(900, ""), false},
      // A held pack counts its own levels.
      {"held inside", nestedLists(100, heldTop + nestedLists(100, "") + "</ns:list>"), true},
      {"too deep inside the held pack",
       nestedLists(2, heldTop + nestedLists(kupkMaxNesting + 1, "") + "</ns:list>"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uerResetError();
    const std::string streamed = streamingRead(c.xml);
    // Taking the error here keeps the streaming reader's result apart from the DOM reader's, which
    // is checked on its own below.
    EXPECT_EQ(c.reads ? 0u : 1003u, takeError());
    CInterfacePtr<IDOMDocument> document = parsed(c.xml);
    // The parser must accept even the 900 levels, so that the failure that follows is the DOM
    // reader's own.
    ASSERT_TRUE(document);
    const std::string read = domRead(document);
    EXPECT_EQ(c.reads ? 0u : 1003u, takeError());
    if (!c.reads) {
      EXPECT_EQ("<failed>", streamed);
      EXPECT_EQ("<failed>", read);
      continue;
    }
    EXPECT_EQ(streamed, read);
    // What reads is a pack the binary layer takes.
    ASSERT_NE("<failed>", streamed);
    // Starts at 1, so the 0 expected below shows that upkDetect set it.
    unsigned char otherOrder = 1;
    EXPECT_EQ(1, upkDetect(streamed.data(), u32(streamed.size()), &otherOrder));
    EXPECT_EQ(0, otherOrder);
  }
}

TEST_F(PackXMLRead, NodesThatAreNoElementsAndEmptyInputFail) {
  CInterfacePtr<IDOMDocument> document = newDocument();
  // The document is still without an element, so there is nothing to read a pack from.
  EXPECT_EQ("<failed>", domRead(document));
  EXPECT_EQ("<failed>", streamingRead(""));
  unsigned char** pack = nullptr;
  // A negative length fails, and the output handle stays null, so there is nothing to dispose of.
  EXPECT_EQ(0, xmlBufferToPack("<x/>", -1, &pack));
  EXPECT_EQ(nullptr, pack);
}

}  // namespace

// The pack object's hexadecimal and XML forms and its reduced interface
// IPackSDK, made through the registry.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CPack.h"
#include "CXString.h"
#include "DOMTestSupport.h"
#include "FourCharCode.h"
#include "OrvanComponentsTestSupport.h"
#include "TestStrings.h"
#include "uStringUtils.h"

namespace {

// Turns packs into hexadecimal text, XML strings and DOM nodes and back again, and compares the
// raw bytes with those of the original. The later tests fetch IPackSDK from a pack object with
// sdkOf and work on the same object through both interfaces, so what one stores the other can
// check. Failing calls are followed by takeErrorDetails, where the number matters, and by a look
// at the contents, which must be unchanged.
constexpr u32 kUChr = "UChr"_4cc;
constexpr u32 kText = "text"_4cc;
constexpr u32 kReco = "reco"_4cc;

typedef CInterfacePtr<IPackSDK> tSDKRef;

class CPackTextForms : public OrvanComponentsTest {
 protected:
  // A pack whose contents are exactly `bytes`.
  static tPackRef packOfBytes(const std::string& bytes) {
    tPackRef pack = newPack();
    EXPECT_EQ(kcomSuccess,
              pack->readFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size())));
    return pack;
  }
  // Asks for the length first, then gives room for one more character. The '?' filling makes a
  // missing terminator show, and the NUL is cut off before the text is returned.
  static std::string hexOf(IPack* pack) {
    unsigned length = 0;
    pack->getBlobStringLength(&length);
    std::string text(length + 1, '?');
    EXPECT_EQ(kcomSuccess, pack->getAsBlobString(text.data(), length + 1));
    EXPECT_EQ('\0', text[length]);
    text.resize(length);
    return text;
  }
};

TEST_F(CPackTextForms, TheHexadecimalFormNeedsRoomForItsNUL) {
  // The literal is split after \xFF because the hexadecimal escape would otherwise take in the
  // letters "abcdef" too. The length of 12 is given because the first byte is a zero, which would
  // end the string at once.
  const tPackRef pack =
      packOfBytes(std::string("\x00\x01\x0A\xFF"
                              "abcdefgh",
                              12));
  unsigned length = 0;
  ASSERT_EQ(kcomSuccess, pack->getBlobStringLength(&length));
  // Two digits for each of the 12 bytes; the terminator is not counted, so the buffer needs 25.
  EXPECT_EQ(24u, length);
  char buffer[26];
  // The '#' filling shows whether the failing call wrote anything before it noticed the lack of
  // room.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(kcomFailure, pack->getAsBlobString(buffer, 24));
  EXPECT_EQ(11u, takeErrorDetails().number);
  EXPECT_EQ(std::string(26, '#'), std::string(buffer, 26));
  ASSERT_EQ(kcomSuccess, pack->getAsBlobString(buffer, 25));
  EXPECT_STREQ("00010aff6162636465666768", buffer);

  // An empty pack is the empty text, which still needs its NUL.
  const tPackRef empty = newPack();
  EXPECT_EQ(kcomSuccess, empty->getBlobStringLength(&length));
  EXPECT_EQ(0u, length);
  EXPECT_EQ(kcomFailure, empty->getAsBlobString(buffer, 0));
  EXPECT_EQ(11u, takeErrorDetails().number);
  // Room for one character is enough, since the terminator is the whole output.
  ASSERT_EQ(kcomSuccess, empty->getAsBlobString(buffer, 1));
  EXPECT_STREQ("", buffer);
}

// The 256 values cover each pair of digits, among them zero bytes and those with the high bit set,
// where a signed char could go wrong.
TEST_F(CPackTextForms, EveryByteValueRoundTrips) {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += char(value);
  const std::string hex = hexOf(packOfBytes(bytes));
  const tPackRef copy = newPack();
  ASSERT_EQ(kcomSuccess, copy->readFromBlobString(hex.c_str()));
  EXPECT_EQ(bytes, bytesOf(copy));
}

TEST_F(CPackTextForms, ReadingHexadecimalText) {
  struct tCase {
    const char* text;
    bool read;
    std::string bytes;  // when read
  };
  // Upper and lower case may be mixed. A wrong digit is caught in either half of a pair, a space
  // is not skipped, and an odd number of digits is refused even if each digit is valid.
  const tCase cases[] = {
      {"0A0a", true, "\x0A\x0A"},
      {"fFfF00", true, std::string("\xFF\xFF\x00", 3)},
      {"", true, ""},
      {"0g", false, ""},
      {"g0", false, ""},
      {"0 ", false, ""},
      {"abc", false, ""},
      {"0a0", false, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts each case with known contents, so that a successful read must replace them and a
    // failed one must leave them.
    const tPackRef pack = packOfBytes("keep");
    if (c.read) {
      EXPECT_EQ(kcomSuccess, pack->readFromBlobString(c.text));
      EXPECT_EQ(c.bytes, bytesOf(pack));
    } else {
      EXPECT_EQ(kcomFailure, pack->readFromBlobString(c.text));
      EXPECT_EQ(12u, takeErrorDetails().number);
      // A failed read loses nothing.
      EXPECT_EQ("keep", bytesOf(pack));
    }
  }
  // An empty pack takes empty contents from the empty text.
  const tPackRef empty = newPack();
  ASSERT_EQ(kcomSuccess, empty->readFromBlobString(""));
  // Starts at 99 so that the 0 must come from the call.
  unsigned size = 99;
  empty->getSize(&size);
  EXPECT_EQ(0u, size);
}

// A record of every item type the XML form carries, with a nested record
// and a nested list of strings and records.
tPackRef richRecord() {
  const tPackRef inner = newPack();
  EXPECT_EQ(kcomSuccess, inner->putLong("innr"_4cc, -5));
  const tPackRef list = newPack();
  EXPECT_EQ(kcomSuccess, list->initList());
  // XML parsers turn a bare carriage return into a line feed, so this string survives only if the
  // character is written in an escaped form.
  EXPECT_EQ(kcomSuccess, list->appendString(CXString("first\rline")));
  EXPECT_EQ(kcomSuccess, list->appendPack(inner));
  const tPackRef pack = newPack();
  unsigned char bytes[] = {0, 1, 0x7F, 0x80, 0xFF};
  // The largest 32-bit value and a negative one stand for the ends where a text form could
  // overflow or lose the sign.
  int longs[] = {1, -2, 0x7FFFFFFF};
  const _GUID guid = {0xFFFFFFFF, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(kcomSuccess, pack->putBool("bool"_4cc, 1));
  EXPECT_EQ(kcomSuccess, pack->putLong("long"_4cc, -123456));
  // Lies above the largest signed 64-bit value, so a signed conversion on the way would change it.
  EXPECT_EQ(kcomSuccess, pack->putUInt64("ui64"_4cc, 0xFEDCBA9876543210ull));
  // One third has no short decimal form. It takes 17 significant digits to be sure of getting the
  // same eight bytes back.
  EXPECT_EQ(kcomSuccess, pack->putDouble("doub"_4cc, 1.0 / 3.0));
  // Holds a non-ASCII letter and the characters that XML markup reserves.
  EXPECT_EQ(kcomSuccess, pack->putString("strg"_4cc, CXString("caf\xC3\xA9 <&> \"q\"")));
  EXPECT_EQ(kcomSuccess, pack->putGUID("guid"_4cc, guid));
  EXPECT_EQ(kcomSuccess, pack->putByteArray("byte"_4cc, bytes, sizeof bytes));
  EXPECT_EQ(kcomSuccess, pack->putLongArray("lngs"_4cc, longs, 3));
  EXPECT_EQ(kcomSuccess, pack->putPack("recd"_4cc, inner));
  EXPECT_EQ(kcomSuccess, pack->putPack("list"_4cc, list));
  return pack;
}

TEST_F(CPackTextForms, XMLAndDOMFormsRoundTripByteForByte) {
  const tPackRef list = newPack();
  ASSERT_EQ(kcomSuccess, list->initList());
  ASSERT_EQ(kcomSuccess, list->appendPack(richRecord()));
  ASSERT_EQ(kcomSuccess, list->appendString(CXString("tail")));
  // Runs once with a record outermost and once with a list, the list holding the whole record as
  // an item.
  for (const tPackRef& original : {richRecord(), list}) {
    CXString xml;
    ASSERT_EQ(kcomSuccess, original->getAsXMLString(&xml));
    const tPackRef fromXML = newPack();
    ASSERT_EQ(kcomSuccess, fromXML->loadFromXMLString(xml));
    EXPECT_EQ(bytesOf(original), bytesOf(fromXML));

    const tDocumentRef document = newDocument();
    tNodeRef node;
    ASSERT_EQ(kcomSuccess, original->saveToDOMNode(document, &node));
    const tPackRef fromDOM = newPack();
    ASSERT_EQ(kcomSuccess, fromDOM->loadFromDOMNode(node));
    EXPECT_EQ(bytesOf(original), bytesOf(fromDOM));
  }
}

// The failures come from different stages: text that does not parse, a missing node, and
// well-formed input that is not a pack. None of them may touch the stored item.
TEST_F(CPackTextForms, FailedXMLAndDOMLoadsKeepTheContents) {
  const tPackRef pack = newPack();
  ASSERT_EQ(kcomSuccess, pack->putLong("long"_4cc, 7));
  const std::string before = bytesOf(pack);
  EXPECT_EQ(kcomFailure, pack->loadFromXMLString("<not a pack"));
  takeErrorDetails();
  EXPECT_EQ(kcomFailure, pack->loadFromDOMNode(nullptr));
  takeErrorDetails();
  // Well-formed XML that is no pack.
  EXPECT_EQ(kcomFailure, pack->loadFromXMLString("<record xmlns=\"urn:other\"/>"));
  takeErrorDetails();
  const tDocumentRef document = newDocument();
  // The element's name alone does not make it a pack.
  EXPECT_EQ(kcomFailure, pack->loadFromDOMNode(newElement(document, "record")));
  takeErrorDetails();
  EXPECT_EQ(before, bytesOf(pack));

  // Without contents there is no XML form.
  CXString xml;
  EXPECT_EQ(kcomFailure, newPack()->getAsXMLString(&xml));
  EXPECT_EQ(1003u, takeErrorDetails().number);
}

// ---- IPackSDK

tSDKRef sdkOf(IPack* pack) {
  tSDKRef sdk;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  return sdk;
}

// An object that answers IPackSDK without being a pack object.
class CNotAPack final : public IPackSDK {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
// Gives each listed operation a body that fails. The lists come from the shared macros, so an
// operation added there is also defined here and the class stays concrete.
#define NOT_A_PACK(name, parameters, ...) \
  tResultCode name parameters override { return kcomFailure; }
  PACK_SDK_SAME_OPERATIONS(NOT_A_PACK)
  PACK_SDK_CONVERTED_OPERATIONS(NOT_A_PACK)
#undef NOT_A_PACK
};

TEST_F(CPackTextForms, SDKStringsAreNulTerminatedUTF16Copies) {
  const tPackRef pack = newPack();
  const tSDKRef sdk = sdkOf(pack);
  // Eight UTF-16 units: five letters, a space and a surrogate pair. The stored size is therefore
  // 16 bytes.
  std::u16string text = u"Grüße \U0001F600";
  ASSERT_EQ(kcomSuccess, sdk->putString("name"_4cc, reinterpret_cast<unsigned short*>(text.data())));
  unsigned type = 0, count = 0, size = 0;
  pack->getType(&type);
  pack->countItems(&count);
  EXPECT_EQ(kReco, type);
  EXPECT_EQ(1u, count);
  ASSERT_EQ(kcomSuccess, sdk->getItemInfo("name"_4cc, &type, &size));
  EXPECT_EQ(kUChr, type);
  EXPECT_EQ(2 * text.size(), size);  // no terminator stored

  unsigned short* copy = nullptr;
  ASSERT_EQ(kcomSuccess, sdk->getString("name"_4cc, &copy));
  // Building the string without a length reads up to the terminator, so a missing NUL in the copy
  // would show here.
  EXPECT_EQ(text, std::u16string(reinterpret_cast<const char16_t*>(copy)));
  // The copy belongs to the caller and must be released with the matching function.
  uStringDispose(copy);

  // Other item types are no strings here.
  ASSERT_EQ(kcomSuccess, sdk->putItemPtr("plai"_4cc, kText, reinterpret_cast<const unsigned char*>("abc"), 3));
  // Set to null so the check after the failure shows that no string was handed out.
  copy = nullptr;
  EXPECT_EQ(kcomFailure, sdk->getString("plai"_4cc, &copy));
  EXPECT_EQ(nullptr, copy);
  EXPECT_EQ(kcomFailure, sdk->putString("null"_4cc, nullptr));
  takeErrorDetails();
}

TEST_F(CPackTextForms, SDKPacksAreHandedOverAsSDK) {
  const tPackRef outer = newPack();
  const tSDKRef sdk = sdkOf(outer);
  // The pack is a temporary; the interface pointer keeps the object alive for the rest of the
  // test.
  const tSDKRef inner = sdkOf(newPack());
  ASSERT_EQ(kcomSuccess, inner->putLong("long"_4cc, 5));
  ASSERT_EQ(kcomSuccess, sdk->putPack("nest"_4cc, inner));
  tSDKRef nested;
  ASSERT_EQ(kcomSuccess, sdk->getPack("nest"_4cc, &nested));
  int value = 0;
  ASSERT_EQ(kcomSuccess, nested->getLong("long"_4cc, &value));
  EXPECT_EQ(5, value);
  tSDKRef copy;
  ASSERT_EQ(kcomSuccess, sdk->createCopy(&copy));
  // The two sizes start out different, so the comparison cannot pass if neither call writes.
  int size = 0, copySize = -1;
  sdk->getSize(&size);
  copy->getSize(&copySize);
  EXPECT_EQ(size, copySize);

  // Something that is not a pack changes nothing.
  const std::string before = bytesOf(outer);
  CNotAPack stranger;
  EXPECT_EQ(kcomFailure, sdk->putPack("strn"_4cc, &stranger));
  EXPECT_EQ(before, bytesOf(outer));
  const tSDKRef list = sdkOf(newPack());
  ASSERT_EQ(kcomSuccess, list->appendPack(inner));
  EXPECT_EQ(kcomFailure, list->appendPack(&stranger));
  EXPECT_EQ(kcomFailure, list->insertPack(0, &stranger));
  // The list still has its one real pack at index 0, so neither the failed append nor the failed
  // insert left a partial item.
  ASSERT_EQ(kcomSuccess, list->getIndPack(0, &nested));
  ASSERT_EQ(kcomSuccess, nested->getLong("long"_4cc, &value));
  unsigned count = 0;
  list->countItems(&count);
  EXPECT_EQ(1u, count);
}

TEST_F(CPackTextForms, SDKSizesAreSigned) {
  const tSDKRef sdk = sdkOf(newPack());
  const unsigned char bytes[] = {1, 2, 3, 4};
  // Taken as unsigned, -1 would be 4294967295 bytes, so it has to be refused as a negative size.
  EXPECT_EQ(kcomFailure, sdk->readFromBuffer(bytes, -1));
  takeErrorDetails();
  ASSERT_EQ(kcomSuccess, sdk->readFromBuffer(bytes, 4));
  int size = 0;
  ASSERT_EQ(kcomSuccess, sdk->getSize(&size));
  EXPECT_EQ(4, size);
  unsigned char copied[4] = {};
  // Room for two of the four bytes is no failure: the first two are copied, the rest of the buffer
  // stays 0, and the full size of 4 comes back so the caller can tell that the copy is short.
  int capacity = 2;
  ASSERT_EQ(kcomSuccess, sdk->copyToBuffer(copied, &capacity));
  EXPECT_EQ(4, capacity);
  EXPECT_EQ(2, copied[1]);
  EXPECT_EQ(0, copied[2]);

  char text[16];
  // Converted to unsigned, -5 would look like a huge buffer; it must count as too little room
  // instead.
  EXPECT_EQ(kcomFailure, sdk->getAsBlobString(text, -5));
  EXPECT_EQ(11u, takeErrorDetails().number);
  // Four bytes give eight digits, and the ninth character is the terminator.
  ASSERT_EQ(kcomSuccess, sdk->getAsBlobString(text, 9));
  EXPECT_STREQ("01020304", text);
  int length = 0;
  ASSERT_EQ(kcomSuccess, sdk->getBlobStringLength(&length));
  EXPECT_EQ(8, length);
  EXPECT_EQ(kcomFailure, sdk->allocPtr(-1, nullptr));
  takeErrorDetails();
}

}  // namespace

// Property sets of compound files: streams written by the test-only
// property-set writer (PropertySetBuilder.h) and placed into compound files
// by the compound-file writer (CompoundFileBuilder.h), read back through
// the storage's property-set interface; and workbooks that the WriteExcel
// Perl module writes, read here and by olefile, which must agree.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ByteTestSupport.h"
#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CompoundFileBuilder.h"
#include "IEnumStatPropStg.h"
#include "IStructPropertySetStorage.h"
#include "IStructPropertyStorage.h"
#include "PropVariant.h"
#include "PropertySetBuilder.h"
#include "PropertySets.h"
#include "SSTEntryPoints.h"
#include "StructPropertyStorage.h"
#include "ValueHelpers.h"
#include "ZipTestSupport.h"
#include "ummBytes.h"

using namespace std::string_literals;

namespace {

namespace ps = propertyset;

const std::u16string kSummaryName = u"\x0005SummaryInformation";
// The literal is in two pieces because a hex escape takes in every hex digit after it: written in
// one, the D of Document would become part of the character code. The S of the summary name is no
// hex digit, so that literal can stay whole.
const std::u16string kDocSummaryName =
    u"\x0005"
    u"DocumentSummaryInformation";

// An opened set and what keeps it company; the set itself holds its bytes.
struct OpenedSet {
  CInterfacePtr<IStructStorage> root;
  CInterfacePtr<IStructPropertyStorage> set;
  // Starts as a failure, so a helper that gives up before it reaches the set's own open still
  // reports one.
  tResultCode result = kcomFailure;
};

// Builds a compound file of `children` in memory, opens it, asks the root storage for its
// property-set interface and opens `fmtid` there. The steps before the last are expected to
// succeed and record a test failure if they do not. The result of the last is handed back
// unjudged, because several tests want it to fail.
OpenedSet openSetIn(const std::vector<CompoundNode>& children, const _GUID& fmtid) {
  CompoundFileBuilder builder;
  OpenedSet opened;
  CInterfacePtr<IDataStream> file = memoryStream(builder.build(children));
  // The storage is to read the file from its first byte, wherever the new stream happens to stand.
  file->setPos(0);
  EXPECT_EQ(kcomSuccess, sstOpenStorage(file, nullptr, 0, nullptr, 0, &opened.root));
  if (!opened.root) return opened;
  CInterfacePtr<IStructPropertySetStorage> sets;
  EXPECT_EQ(kcomSuccess, opened.root->QueryInterface(IID_IStructPropertySetStorage, reinterpret_cast<void**>(&sets)));
  if (!sets) return opened;
  opened.result = sets->open(fmtid, 0, reinterpret_cast<IUnknown**>(&opened.set));
  return opened;
}

// A summary set holding `properties` after its code page.
OpenedSet summarySet(std::vector<std::pair<u32, std::string>> properties, u16 codePage = 1252) {
  // The code page goes in front of whatever the caller lists, since a set without property 1 does
  // not load. The vector is a copy, so the caller's list stays as it was.
  properties.insert(properties.begin(), {1, ps::codePage(codePage)});
  const std::string stream = ps::stream({{SST_FMTID_SummaryInformation, properties}});
  OpenedSet opened = openSetIn({compoundStream(kSummaryName, stream)}, SST_FMTID_SummaryInformation);
  EXPECT_EQ(kcomSuccess, opened.result);
  return opened;
}

// Reads property `id` into `value`, answering readMultiple's result.
tResultCode readId(IStructPropertyStorage* set, u32 id, CPropVariant* value) {
  // Success here does not prove that the property exists: readMultiple also succeeds for an id the
  // set lacks and then leaves `value` as it was. A test that needs the difference has to look at
  // the value too.
  const CPropSpec property(id);
  return set->readMultiple(1, &property, value);
}

std::string bytePattern(size_t size) {
  std::string bytes(size, '\0');
  // The bytes run 11, 48, 85 and so on. As 37 is odd, no value repeats within 256 bytes, so data
  // handed out from a wrong offset cannot compare equal.
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 37 + 11);
  return bytes;
}

std::string utf8(const CXString& text) { return text.getUTF8String(); }

std::string stringValue(const CPropVariant& value, tMultiByteEncoding encoding = 11252) {
  CXString text;
  return value.getPropertyStringValue(encoding, &text) ? utf8(text) : "<none>";
}

long long int64Value(const CPropVariant& value) {
  // Zero is what the caller gets when the conversion is refused; the refusal itself is already
  // recorded as a test failure by then.
  long long number = 0;
  EXPECT_TRUE(value.getPropertyInt64Value(&number));
  return number;
}

// Every name the enumerator lists, in order, with its id.
std::vector<std::pair<u32, std::string>> enumerated(IStructPropertyStorage* set) {
  CInterfacePtr<IEnumStatPropStg> rows;
  std::vector<std::pair<u32, std::string>> listed;
  EXPECT_EQ(kcomSuccess, set->enumerate(&rows));
  if (!rows) return listed;
  CStatPropStg record;
  unsigned fetched = 0;
  // Asking for one row at a time makes the end plain: next answers 1 instead of success once no
  // row is left. An error ends the loop in the same quiet way, so it shows up in the caller as a
  // list that is too short.
  while (rows->next(1, &record, &fetched) == kcomSuccess && fetched == 1)
    listed.push_back({record.propid, utf8(record.name)});
  return listed;
}

}  // namespace

// Takes each known identifier to its stream name and back. The way back is not one to one: the
// document-summary and user-defined sets share a stream, so that name can lead to just one of
// them. Unknown identifiers and names are tried last.
TEST(PropertySetTable, NamesAndFormatIdentifiersMapBothWays) {
  struct Case {
    const _GUID* fmtid;
    std::u16string name;
  } const cases[] = {
      {&SST_FMTID_SummaryInformation, kSummaryName},
      {&SST_FMTID_DocSummaryInformation, kDocSummaryName},
      {&SST_FMTID_UserDefinedProperties, kDocSummaryName},
      {&SST_FMTID_ImageContentsProperties, u"\x0005Image Contents"},
      {&SST_FMTID_GlobalInfoProperties, u"\x0005Global Info"},
  };
  for (const Case& row : cases) {
    CXString name;
    ASSERT_TRUE(fmtidToPropertySetName(*row.fmtid, &name));
    // Both sides are turned into UTF-8 before they are compared, so that a mismatch prints as
    // readable text.
    EXPECT_EQ(CXString(reinterpret_cast<const unsigned short*>(row.name.c_str())).getUTF8String(), utf8(name));
    _GUID back{};
    ASSERT_TRUE(propertySetNameToFmtid(name, &back));
    // The document-summary stream gives the document-summary set.
    EXPECT_TRUE(IsEqualGUID(
        back, row.fmtid == &SST_FMTID_UserDefinedProperties ? SST_FMTID_DocSummaryInformation : *row.fmtid));
  }
  // The text is filled beforehand to show that a failed lookup leaves its output alone.
  CXString name("kept");
  _GUID fmtid{};
  EXPECT_FALSE(fmtidToPropertySetName(_GUID{1, 2, 3, {}}, &name));
  EXPECT_EQ("kept", utf8(name));
  // This name differs from the summary stream's in letter case alone, so the lookup has to compare
  // case exactly.
  EXPECT_FALSE(propertySetNameToFmtid(CXString("\x05summaryinformation"), &fmtid));
}

// Opens sets from good and bad files and checks the kind of refusal. A set outside the table, or
// one kept as a storage, answers kcomNotImplemented; a missing stream, a stream without the wanted
// section and a stream cut short answer kcomFailure.
TEST(PropertySetOpening, EachSetFindsItsStreamAndSection) {
  const std::string codePageOnly = ps::codePage(1252);
  struct Case {
    const char* what;
    std::vector<CompoundNode> children;
    const _GUID* fmtid;
    tResultCode result;
  };
  // A stream with one section, whose single property is the code page: opening needs no more than
  // that.
  const auto single = [&](const _GUID& fmtid) { return ps::stream({{fmtid, {{1, codePageOnly}}}}); };
  const std::string twoSections = ps::stream(
      {{SST_FMTID_DocSummaryInformation, {{1, codePageOnly}}}, {SST_FMTID_UserDefinedProperties, {{1, codePageOnly}}}});
  // The last row keeps 50 bytes of its stream. Header and section list fill 28 + 20 = 48, so the
  // listed offset leads to a section of which two bytes remain, too few for its size field.
  const Case cases[] = {
      {"summary",
       {compoundStream(kSummaryName, single(SST_FMTID_SummaryInformation))},
       &SST_FMTID_SummaryInformation,
       kcomSuccess},
      {"document summary",
       {compoundStream(kDocSummaryName, twoSections)},
       &SST_FMTID_DocSummaryInformation,
       kcomSuccess},
      {"user-defined, second section",
       {compoundStream(kDocSummaryName, twoSections)},
       &SST_FMTID_UserDefinedProperties,
       kcomSuccess},
      {"image contents",
       {compoundStream(u"\x0005Image Contents", single(SST_FMTID_ImageContentsProperties))},
       &SST_FMTID_ImageContentsProperties,
       kcomSuccess},
      {"global info",
       {compoundStream(u"\x0005Global Info", single(SST_FMTID_GlobalInfoProperties))},
       &SST_FMTID_GlobalInfoProperties,
       kcomSuccess},
      {"user-defined without a second section",
       {compoundStream(kDocSummaryName, single(SST_FMTID_DocSummaryInformation))},
       &SST_FMTID_UserDefinedProperties,
       kcomFailure},
      {"summary stream of another set",
       {compoundStream(kSummaryName, single(SST_FMTID_DocSummaryInformation))},
       &SST_FMTID_SummaryInformation,
       kcomFailure},
      {"a set not in the table",
       {compoundStream(kSummaryName, single(SST_FMTID_SummaryInformation))},
       &IID_IStructStorage,
       kcomNotImplemented},
      {"missing stream",
       {compoundStream(kSummaryName, single(SST_FMTID_SummaryInformation))},
       &SST_FMTID_DocSummaryInformation,
       kcomFailure},
      {"set kept as a storage",
       {compoundStorage(kSummaryName, {compoundStream(u"Contents", "x")})},
       &SST_FMTID_SummaryInformation,
       kcomNotImplemented},
      {"stream shorter than its header",
       {compoundStream(kSummaryName, "\xFE\xFF")},
       &SST_FMTID_SummaryInformation,
       kcomFailure},
      {"section offset past the stream",
       {compoundStream(kSummaryName, single(SST_FMTID_SummaryInformation).substr(0, 50))},
       &SST_FMTID_SummaryInformation,
       kcomFailure},
  };
  for (const Case& row : cases) {
    const OpenedSet opened = openSetIn(row.children, *row.fmtid);
    EXPECT_EQ(row.result, opened.result) << row.what;
    // The set pointer must be filled exactly when the open succeeds, so a caller may test either
    // one.
    EXPECT_EQ(row.result == kcomSuccess, opened.set != nullptr) << row.what;
  }
}

// Both sections store a string under id 2, so the text that comes back tells which section was
// read. Opening alone could not show this, as the two sets live in the same stream.
TEST(PropertySetOpening, TheUserDefinedSetReadsTheSecondSection) {
  // The s suffix keeps the terminator written in each literal as a counted byte; string8 adds none
  // of its own. Without the suffix the literal would end before it.
  const std::string stream =
      ps::stream({{SST_FMTID_DocSummaryInformation, {{1, ps::codePage(1252)}, {2, ps::string8("first\0"s)}}},
                  {SST_FMTID_UserDefinedProperties, {{1, ps::codePage(1252)}, {2, ps::string8("second\0"s)}}}});
  for (const auto& [fmtid, expected] :
       {std::pair{&SST_FMTID_DocSummaryInformation, "first"}, std::pair{&SST_FMTID_UserDefinedProperties, "second"}}) {
    const OpenedSet opened = openSetIn({compoundStream(kDocSummaryName, stream)}, *fmtid);
    ASSERT_EQ(kcomSuccess, opened.result);
    CPropVariant value;
    ASSERT_EQ(kcomSuccess, readId(opened.set, 2, &value));
    EXPECT_EQ(expected, stringValue(value));
  }
}

// Asks for read and write access both for the storage and for the set. Both opens succeed, yet the
// calls that would change the set, and several queries such as stat and readPropertyNames, must
// answer kcomNotImplemented rather than pretend to have worked.
TEST(PropertySetOpening, TheSetIsReadOnlyWhateverTheMode) {
  CompoundFileBuilder builder;
  CInterfacePtr<IDataStream> file = memoryStream(builder.build(
      {compoundStream(kSummaryName, ps::stream({{SST_FMTID_SummaryInformation, {{1, ps::codePage(1252)}}}}))}));
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, sstOpenStorage(file, nullptr, kSSTModeReadWrite, nullptr, 0, &root));
  CInterfacePtr<IStructPropertySetStorage> sets;
  ASSERT_EQ(kcomSuccess, root->QueryInterface(IID_IStructPropertySetStorage, reinterpret_cast<void**>(&sets)));
  CInterfacePtr<IStructPropertyStorage> set;
  ASSERT_EQ(kcomSuccess,
            sets->open(SST_FMTID_SummaryInformation, kSSTModeReadWrite, reinterpret_cast<IUnknown**>(&set)));
  // These locals give the refused calls valid pointers, so that the expected answer cannot come
  // from a missing argument.
  const CPropSpec property(2u);
  CPropVariant value;
  const unsigned id = 2;
  CXString name;
  CStatStg stat;
  const tSST_Filetime time;
  EXPECT_EQ(kcomNotImplemented, set->writeMultiple(1, &property, &value, 2));
  EXPECT_EQ(kcomNotImplemented, set->deleteMultiple(1, &property));
  EXPECT_EQ(kcomNotImplemented, set->readPropertyNames(1, &id, &name));
  EXPECT_EQ(kcomNotImplemented, set->writePropertyNames(1, &id, &name));
  EXPECT_EQ(kcomNotImplemented, set->deletePropertyNames(1, &id));
  EXPECT_EQ(kcomNotImplemented, set->commit(0));
  EXPECT_EQ(kcomNotImplemented, set->revert());
  EXPECT_EQ(kcomNotImplemented, set->setTimes(&time, &time, &time));
  EXPECT_EQ(kcomNotImplemented, set->setClass(_GUID{}));
  EXPECT_EQ(kcomNotImplemented, set->stat(&stat));
  IUnknown* made = nullptr;
  EXPECT_EQ(kcomNotImplemented, sets->create(SST_FMTID_SummaryInformation, nullptr, 0, 0, &made));
  EXPECT_EQ(kcomNotImplemented, sets->del(SST_FMTID_SummaryInformation));
  EXPECT_EQ(kcomNotImplemented, sets->enumerate(&made));
}

// Stores one value of each type under id 2 and reads it back through the file. Reading widens
// numbers: signed integers are held as type 20, unsigned ones as 21 and a single float as 5, so
// `held` often differs from the type in `stored`.
TEST(PropertySetValues, EachStoredTypeReadsIntoItsHeldType) {
  using Check = std::function<void(const CPropVariant&)>;
  struct Case {
    const char* what;
    std::string stored;
    // Whether the read succeeds. It is kept apart from `held`, because type 0 comes both from a
    // refused read and from a successful one, as with an empty value or a string of count 0.
    bool reads;
    u32 held;
    Check check;
  };
  // These helpers return a check that holds `expected` by copy, since it runs long after the
  // helper's own parameter is gone.
  const auto signedIs = [](long long expected) -> Check {
    return [=](const CPropVariant& value) { EXPECT_EQ(expected, int64Value(value)); };
  };
  const auto unsignedIs = [](unsigned long long expected) -> Check {
    return [=](const CPropVariant& value) {
      unsigned long long number = 0;
      EXPECT_TRUE(value.getPropertyUInt64Value(&number));
      EXPECT_EQ(expected, number);
    };
  };
  const auto doubleIs = [](double expected) -> Check {
    return [=](const CPropVariant& value) {
      double number = 0;
      EXPECT_TRUE(value.getPropertyFloatValue(&number));
      EXPECT_EQ(expected, number);
    };
  };
  const auto textIs = [](const std::string& expected) -> Check {
    return [=](const CPropVariant& value) { EXPECT_EQ(expected, stringValue(value)); };
  };
  const Check nothing = [](const CPropVariant&) {};
  // 2009-02-13 23:31:30 UTC: 1234567890 seconds after 1970, in 100 ns
  // units after 1601.
  constexpr u64 kFiletime = (1234567890ull + 11644473600ull) * 10000000ull;
  const Case cases[] = {
      {"empty", ps::typed(0, ""), true, 0, nothing},
      {"null", ps::typed(1, ""), true, 1, nothing},
      {"16-bit -1", ps::typed(2, ps::le16(0xFFFF)), true, 20, signedIs(-1)},
      {"32-bit signed", ps::typed(3, ps::le32(u32(-70000))), true, 20, signedIs(-70000)},
      {"int", ps::typed(22, ps::le32(u32(-5))), true, 20, signedIs(-5)},
      {"8-bit signed 0x80", ps::typed(16, "\x80"), true, 20, signedIs(-128)},
      {"64-bit signed", ps::typed(20, ps::le64(u64(-1234567890123ll))), true, 20, signedIs(-1234567890123ll)},
      {"8-bit unsigned", ps::typed(17, "\xC8"), true, 21, unsignedIs(200)},
      {"16-bit unsigned 0xFFFF", ps::typed(18, ps::le16(0xFFFF)), true, 21, unsignedIs(65535)},
      {"32-bit unsigned", ps::typed(19, ps::le32(0xFFFFFFFF)), true, 21, unsignedIs(0xFFFFFFFF)},
      {"unsigned int", ps::typed(23, ps::le32(7)), true, 21, unsignedIs(7)},
      {"64-bit unsigned", ps::typed(21, ps::le64(0x8000000000000001ull)), true, 21, unsignedIs(0x8000000000000001ull)},
      {"single float 1.5", ps::typed(4, ps::le32(0x3FC00000)), true, 5, doubleIs(1.5)},
      {"double", ps::typed(5, ps::le64(0xC004000000000000ull)), true, 5, doubleIs(-2.5)},
      {"boolean -1", ps::typed(11, ps::le16(0xFFFF)), true, 11,
       [](const CPropVariant& value) {
         // Set to neither 0 nor 1, so an accessor that reports success without writing is caught.
         // The stored 0xFFFF must come out as 1, not as -1.
         int flag = 7;
         EXPECT_TRUE(value.getPropertyBoolValue(&flag));
         EXPECT_EQ(1, flag);
       }},
      {"FILETIME", ps::typed(64, ps::le64(kFiletime)), true, 64,
       [=](const CPropVariant& value) {
         unsigned long long time = 0;
         EXPECT_TRUE(value.getPropertyFiletimeValue(&time));
         EXPECT_EQ(kFiletime, time);
       }},
      {"8-bit string", ps::string8("Caf\xE9\0"s), true, 30, textIs("Caf\xC3\xA9")},
      {"8-bit string of count 0", ps::typed(30, ps::le32(0)), true, 0, nothing},
      {"8-bit string without terminator", ps::string8("abc"), true, 30, textIs("abc")},
      {"UTF-16 string", ps::unicode(u"Gr\u00FC\u00DFe \u263A"), true, 31,
       textIs("Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x98\xBA")},
      {"UTF-16 string of count 0", ps::typed(31, ps::le32(0)), true, 0, nothing},
      {"blob", ps::blob("\x01\x00\x02"s), true, 65,
       [](const CPropVariant& value) {
         // The blob has a zero byte in the middle, so its length must come from the stored count
         // and not from a search for a terminator.
         const u8* data = nullptr;
         u32 size = 0;
         ASSERT_TRUE(value.getPropertyBlobValue(&data, &size));
         EXPECT_EQ("\x01\x00\x02"s, std::string(reinterpret_cast<const char*>(data), size));
       }},
      {"vector of three variants",
       ps::variants({ps::typed(2, ps::le16(7)), ps::string8("ab\0"s), ps::typed(11, ps::le16(0))}), true, 0x100C,
       [](const CPropVariant& value) {
         ASSERT_EQ(3u, value.getVectorCount());
         // Elements are widened as single values are: the 16-bit 7 is held as type 20.
         EXPECT_EQ(20u, value.getVectorElement(0)->getType());
         EXPECT_EQ(7, int64Value(*value.getVectorElement(0)));
         EXPECT_EQ("ab", stringValue(*value.getVectorElement(1)));
         int flag = 7;
         EXPECT_TRUE(value.getVectorElement(2)->getPropertyBoolValue(&flag));
         EXPECT_EQ(0, flag);
         // An index equal to the count gives null instead of an element.
         EXPECT_EQ(nullptr, value.getVectorElement(3));
       }},
      // Lengths 5, 2 and 7: no element starts on a four-byte boundary
      // after the first.
      {"vector of 8-bit strings", ps::strings({"Sheet\0"s.substr(0, 5), "A\0"s, "Charts\0"s}), true, 0x101E,
       [](const CPropVariant& value) {
         // The first string was written without its terminator and the others with one, yet the
         // lengths handed out leave it off in all three: 5, 1 and 6.
         ASSERT_EQ(3u, value.getStringVectorCount());
         const char* expected[] = {"Sheet", "A", "Charts"};
         for (u32 i = 0; i < 3; ++i) {
           u32 length = 0;
           const char* bytes = value.getStringVectorElement(i, &length);
           ASSERT_NE(nullptr, bytes);
           EXPECT_EQ(expected[i], std::string(bytes, length));
         }
       }},
      {"currency", ps::typed(6, ps::le64(1)), false, 0, nothing},
      {"BSTR", ps::typed(8, ps::le32(2) + "ab"), false, 0, nothing},
      {"vector of 16-bit values", ps::typed(0x1002, ps::le32(1) + ps::le16(1)), false, 0, nothing},
      {"type with non-zero padding", ps::le32(0x00010003) + ps::le32(1), false, 0, nothing},
  };
  // Each row gets a set of its own, in which the value under test follows the code page.
  for (const Case& row : cases) {
    const OpenedSet opened = summarySet({{2, row.stored}});
    ASSERT_TRUE(opened.set) << row.what;
    CPropVariant value;
    value.setCodePage(99);  // a stale value, which every read replaces
    EXPECT_EQ(row.reads ? kcomSuccess : kcomFailure, readId(opened.set, 2, &value)) << row.what;
    // For the rows that do not read, `held` is 0: the stale value is cleared and no guess takes
    // its place. The type with non-zero padding is one of them, so its upper 16 bits are not
    // simply dropped to leave type 3.
    EXPECT_EQ(row.held, value.getType()) << row.what;
    row.check(value);
  }
}

// Values whose declared lengths or nesting the stream cannot hold: each
// fails its own read, without allocating what it declares, and leaves the
// value empty.
TEST(PropertySetValues, DeclaredLengthsBeyondTheStreamFailTheirRead) {
  // Vectors of one variant, each the next one's element, 200000 deep: a
  // reader that followed them would run out of stack.
  std::string deep;
  // Each level is a type and a count of 1, eight bytes, so the whole depth fits in 1.6 MB. The
  // bytes are appended directly because nesting calls of variants() would copy the growing value
  // once per level.
  for (int level = 0; level < 200000; ++level) deep += ps::le32(0x100C) + ps::le32(1);
  deep += ps::typed(2, ps::le16(1));
  // Several lengths are chosen to go wrong in 32-bit arithmetic. 0x80000000 UTF-16 units doubled
  // into bytes wrap to 0, which would pass a size check, and a clipboard size of 3 less its
  // four-byte tag wraps to almost 4 GB.
  struct Case {
    const char* what;
    std::string stored;
  } const cases[] = {
      {"8-bit string of 4 GB", ps::typed(30, ps::le32(0xFFFFFFFF) + "ab")},
      {"8-bit string longer than the rest of the stream", ps::typed(30, ps::le32(5000) + "abc")},
      {"UTF-16 string of 2^31 characters", ps::typed(31, ps::le32(0x80000000) + "a\0"s)},
      {"blob of 4 GB", ps::typed(65, ps::le32(0xFFFFFFF0) + "ab")},
      {"clipboard of 4 GB", ps::typed(71, ps::le32(0xFFFFFFFF) + ps::le32(0xFFFFFFFF) + "ab")},
      {"clipboard too small for its tag", ps::typed(71, ps::le32(3) + ps::le32(0xFFFFFFFF))},
      {"vector of 2^31 variants", ps::typed(0x100C, ps::le32(0x7FFFFFFF) + ps::le32(2))},
      {"vector of 4 G strings", ps::typed(0x101E, ps::le32(0xFFFFFFFF) + ps::le32(1) + "a")},
      {"string of a vector past the stream", ps::typed(0x101E, ps::le32(2) + ps::le32(2) + "a\0"s + ps::le32(900))},
      {"vector failing part-way", ps::variants({ps::typed(2, ps::le16(1)), ps::typed(6, ps::le64(1))})},
      {"vector of variants inside a vector of variants", ps::variants({ps::variants({ps::typed(2, ps::le16(1))})})},
      {"vector nested 200000 deep", deep},
  };
  for (const Case& row : cases) {
    // The sound property 3 is stored behind the bad value, in the same section, to show that the
    // failure stays with the one read.
    const OpenedSet opened = summarySet({{2, row.stored}, {3, ps::typed(3, ps::le32(42))}});
    ASSERT_TRUE(opened.set) << row.what;
    CPropVariant value, after;
    value.setCodePage(99);
    EXPECT_EQ(kcomFailure, readId(opened.set, 2, &value)) << row.what;
    // This matters most for the vector that fails part-way: its first element is sound, but the
    // caller must not be left with a vector of one.
    EXPECT_EQ(0u, value.getType()) << row.what;
    // The set stays readable.
    EXPECT_EQ(kcomSuccess, readId(opened.set, 3, &after)) << row.what;
    EXPECT_EQ(42, int64Value(after)) << row.what;
  }
}

// Reads by id and by name in calls of several specifiers, and pins down what happens to each value
// of the array: filled when found, left alone when not found, and emptied when the stored data
// cannot be read.
TEST(PropertySetReading, SpecifiersFindPropertiesByIdAndByDictionaryName) {
  const OpenedSet opened = summarySet({{0, ps::dictionary({{2, "Project\0"s}, {3, "Client\0"s}})},
                                       {2, ps::string8("Apollo\0"s)},
                                       {3, ps::typed(3, ps::le32(11))},
                                       {4, ps::typed(6, ps::le64(1))},
                                       {5, ps::typed(3, ps::le32(55))}});
  ASSERT_TRUE(opened.set);
  // Id 1 is the code page, as an unsigned value, not its stored 16 bits.
  CPropVariant codePage;
  // The page is stored as a signed 16-bit type, which could not show pages above 32767 as positive
  // numbers; 65001 would read as -535.
  ASSERT_EQ(kcomSuccess, readId(opened.set, 1, &codePage));
  EXPECT_EQ(21u, codePage.getType());
  unsigned page = 0;
  EXPECT_TRUE(codePage.getPropertyUInt32Value(&page));
  EXPECT_EQ(1252u, page);

  // In order: a name that exists, the same name in another case, a second name that exists, and an
  // id the set lacks.
  CPropSpec byName[] = {CPropSpec(CXString("Client")), CPropSpec(CXString("client")), CPropSpec(CXString("Project")),
                        CPropSpec(9u)};
  CPropVariant values[4];
  // setCodePage plants a recognisable number in the values that no property should reach.
  values[1].setCodePage(77);
  values[3].setCodePage(78);
  // The call as a whole succeeds although two of its four specifiers find nothing.
  ASSERT_EQ(kcomSuccess, opened.set->readMultiple(4, byName, values));
  EXPECT_EQ(11, int64Value(values[0]));
  // Names match by their exact bytes; a specifier that finds nothing
  // leaves its value as it was.
  unsigned untouched = 0;
  EXPECT_TRUE(values[1].getPropertyUInt32Value(&untouched));
  EXPECT_EQ(77u, untouched);
  EXPECT_EQ("Apollo", stringValue(values[2]));
  EXPECT_TRUE(values[3].getPropertyUInt32Value(&untouched));
  EXPECT_EQ(78u, untouched);

  // The first value that cannot be read stops the loop.
  const u32 ids[] = {2, 4, 5};
  CPropSpec specs[3];
  // The helper fills one specifier per id and answers how many it filled.
  EXPECT_EQ(3u, initPropSpecsFromIDs(3, ids, specs));
  CPropVariant read[3];
  read[2].setCodePage(79);
  // Property 4 has type 6, which cannot be read. The value before it keeps what it got, its own
  // value is emptied, and the one after it still holds the planted 79 because the loop never came
  // to it.
  EXPECT_EQ(kcomFailure, opened.set->readMultiple(3, specs, read));
  EXPECT_EQ("Apollo", stringValue(read[0]));
  EXPECT_EQ(0u, read[1].getType());
  EXPECT_TRUE(read[2].getPropertyUInt32Value(&untouched));
  EXPECT_EQ(79u, untouched);
}

// Covers the longest name that loads, 256 bytes, here without a terminator. The reader has to take
// its end from the stored length; the entry that follows shows that the next one is still found in
// the right place.
TEST(PropertySetReading, ADictionaryNameFillingItsWholeFieldIsReadByItsLength) {
  const std::string name(256, 'n');
  const OpenedSet opened = summarySet({{0, ps::dictionary({{2, name}, {3, "Next\0"s}})},
                                       {2, ps::typed(3, ps::le32(1))},
                                       {3, ps::typed(3, ps::le32(2))}});
  ASSERT_TRUE(opened.set);
  const CPropSpec property{CXString(name.c_str())};
  CPropVariant value;
  ASSERT_EQ(kcomSuccess, opened.set->readMultiple(1, &property, &value));
  EXPECT_EQ(1, int64Value(value));
  // One letter more than the stored name. It must not match, as it would if names were cut to 256
  // bytes or compared as prefixes.
  const CPropSpec longer{CXString((name + "N").c_str())};
  CPropVariant none;
  ASSERT_EQ(kcomSuccess, opened.set->readMultiple(1, &longer, &none));
  EXPECT_EQ(0u, none.getType());
  // The terminator stored with "Next" is not part of the name that is listed.
  const std::vector<std::pair<u32, std::string>> expected = {{2, name}, {3, "Next"}};
  EXPECT_EQ(expected, enumerated(opened.set));
}

// These sets open without complaint because their damage lies in the property table or dictionary,
// which shows up at the first read or enumeration. From then on both kinds of call must fail, even
// for property 2, which is itself well formed.
TEST(PropertySetReading, ASetThatCannotBeLoadedFailsEveryCall) {
  struct Case {
    const char* what;
    std::vector<std::pair<u32, std::string>> properties;
  } const cases[] = {
      {"no code page", {{2, ps::typed(3, ps::le32(1))}}},
      {"a dictionary name of 257 bytes",
       {{1, ps::codePage(1252)}, {0, ps::dictionary({{2, std::string(257, 'n')}})}, {2, ps::typed(3, ps::le32(1))}}},
      {"a dictionary naming an id not in the set",
       {{1, ps::codePage(1252)}, {0, ps::dictionary({{9, "Nine\0"s}})}, {2, ps::typed(3, ps::le32(1))}}},
      {"a dictionary past the stream",
       {{1, ps::codePage(1252)},
        {0, ps::le32(3) + ps::le32(2) + ps::le32(200) + "ab"},
        {2, ps::typed(3, ps::le32(1))}}},
  };
  for (const Case& row : cases) {
    // The stream is built here and not by summarySet, which would put in the code page that the
    // first row leaves out.
    const std::string stream = ps::stream({{SST_FMTID_SummaryInformation, row.properties}});
    const OpenedSet opened = openSetIn({compoundStream(kSummaryName, stream)}, SST_FMTID_SummaryInformation);
    ASSERT_EQ(kcomSuccess, opened.result) << row.what;
    // The second round checks that a failed load is not remembered as a finished one: a set left
    // half loaded could answer the repeated call.
    for (int call = 0; call < 2; ++call) {
      CPropVariant value;
      EXPECT_EQ(kcomFailure, readId(opened.set, 2, &value)) << row.what;
      CInterfacePtr<IEnumStatPropStg> rows;
      EXPECT_EQ(kcomFailure, opened.set->enumerate(&rows)) << row.what;
      EXPECT_FALSE(rows) << row.what;
    }
  }
}

// Overwrites one 32-bit field of a sound stream per row and expects the load to fail. The fields
// reached are the count at 52, the code page's offset at 60 and the offset of property 2 at 68.
TEST(PropertySetReading, TablesPointingOutsideTheStreamFailTheLoad) {
  // This stream is 88 bytes long: the section starts at 48, its table ends at 72, and two values
  // of eight bytes follow. Adding or resizing a property here moves the positions used in the rows
  // below.
  std::string base =
      ps::stream({{SST_FMTID_SummaryInformation, {{1, ps::codePage(1252)}, {2, ps::typed(3, ps::le32(1))}}}});
  // The section starts at 48: size, count, then the id/offset pairs.
  struct Case {
    // With a count of 3, the third entry is read out of the code page's value: id 2 with offset
    // 1252, far past the end. In the last row the offset is 88 - 48 - 4 = 36, which leaves room
    // for the type field but not for the number behind it.
    const char* what;
    u64 at;
    u32 value;
  } const cases[] = {
      {"a count of 2^28 properties", 52, 0x10000000},
      {"a count past the table", 52, 3},
      {"a value offset past the stream", 68, 0xFFFFFF00},
      {"a code page offset at the stream's end", 60, u32(base.size() - 48 - 4)},
  };
  for (const Case& row : cases) {
    std::string stream = base;
    // Replaces four bytes in place, so the stream keeps its length and the other fields their
    // positions.
    ummWriteLE32(reinterpret_cast<u8*>(&stream[row.at]), row.value);
    const OpenedSet opened = openSetIn({compoundStream(kSummaryName, stream)}, SST_FMTID_SummaryInformation);
    ASSERT_EQ(kcomSuccess, opened.result) << row.what;
    CPropVariant value;
    EXPECT_EQ(kcomFailure, readId(opened.set, 2, &value)) << row.what;
  }
}

// Stores the same name in three code pages and expects the same text each time, so the dictionary
// must be decoded by the set's own page. The set also holds ids that the listing has to pass over.
TEST(PropertySetEnumeration, ListsTheDocumentsPropertiesWithNamesFromTheCodePage) {
  struct Case {
    const char* what;
    u16 codePage;
    std::string storedName;
    std::string name;
  } const cases[] = {
      {"cp1252", 1252, "Caf\xE9\0"s, "Caf\xC3\xA9"},
      {"MacRoman", 10000, "Caf\x8E\0"s, "Caf\xC3\xA9"},
      {"UTF-8", 65001, "Caf\xC3\xA9\0"s, "Caf\xC3\xA9"},
  };
  for (const Case& row : cases) {
    const OpenedSet opened = summarySet({{0, ps::dictionary({{5, row.storedName}})},
                                         {2, ps::string8("x\0"s)},
                                         {0x80000003, ps::typed(3, ps::le32(1))},
                                         {5, ps::typed(3, ps::le32(2))}},
                                        row.codePage);
    ASSERT_TRUE(opened.set) << row.what;
    CInterfacePtr<IEnumStatPropStg> rows;
    ASSERT_EQ(kcomSuccess, opened.set->enumerate(&rows)) << row.what;
    // There is room for more records than the two that are expected, so an id listed by mistake
    // would show in the count.
    CStatPropStg records[5];
    unsigned fetched = 0;
    // Ids 0, 1 and those with the top bit set are not listed.
    EXPECT_EQ(1, rows->next(5, records, &fetched)) << row.what;
    ASSERT_EQ(2u, fetched) << row.what;
    EXPECT_EQ(2u, records[0].propid);
    EXPECT_EQ(30u, records[0].type);
    // Property 2 has no entry in the dictionary; it is listed all the same, with an empty name.
    EXPECT_EQ("", utf8(records[0].name));
    EXPECT_EQ(5u, records[1].propid);
    // The type as stored, not as held.
    EXPECT_EQ(3u, records[1].type);
    EXPECT_EQ(row.name, utf8(records[1].name)) << row.what;
    // A record past the fetched ones carries this id, which marks it as unused.
    EXPECT_EQ(0xFFFFFFFFu, records[2].propid);
  }
}

// Walks three rows and checks the answers at the end of the list: 1 means that fewer rows came
// than were asked for, and `fetched` tells how many did.
TEST(PropertySetEnumeration, TheCursorMovesByNextAndSkip) {
  const OpenedSet opened =
      summarySet({{2, ps::typed(3, ps::le32(1))}, {3, ps::typed(3, ps::le32(2))}, {4, ps::typed(3, ps::le32(3))}});
  ASSERT_TRUE(opened.set);
  CInterfacePtr<IEnumStatPropStg> rows;
  ASSERT_EQ(kcomSuccess, opened.set->enumerate(&rows));
  CStatPropStg records[5];
  unsigned fetched = 9;
  EXPECT_EQ(1, rows->next(5, records, &fetched));
  EXPECT_EQ(3u, fetched);
  EXPECT_EQ(4u, records[2].propid);
  EXPECT_EQ(1, rows->next(1, records, &fetched));
  // At the end the count is written as 0, not left at the 3 of the call before.
  EXPECT_EQ(0u, fetched);
  EXPECT_EQ(kcomSuccess, rows->reset());
  // A skip that reaches the end leaves the cursor where it was.
  EXPECT_EQ(1, rows->skip(3));
  EXPECT_EQ(1, rows->skip(5));
  EXPECT_EQ(kcomSuccess, rows->skip(1));
  // The count pointer may be null when one row is asked for.
  EXPECT_EQ(kcomSuccess, rows->next(1, records, nullptr));
  EXPECT_EQ(3u, records[0].propid);
  // A non-null start value, never followed, which shows that clone clears its output even as it
  // refuses.
  IEnumStatPropStg* copy = reinterpret_cast<IEnumStatPropStg*>(&fetched);
  EXPECT_EQ(kcomNotImplemented, rows->clone(&copy));
  EXPECT_EQ(nullptr, copy);
}

// Page 1200 has no encoding in mapCodePage, so names cannot be converted. The set still loads and
// enumerate still succeeds; the failure appears when the first row is asked for.
TEST(PropertySetEnumeration, ACodePageOutsideTheKnownOnesFailsInNext) {
  const OpenedSet opened = summarySet({{2, ps::unicode(u"text")}}, 1200);
  ASSERT_TRUE(opened.set);
  CInterfacePtr<IEnumStatPropStg> rows;
  ASSERT_EQ(kcomSuccess, opened.set->enumerate(&rows));
  CStatPropStg record;
  unsigned fetched = 9;
  EXPECT_EQ(kcomFailure, rows->next(1, &record, &fetched));
  // A failing next leaves the count alone, unlike one that merely reaches the end, so a caller
  // must look at the result before the count.
  EXPECT_EQ(9u, fetched);
  // Its UTF-16 values still read.
  CPropVariant value;
  ASSERT_EQ(kcomSuccess, readId(opened.set, 2, &value));
  EXPECT_EQ("text", stringValue(value));
}

// Each value sits on an edge of the type it is asked for, or cannot be converted at all. A refused
// conversion must leave the caller's variable as it was.
TEST(PropertySetAccessors, NumbersConvertOnlyWhereTheyFit) {
  const OpenedSet opened = summarySet({{2, ps::typed(20, ps::le64(0x80000000ull))},
                                       {3, ps::typed(19, ps::le32(0xFFFFFFFF))},
                                       {4, ps::typed(20, ps::le64(u64(-2147483648ll)))},
                                       {5, ps::typed(11, ps::le16(2))},
                                       {6, ps::string8("x\0"s)}});
  ASSERT_TRUE(opened.set);
  CPropVariant values[5];
  const u32 ids[] = {2, 3, 4, 5, 6};
  CPropSpec specs[5];
  initPropSpecsFromIDs(5, ids, specs);
  ASSERT_EQ(kcomSuccess, opened.set->readMultiple(5, specs, values));
  int number = 17;
  unsigned unsignedNumber = 17;
  // 0x80000000 is 2147483648, one more than a signed 32-bit integer can hold. The unsigned
  // accessor refuses it too, although the number would fit, for the value is held as signed.
  EXPECT_FALSE(values[0].getPropertyInt32Value(&number));
  EXPECT_FALSE(values[0].getPropertyUInt32Value(&unsignedNumber));
  EXPECT_EQ(17, number);
  EXPECT_TRUE(values[1].getPropertyUInt32Value(&unsignedNumber));
  EXPECT_EQ(0xFFFFFFFFu, unsignedNumber);
  EXPECT_TRUE(values[2].getPropertyInt32Value(&number));
  // The lowest 32-bit integer is still in range, so the check has to include its lower limit.
  EXPECT_EQ(INT32_MIN, number);
  double real = 0;
  EXPECT_TRUE(values[1].getPropertyFloatValue(&real));
  // A double holds every 32-bit integer exactly, so plain equality is right here.
  EXPECT_EQ(4294967295.0, real);
  int flag = 5;
  // The stored boolean is 2, neither 0 nor 0xFFFF, and is refused rather than taken as true.
  EXPECT_FALSE(values[3].getPropertyBoolValue(&flag));
  EXPECT_EQ(5, flag);
  CXString text("kept");
  // The encoding 12345 is unknown, so even a plain ASCII string is not converted.
  EXPECT_FALSE(values[4].getPropertyStringValue(12345, &text));
  EXPECT_FALSE(values[4].getPropertyInt32Value(&number));
  EXPECT_EQ("kept", utf8(text));
}

TEST(PropertySetAccessors, CodePagesMapToTheBaseLibrarysEncodings) {
  // The table shows a pattern: the DOS and Windows pages gain 10000 (437 gives 10437), the
  // Macintosh pages lose it (10007 gives 7), and UTF-8 has a number of its own.
  const std::pair<u32, tMultiByteEncoding> known[] = {{437, 10437},  {850, 10850},  {852, 10852}, {932, 10932},
                                                      {1252, 11252}, {10000, 0},    {10001, 1},   {10007, 7},
                                                      {10029, 29},   {65001, 20100}};
  for (const auto& [page, expected] : known) {
    // The start value is -1 because 0 is a real answer, the encoding of page 10000.
    tMultiByteEncoding encoding = -1;
    EXPECT_TRUE(mapCodePage(page, &encoding)) << page;
    EXPECT_EQ(expected, encoding) << page;
  }
  tMultiByteEncoding encoding = -1;
  EXPECT_FALSE(mapCodePage(1200, &encoding));
  EXPECT_FALSE(mapCodePage(0, &encoding));
  EXPECT_EQ(-1, encoding);

  // The same mapping, now from the page stored in a set. Pages 1200 and 0 do not stop the set from
  // opening; getCodePage answers 0 for them and leaves the encoding at -1.
  for (const auto& [page, result, expected] :
       {std::tuple{u16(1252), 1, 11252}, std::tuple{u16(1200), 0, -1}, std::tuple{u16(0), 0, -1}}) {
    const OpenedSet opened = summarySet({}, page);
    ASSERT_TRUE(opened.set);
    tMultiByteEncoding found = -1;
    EXPECT_EQ(result, getCodePage(opened.set, &found)) << page;
    EXPECT_EQ(expected, found) << page;
  }

  CXString text("kept");
  // Null, empty and undecodable input are all refused, and the text stays as it was. An empty
  // string therefore gives no result here, rather than an empty one.
  EXPECT_FALSE(getUnicode(11252, nullptr, &text));
  EXPECT_FALSE(getUnicode(11252, "", &text));
  EXPECT_FALSE(getUnicode(12345, "abc", &text));
  EXPECT_EQ("kept", utf8(text));
  EXPECT_TRUE(getUnicode(0, "Caf\x8E", &text));
  EXPECT_EQ("Caf\xC3\xA9", utf8(text));
}

// A clipboard value is recognised by two fields, the tag and the format number behind it. The same
// format under another tag must not match, and data too short to hold a format must match nothing.
TEST(PropertySetThumbnails, ClipboardDataIsRecognisedByItsTagAndFormat) {
  // The bitmap has no repeated bytes, so a start that is off by the four-byte format field would
  // be noticed.
  const std::string bitmap = bytePattern(40), picture = "PICT" + std::string(20, 'p');
  struct Case {
    const char* what;
    std::string stored;
    // At most one of these is set in a row. `handedOut` is what the accessor must return: the data
    // without its leading four bytes, the format number or "PICT".
    bool dib, wmf, emf, pict;
    std::string handedOut;
  } const cases[] = {
      {"bitmap", ps::clipboard(0xFFFFFFFF, ps::le32(8) + bitmap), true, false, false, false, bitmap},
      {"metafile", ps::clipboard(0xFFFFFFFF, ps::le32(3) + "meta"), false, true, false, false, ""},
      {"enhanced metafile", ps::clipboard(0xFFFFFFFF, ps::le32(14) + "emf!"), false, false, true, false, ""},
      {"PICT", ps::clipboard(0xFFFFFFFE, picture), false, false, false, true, picture.substr(4)},
      {"bitmap format under the Macintosh tag", ps::clipboard(0xFFFFFFFE, ps::le32(8) + bitmap), false, false, false,
       false, ""},
      {"another Windows format", ps::clipboard(0xFFFFFFFF, ps::le32(2) + bitmap), false, false, false, false, ""},
      // Too short to hold a clipboard format: nothing reads past the data.
      {"two data bytes", ps::clipboard(0xFFFFFFFF, "\x08\x00"s), false, false, false, false, ""},
      {"no data", ps::clipboard(0xFFFFFFFF, ""), false, false, false, false, ""},
  };
  for (const Case& row : cases) {
    const OpenedSet opened = summarySet({{17, row.stored}});
    ASSERT_TRUE(opened.set) << row.what;
    CPropVariant value;
    // The read succeeds in every row, even with no data behind the tag; it is the recognition
    // below that turns the short ones down.
    ASSERT_EQ(kcomSuccess, readId(opened.set, 17, &value)) << row.what;
    EXPECT_EQ(71u, value.getType()) << row.what;
    // The answers are converted to bool, so that one which says yes with a number other than 1
    // would still compare equal.
    EXPECT_EQ(row.dib, bool(value.containsDIBPreview())) << row.what;
    EXPECT_EQ(row.wmf, bool(value.containsWMFPreview())) << row.what;
    EXPECT_EQ(row.emf, bool(value.containsEMFPreview())) << row.what;
    EXPECT_EQ(row.pict, bool(value.containsPICTPreview())) << row.what;
    const u8* data = nullptr;
    u32 size = 0;
    // The data accessor must agree with the question asked above, also in the rows where the
    // answer is no.
    EXPECT_EQ(row.dib, bool(value.getDIBPreviewData(&data, &size))) << row.what;
    if (row.dib) {
      EXPECT_EQ(row.handedOut, std::string(reinterpret_cast<const char*>(data), size)) << row.what;
    }
    EXPECT_EQ(row.pict, bool(value.getPICTPreviewData(&data, &size))) << row.what;
    if (row.pict) {
      EXPECT_EQ(row.handedOut, std::string(reinterpret_cast<const char*>(data), size)) << row.what;
    }
    // Metafile data is refused in every row, including those where the value was just recognised
    // as a metafile.
    EXPECT_FALSE(value.getWMFPreviewData(&data, &size)) << row.what;
    EXPECT_FALSE(value.getEMFPreviewData(&data, &size)) << row.what;
  }
}

// Workbooks of the WriteExcel Perl module, whose set_properties fills the
// summary and document-summary sets (in cp1252, or in UTF-8 when a text
// needs it); olefile reads the same properties, and both must give what
// the script set.
TEST(PropertySetWorkbooks, WriteExcelPropertiesReadAsOlefileReadsThem) {
  struct Case {
    const char* what;
    std::string perlTexts;  // the texts as Perl literals, in order
    // The module encodes a set's texts in UTF-8 only when Perl holds them
    // so: each is upgraded, or a text of Latin-1 letters alone would be
    // written as Latin-1 bytes into a UTF-8 set.
    bool upgrade;
    // What both readers must give, in UTF-8 and in the order of `perlTexts`. The script, read.py
    // and the list of places below use the same order, so a new text has to be added to all of
    // them.
    std::vector<std::string> texts;
    u32 codePage;
  } const cases[] = {
      {"cp1252",
       "'Quarterly report', 'Sales', 'J. Doe', 'figures, north', 'Draft two', 'Northwind'",
       false,
       {"Quarterly report", "Sales", "J. Doe", "figures, north", "Draft two", "Northwind"},
       1252},
      {"UTF-8",
       "\"Caf\\x{e9} \\x{263A}\", 'Sales', \"J\\x{f6}rg\", 'k', 'c', \"Z\\x{fc}rich AG\"",
       true,
       {"Caf\xC3\xA9 \xE2\x98\xBA", "Sales", "J\xC3\xB6rg", "k", "c", "Z\xC3\xBCrich AG"},
       65001},
  };
  // The script passes the local time fields of this instant, and the file is expected to hold it
  // in UTC.
  constexpr u64 kCreated = (1234567890ull + 11644473600ull) * 10000000ull;
  for (const Case& row : cases) {
    // A new folder for each row, so no book.xls or olefile.txt of the row before can be read by
    // mistake.
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    folder.writeFile("book.pl",
                     "use strict; use Spreadsheet::WriteExcel;\n"
                     "my @t = (" +
                         row.perlTexts + ");\n" + (row.upgrade ? "utf8::upgrade($_) for @t;\n" : "") +
                         "my $book = Spreadsheet::WriteExcel->new('book.xls') or die;\n"
                         "$book->add_worksheet()->write(0, 0, 'cell');\n"
                         "$book->set_properties(title => $t[0], subject => $t[1], author => $t[2], keywords => $t[3],\n"
                         "  comments => $t[4], company => $t[5], created => [localtime(1234567890)]);\n"
                         "$book->close() or die;\n");
    // Prints each text as a line of hex digits, which lets texts with spaces or non-ASCII bytes be
    // read back as single words; an empty text would print an empty line and put the later ones
    // out of step. The mask undoes the sign of the 16-bit page: 65001 is stored as -535 and comes
    // out right again.
    folder.writeFile("read.py",
                     "import olefile\n"
                     "ole = olefile.OleFileIO('book.xls')\n"
                     "s = ole.getproperties('\\x05SummaryInformation', convert_time=False)\n"
                     "d = ole.getproperties('\\x05DocumentSummaryInformation')\n"
                     "for v in [s[2], s[3], s[4], s[5], s[6], d[15]]:\n"
                     "    print(v.rstrip(b'\\0').hex())\n"
                     "print(s[1] & 0xFFFF, s[12])\n");
    // Python runs only if the Perl script succeeded. The row needs perl with the module, and
    // olefile under /usr/bin/python3.
    ASSERT_TRUE(runIn(folder, "perl book.pl && /usr/bin/python3 read.py > olefile.txt")) << row.what;
    std::istringstream olefileLines(TestFolder::read(folder.root() + "/olefile.txt"));

    CInterfacePtr<IDataStream> file = fileStream(folder.root() + "/book.xls");
    CInterfacePtr<IStructStorage> root;
    ASSERT_EQ(kcomSuccess, sstOpenStorage(file, nullptr, 0, nullptr, 0, &root)) << row.what;
    CInterfacePtr<IStructPropertySetStorage> sets;
    ASSERT_EQ(kcomSuccess, root->QueryInterface(IID_IStructPropertySetStorage, reinterpret_cast<void**>(&sets)));
    CInterfacePtr<IStructPropertyStorage> summary, documentSummary;
    ASSERT_EQ(kcomSuccess, sets->open(SST_FMTID_SummaryInformation, 0, reinterpret_cast<IUnknown**>(&summary)));
    ASSERT_EQ(kcomSuccess,
              sets->open(SST_FMTID_DocSummaryInformation, 0, reinterpret_cast<IUnknown**>(&documentSummary)));

    // The pointers are borrowed from the two interface pointers above, which outlive the loop. The
    // company is the one text that lives in the document-summary set, under id 15.
    const std::pair<IStructPropertyStorage*, u32> places[] = {{summary, 2}, {summary, 3}, {summary, 4},
                                                              {summary, 5}, {summary, 6}, {documentSummary, 15}};
    for (size_t i = 0; i < std::size(places); ++i) {
      tMultiByteEncoding encoding = -1;
      // The encoding is asked for at each place because each set carries its own code page.
      ASSERT_TRUE(getCodePage(places[i].first, &encoding)) << row.what;
      CPropVariant value;
      ASSERT_EQ(kcomSuccess, readId(places[i].first, places[i].second, &value)) << row.what;
      const std::string text = stringValue(value, encoding);
      EXPECT_EQ(row.texts[i], text) << row.what << " id " << places[i].second;
      std::string olefileHex, ours;
      olefileLines >> olefileHex;
      // Two lowercase digits per byte, as Python's hex() writes them; the unsigned type keeps
      // bytes from 0x80 up from giving a negative index. These are UTF-8 bytes, while olefile
      // printed the stored ones, so the cp1252 row has to stay ASCII: an accented e would be c3a9
      // here and e9 there.
      for (unsigned char c : text) ours += "0123456789abcdef"[c >> 4], ours += "0123456789abcdef"[c & 15];
      EXPECT_EQ(olefileHex, ours) << row.what << " id " << places[i].second;
    }
    u32 olefileCodePage = 0;
    u64 olefileCreated = 0;
    // The last line of olefile.txt, reached once the loop has taken the six texts before it.
    olefileLines >> olefileCodePage >> olefileCreated;
    CPropVariant page, created;
    ASSERT_EQ(kcomSuccess, readId(summary, 1, &page));
    ASSERT_EQ(kcomSuccess, readId(summary, 12, &created));
    unsigned ourPage = 0;
    unsigned long long ourCreated = 0;
    EXPECT_TRUE(page.getPropertyUInt32Value(&ourPage));
    EXPECT_TRUE(created.getPropertyFiletimeValue(&ourCreated));
    // The page is checked against the table as well as olefile; agreement between the readers
    // alone would not show that the module chose the page this row is meant to cover.
    EXPECT_EQ(row.codePage, ourPage) << row.what;
    EXPECT_EQ(olefileCodePage, ourPage) << row.what;
    EXPECT_EQ(kCreated, ourCreated) << row.what;
    // olefile gives whole seconds since 1601.
    EXPECT_EQ(olefileCreated, ourCreated / 10000000) << row.what;
  }
}

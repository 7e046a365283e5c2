// The generic record fields of a page (CBaseAssetStore::
// readAssetBaseInformation) as the test store reads them into a recording
// information object, and the halves of the almost-unique asset ID
// (AlmostUniqueAssetID.h) that the stores share.

#include <gtest/gtest.h>

#include <set>

#include "AlmostUniqueAssetID.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "PageStoreTestSupport.h"
#include "RecordingAssetInformation.h"

namespace {

// 2023-11-14 22:13:20 UTC, and the same day without its 22 hours.
constexpr u32 kCreated = 1700000000u;
constexpr u32 kCreatedDayStart = 1699920800u;
// 23:15:25 of the same day, and that day's 00:15:25.
constexpr u32 kModified = 1700003725u;
constexpr u32 kModifiedWithoutHours = 1699920925u;

std::string fieldKey(const _GUID& field) { return CXString(field).getCharBuf(); }

// An entry of a ZIP archive as the host of a page, with a path that can be
// made unreadable.
class CZipEntryHost final : public CDatedAsset, public IZipAssetAccess {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IZipAssetAccess) {
      *out = static_cast<IZipAssetAccess*>(this);
      return kcomSuccess;
    }
    return CDatedAsset::QueryInterface(iid, out);
  }
  u32 AddRef() override { return CDatedAsset::AddRef(); }
  u32 Release() override { return CDatedAsset::Release(); }
  tResultCode getNameInContainer(unsigned short** out) override {
    return CXString("image1.png").getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode isCrypted(int* crypted) override {
    *crypted = 0;
    return kcomSuccess;
  }
  tResultCode getSizes(u64*, u64*) override { return kcomNotImplemented; }
  tResultCode getPathname(u16** path) override {
    *path = nullptr;
    return readable && CXString("word/media/image1.png").getNewUString(path) ? kcomSuccess : kcomFailure;
  }
  tResultCode getComment(u16**) override { return kcomNotImplemented; }
  tResultCode getHostAsset(IAssetAccess**) override { return kcomNotImplemented; }

  bool readable = true;
};

struct tInformationCase {
  const char* what;
  unsigned pageIndex;
  std::set<std::string> refused;
  // Expected values; -1 / empty for a field left unset.
  long long identity;
  long long pageNumber;
  const char* assetName;
  const char* documentName;
  bool dated;
};

// Reads the page's fields through the store into a new record.
void readInto(IAssetAccess* access, RecordingAssetInformation* record) {
  EXPECT_EQ(kcomSuccess,
            Held<CTestPageStore>().as<IAssetStore>(IID_IAssetStore)->readAssetInformation(access, record));
}

void expectFields(const tInformationCase& c, RecordingAssetInformation& record) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(c.identity >= 0, record.has(g_fidAlmostUniqueAssetID));
  if (c.identity >= 0) {
    EXPECT_EQ(int(u32(c.identity)), record.integer(g_fidAlmostUniqueAssetID));
  }
  EXPECT_EQ(c.pageNumber >= 0, record.has(g_fidPageNumber));
  if (c.pageNumber >= 0) {
    EXPECT_EQ(c.pageNumber, record.integer(g_fidPageNumber));
  }
  EXPECT_EQ(c.assetName, record.has(g_fidAssetName) ? record.string(g_fidAssetName) : "<unset>");
  EXPECT_EQ(c.documentName, record.has(g_fidDocumentName) ? record.string(g_fidDocumentName) : "<unset>");
  EXPECT_EQ(c.dated, record.has(g_fidAssetCreationDate));
  EXPECT_EQ(c.dated, record.has(g_fidAssetModificationID));
}

}  // namespace

TEST_F(PageStoreTest, APageGetsItsGenericFieldsFromItsHostAndIndex) {
  const std::string unique = fieldKey(g_fidAlmostUniqueAssetID), number = fieldKey(g_fidPageNumber),
                    document = fieldKey(g_fidDocumentName);
  const std::set<std::string> undated = {fieldKey(g_fidAssetCreationDate), fieldKey(g_fidAssetModificationDate),
                                         unique, fieldKey(g_fidAssetModificationID)};
  const tInformationCase cases[] = {
      {"every field", 3, {}, kCreatedDayStart + 3, 3, "Page 3 of book.indd", "book.indd", true},
      {"page index 0", 0, {}, kCreatedDayStart, -1, "Page 0 of book.indd", "book.indd", true},
      {"a page number alone", 4, {unique}, kCreatedDayStart + 4, 4, "Page 4 of book.indd", "book.indd", true},
      {"neither identity nor page number", 4, {unique, number}, -1, -1, "Page 4 of book.indd", "book.indd", true},
      {"no document name", 2, {document}, kCreatedDayStart + 2, 2, "Page 2 of book.indd", "<unset>", true},
      {"no date nor ID field", 2, undated, -1, -1, "Page 2 of book.indd", "<unset>", false},
  };
  for (const tInformationCase& c : cases) {
    CNamedDatedAsset host("book.indd");
    host.created = kCreated;
    host.modified = kModified;
    RecordingAssetInformation record;
    record.refused = c.refused;
    readInto(page(&host, c.pageIndex), &record);
    expectFields(c, record);
    if (!c.dated) {
      EXPECT_EQ(1u, record.countValues()) << c.what << ": the name alone";
      continue;
    }
    EXPECT_EQ(kCreated, record.date(g_fidAssetCreationDate));
    EXPECT_EQ(kModified, record.date(g_fidAssetModificationDate));
    CXString text;
    ASSERT_EQ(1, CStringUtils::formatDateTimeUniversal(kModifiedWithoutHours, &text));
    EXPECT_EQ(text.getUTF8String(), record.string(g_fidAssetModificationID)) << c.what;
    EXPECT_EQ(":15:25", record.string(g_fidAssetModificationID).substr(13)) << "minutes and seconds kept";
  }
}

TEST_F(PageStoreTest, CreationTimesOfOneDayThatDifferByWholeHoursGiveOneIdentity) {
  std::set<int> identities;
  for (u32 created : {kCreatedDayStart, kCreatedDayStart + 3600, kCreated}) {
    CNamedDatedAsset host("book.indd");
    host.created = created;
    RecordingAssetInformation record;
    readInto(page(&host, 1), &record);
    identities.insert(record.integer(g_fidAlmostUniqueAssetID));
  }
  EXPECT_EQ(std::set<int>{int(kCreatedDayStart + 1)}, identities);
}

TEST_F(PageStoreTest, APageOfAFileHostGetsTheFilesDates) {
  const tAccessRef host = file("book.indd");
  unsigned created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, host->getAssetDates(&created, &modified));
  RecordingAssetInformation record;
  readInto(page(host, 2), &record);
  EXPECT_EQ("Page 2 of book.indd", record.string(g_fidAssetName));
  EXPECT_EQ(int(withoutHoursOfDay(created) + 2), record.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(modified, record.date(g_fidAssetModificationDate));
}

TEST_F(PageStoreTest, InsideAZipEntryTheIdentityIsThePathsHashPlusTheIndex) {
  struct tCase {
    const char* what;
    bool readable;
    unsigned pageIndex;
    int identity;
  } const cases[] = {
      {"a readable path", true, 2, 166574140 + 2},
      {"an unreadable path", false, 2, 2},
      {"an unreadable path, page 0", false, 0, 0},
  };
  for (const tCase& c : cases) {
    CZipEntryHost entry;
    entry.readable = c.readable;
    RecordingAssetInformation record;
    readInto(page(&entry, c.pageIndex), &record);
    EXPECT_EQ(c.identity, record.integer(g_fidAlmostUniqueAssetID)) << c.what;
    EXPECT_EQ("image1.png", record.string(g_fidDocumentName)) << c.what;
  }
}

TEST_F(PageStoreTest, AnEntryOfARealArchiveHostsAPage) {
  ASSERT_TRUE(python("doc.zip", "z.writestr('word/media/image1.png', b'picture')\n"));
  const tAccessRef entry = this->entry("doc.zip", "word/media/image1.png");
  ASSERT_TRUE(entry);
  RecordingAssetInformation record;
  readInto(page(entry, 3), &record);
  EXPECT_EQ(166574140 + 3, record.integer(g_fidAlmostUniqueAssetID));
  EXPECT_EQ(3, record.integer(g_fidPageNumber));
  EXPECT_EQ(nameOf(entry), record.string(g_fidDocumentName));
}

TEST_F(PageStoreTest, AFailingReadOfThePageSkipsWhatItCannotHave) {
  CNamedDatedAsset nameless("");
  RecordingAssetInformation record;
  readInto(page(&nameless, 1), &record);
  EXPECT_FALSE(record.has(g_fidAssetName));
  EXPECT_FALSE(record.has(g_fidDocumentName));
  EXPECT_TRUE(record.has(g_fidAlmostUniqueAssetID));

  RecordingAssetInformation untouched;
  readInto(page(nullptr, 1), &untouched);
  EXPECT_EQ(0u, untouched.countValues()) << "a page without host has neither name nor dates";
}

TEST(AlmostUniqueAssetID, TheNameHashWrapsAt32BitsAndKeepsTheSignOfTheDividend) {
  const std::pair<const char*, int32> cases[] = {
      {"", 1},
      {"a", 149},
      {"\xC3\xA9", -555},
      {"word/media/image1.png", 166574140},
      {"Pictures/100002010000040000000300.png", 993060427},
      {"zzzzzzzzzzzzzzzzzzzz", 1684300898},
      {"\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF\xC3\xBF", 1158075531},
  };
  for (const auto& [key, hash] : cases) EXPECT_EQ(hash, almostUniqueNameHash(CXString(key))) << key;
}

TEST(AlmostUniqueAssetID, TheHoursOfTheDayAreTakenOutMinutesAndSecondsKept) {
  const std::pair<u32, u32> cases[] = {
      {0, 0}, {3599, 3599}, {3600, 0}, {kCreated, kCreatedDayStart}, {86399, 3599}, {0xFFFFFFFFu, 0xFFFFFFFFu - 21600u},
  };
  for (const auto& [seconds, expected] : cases) EXPECT_EQ(expected, withoutHoursOfDay(seconds)) << seconds;
}

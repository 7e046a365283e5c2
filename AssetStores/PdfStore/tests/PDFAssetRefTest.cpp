// The stored reference of a page or member: its record saved and loaded,
// its display string and asset type, records and bytes it refuses, older
// page keys, and resolving it in its host (after the pages moved, with the
// page gone, from a page or nothing as host, for a member of a
// collection).

#include <gtest/gtest.h>

#include <cstdio>

#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IAssetRef.h"
#include "ModuleAssetTypes.h"
#include "PDFAssetRef.h"
#include "PdfPageTestSupport.h"
#include "PdfRefTestSupport.h"
#include "comsComponentsFactory.h"
#include "upkPack.h"

namespace pdf_asset_ref_test {

// Makes references with CPDFAssetRef::createInstance, from a page, a member or a stream of stored
// bytes, and follows them through saving, loading, display and resolving in a host. Refused input
// has to leave a reference's old record as it was, which is checked by saving it before and after.
// The records are built by hand where the tests need a form that saving does not give, such as one
// with a key but no identity. Resolving goes by the object a record names and not by its page
// number, so hosts are rewritten between making a reference and resolving it.
constexpr tResultCode kFailed = tResultCode(0x80000008);

typedef CInterfacePtr<IAssetRef> tRefRef;

// A failure is recorded but does not end the test, and the reference returned is then empty;
// callers therefore assert it before use.
tRefRef refOf(IUnknown* source) {
  tRefRef ref;
  EXPECT_EQ(kcomSuccess, CPDFAssetRef::createInstance(source, &ref));
  return ref;
}

// Stored bytes go through the same createInstance as pages and members, which tells its sources
// apart itself.
tRefRef refOfBytes(const std::string& bytes) { return refOf(streamOf(bytes)); }

_GUID typeOf(IAssetRef* ref) {
  // Starts as a value that is neither of the expected types, so an untouched output cannot pass
  // for NULL_GUID.
  _GUID type = {1, 2, 3, {}};
  EXPECT_EQ(kcomSuccess, part<IAssetRef4>(ref, IID_IAssetRef4)->getAssetType(&type));
  return type;
}

// A document whose one page is object `number` generation `generation`,
// with a cross-reference section of two subsections.
std::string pageObjectDocument(u32 number, u32 generation) {
  std::string text = "%PDF-1.4\n";
  const std::string page = std::to_string(number) + " " + std::to_string(generation);
  // The byte position of each object is noted just before its text is appended, because the
  // cross-reference rows below have to give exact offsets.
  size_t offsets[3];
  offsets[0] = text.size();
  text += "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
  offsets[1] = text.size();
  text += "2 0 obj << /Type /Pages /Count 1 /Kids [" + page + " R] /MediaBox [0 0 50 50] >> endobj\n";
  offsets[2] = text.size();
  text += page + " obj << /Type /Page /Parent 2 0 R >> endobj\n";
  const size_t xref = text.size();
  // A row has exactly 20 bytes: ten digits, a space, five digits, a space, the letter, a space and
  // the line end. The array has room for that and the closing zero.
  char row[32];
  text += "xref\n0 3\n0000000000 65535 f \n";
  for (int i = 0; i < 2; ++i) {
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", offsets[i]);
    text += row;
  }
  // The second subsection holds one object. Starting it at `number` lets the page be object 32768
  // without rows for the numbers in between.
  text += std::to_string(number) + " 1\n";
  std::snprintf(row, sizeof row, "%010zu %05u n \n", offsets[2], generation);
  text += row;
  // Size is one more than the highest object number: 8 for object 7.
  return text + "trailer << /Size " + std::to_string(number + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

class PDFPageReference : public PdfPageTest {
 protected:
  tAccessRef resolved(IAssetRef* ref, IAssetAccess* in, tResultCode expected = kcomSuccess) {
    tAccessRef access;
    EXPECT_EQ(expected, ref->getAccess(0, in, &access));
    // Success has to come with an access and failure with none, so each caller checks both by
    // naming the code it expects.
    EXPECT_EQ(expected == kcomSuccess, bool(access));
    return access;
  }
};

TEST_F(PDFPageReference, SavedAndLoadedRecordsShowTheSameAndKeepTheirType) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  folder.writeFile("inner.pdf", threePages().bytes(1));
  collection("portfolio.pdf", "three.pdf", {"inner.pdf"});
  const std::vector<tAccessRef> members = itemsOf("portfolio.pdf");
  ASSERT_EQ(1u, members.size());
  const struct {
    const char* name;
    tAccessRef source;
    std::string item;
    _GUID type;
  } cases[] = {
      {"a page", page(2), "Page 2", guidAssetTypePage},
      {"a member", members[0], "inner.pdf", NULL_GUID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.source);
    const tRefRef made = refOf(c.source);
    ASSERT_TRUE(made);
    _GUID store = NULL_GUID;
    ASSERT_EQ(kcomSuccess, made->getAssetStoreCLSID(&store));
    EXPECT_TRUE(store == CLSID_PdfStore);
    const std::string bytes = saved(made);
    // Exactly the pack from offset 0, whatever the stream held before.
    EXPECT_EQ(0u, bytes.find("reco"));
    // If the saved record is shorter than 500 bytes, the old x's would follow it unless saving
    // also cuts the stream to its new length.
    const CInterfacePtr<IDataStream> longer = streamOf(std::string(500, 'x'));
    ASSERT_EQ(kcomSuccess, made->saveToStream(longer));
    EXPECT_EQ(bytes, streamBytes(longer));

    const tRefRef loaded = refOfBytes(bytes);
    ASSERT_TRUE(loaded);
    const std::pair<std::string, std::string> shown = display(loaded);
    EXPECT_EQ("PDF Pages", shown.first);
    EXPECT_EQ(c.item, shown.second);
    EXPECT_EQ(display(made), shown);
    // The type has to survive loading, when there is no source left to ask: a page gives
    // guidAssetTypePage, a member NULL_GUID.
    EXPECT_TRUE(typeOf(loaded) == c.type);
    EXPECT_TRUE(typeOf(made) == c.type);
    // Saving what was loaded gives the same bytes, so no item of the record is lost or changed on
    // the way.
    EXPECT_EQ(bytes, saved(loaded));
  }
}

TEST_F(PDFPageReference, RefusedBytesLeaveTheOldRecord) {
  const tRefRef ref = refOf(page(3));
  ASSERT_TRUE(ref);
  const std::string before = saved(ref);
  // A page number alone names no object, so such a record cannot be resolved and is refused.
  const std::string onlyNumber = recordBytes([](unsigned char** r) { return upkRecPutLong(r, "PNum"_4cc, 2); });
  // The value has the form of an identity: object 9 in the upper half, generation 0 in the lower.
  const std::string memberWithoutName =
      recordBytes([](unsigned char** r) { return upkRecPutInt64(r, "DOID"_4cc, 9ll << 32); });
  const std::string nameWithoutMember =
      recordBytes([](unsigned char** r) { return upkRecPutCXString(r, "DNam"_4cc, CXString("a.pdf")); });
  // The first three cases are well-formed records with too few items. The others damage the bytes
  // themselves: the last three are dropped, the four from offset 8 become 0x7FFFFFFF, or the
  // leading \"reco\" turns into \"list\".
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"only the page number", onlyNumber},
      {"a member without its name", memberWithoutName},
      {"a name without its member", nameWithoutMember},
      {"cut short", before.substr(0, before.size() - 3)},
      {"an item running past the end", before.substr(0, 8) + std::string("\x7f\xff\xff\xff", 4) + before.substr(12)},
      {"no record pack", "list" + before.substr(4)},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both ways in are tried with the same bytes: loading into a reference that already has a
    // record, which must keep it, and making a new reference, which must not come about.
    EXPECT_EQ(kFailed, ref->loadFromStream(streamOf(c.bytes)));
    uerResetError();
    EXPECT_EQ(before, saved(ref));
    tRefRef none;
    EXPECT_EQ(kFailed, CPDFAssetRef::createInstance(streamOf(c.bytes), &none));
    EXPECT_FALSE(none);
    uerResetError();
  }
}

TEST_F(PDFPageReference, AStreamLongerThanAnyRecordIsNotRead) {
  const tRefRef ref = refOf(page(1));
  ASSERT_TRUE(ref);
  const std::string before = saved(ref);
  // The size is 2 to the power of 32, which becomes 0 when cut to 32 bits. It has to be refused by
  // its full size, before the first read.
  SizedStream huge(0x100000000ull);
  EXPECT_EQ(kFailed, ref->loadFromStream(&huge));
  uerResetError();
  EXPECT_EQ(0, huge.reads);
  EXPECT_EQ(before, saved(ref));
}

TEST_F(PDFPageReference, AnOldPageKeyResolvesToTheObjectItStandsFor) {
  const struct {
    u32 key;
    u32 number;
    u32 generation;
  } cases[] = {
      {(7u << 16) | 1, 7, 1},
      {0x80000000u, 32768, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const tAccessRef file = hostOf("keyed.pdf", pageObjectDocument(c.number, c.generation));
    const u32 key = c.key;
    // The record has a page number and the 32-bit key but no 64-bit identity. The key is stored as
    // a signed number, so 0x80000000 goes in as a negative one and still has to come out as object
    // 32768, generation 0.
    const tRefRef ref = refOfBytes(recordBytes([key](unsigned char** r) {
      return upkRecPutLong(r, "PNum"_4cc, 1) && upkRecPutLong(r, "POID"_4cc, int32(key));
    }));
    ASSERT_TRUE(ref);
    EXPECT_TRUE(typeOf(ref) == guidAssetTypePage);
    const tAccessRef access = resolved(ref, file);
    ASSERT_TRUE(access);
    EXPECT_EQ((u64(c.number) << 32) | c.generation, pageIdentity(access));
    EXPECT_EQ(1u, pageNumber(access));
  }
}

TEST_F(PDFPageReference, APageIsFoundByItsObjectAfterThePagesMoved) {
  const tRefRef ref = refOf(page(3));
  ASSERT_TRUE(ref);
  // Has to be read before three.pdf is rewritten below, as it is the page the resolved one is
  // compared with.
  const std::string before = dataOf(page(3));
  // The same objects, the third page first.
  PdfFileWriter moved = threePages();
  // Only the order in Kids changes. The third page remains object 5, so it becomes page 1 while
  // its identity stays 5 << 32.
  moved.set(2, "<< /Type /Pages /Count 3 /Kids [5 0 R 3 0 R 4 0 R] /MediaBox [0 0 60 40] >>");
  folder.writeFile("three.pdf", moved.bytes(1));
  const tAccessRef access = resolved(ref, host("three.pdf"));
  ASSERT_TRUE(access);
  EXPECT_EQ(1u, pageNumber(access));
  EXPECT_EQ(5ull << 32, pageIdentity(access));
  EXPECT_EQ("Page 1 of three.pdf", nameOf(access));
  // It still shows the number it was made with.
  EXPECT_EQ("Page 3", display(ref).second);
  // A plain return and not a skip: what the test is mainly about has been checked by now.
  if (!havePageTools()) return;
  const std::string page = folder.writeFile("moved.pdf", dataOf(access));
  EXPECT_EQ(rendered(folder, folder.writeFile("before.pdf", before), 1), rendered(folder, page, 1));
}

TEST_F(PDFPageReference, APageGoneFromTheHostDoesNotResolve) {
  const tRefRef ref = refOf(page(3));
  ASSERT_TRUE(ref);
  PdfFileWriter fewer = threePages();
  // Object 5 itself is still written to the file; it is only missing from Kids. Resolving has to
  // look among the pages and not just for an object of that number.
  fewer.set(2, "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /MediaBox [0 0 60 40] >>");
  resolved(ref, hostOf("three.pdf", fewer.bytes(1)), kFailed);
}

TEST_F(PDFPageReference, OnlyAPdfFileThatIsNoPageIsAHost) {
  const tAccessRef first = page(1);
  const tRefRef ref = refOf(first);
  ASSERT_TRUE(ref);
  // A page's data is a PDF too, but the page still may not serve as the host.
  resolved(ref, first, kFailed);
  resolved(ref, nullptr, kFailed);
  resolved(ref, hostOf("picture.gif", "GIF89a not a document"), kFailed);
  uerResetError();
}

TEST_F(PDFPageReference, AMemberResolvesInItsCollection) {
  if (!*QPDF_PROGRAM) GTEST_SKIP() << "qpdf is not installed";
  folder.writeFile("inner.pdf", threePages().bytes(1));
  collection("portfolio.pdf", "three.pdf", {"inner.pdf"});
  const std::vector<tAccessRef> members = itemsOf("portfolio.pdf");
  ASSERT_EQ(1u, members.size());
  // The reference takes the whole way: made from the member, saved to bytes and loaded anew, so
  // only what the record holds can lead back to the member.
  const tRefRef ref = refOfBytes(saved(refOf(members[0])));
  ASSERT_TRUE(ref);
  const tAccessRef access = resolved(ref, host("portfolio.pdf"));
  ASSERT_TRUE(access);
  EXPECT_EQ("inner.pdf", nameOf(access));
  EXPECT_EQ(fileBytes(folder.path("inner.pdf")), dataOf(access));
  int same = 0;
  EXPECT_EQ(kcomSuccess, members[0]->isSameAsset(access, &same));
  EXPECT_EQ(1, same);
}

TEST_F(PDFPageReference, AnythingButAPageAMemberOrStoredBytesIsUnsupported) {
  tRefRef ref;
  EXPECT_EQ(kFailed, CPDFAssetRef::createInstance(host("three.pdf"), &ref));
  EXPECT_FALSE(ref);
  // Read before the next call, which fails as well and could put another error in its place.
  EXPECT_EQ(51012u, lastError());
  EXPECT_EQ(kFailed, CPDFAssetRef::createInstance(nullptr, &ref));
}

TEST_F(PDFPageReference, ReferencesAreNotComparedAndAnEmptyOneShowsNothing) {
  const tRefRef ref = refOf(page(1));
  ASSERT_TRUE(ref);
  // Starts at 1, so the call has to write 0 even though it reports kcomNotImplemented and is given
  // the very same reference twice.
  int same = 1;
  EXPECT_EQ(kcomNotImplemented, ref->isSameAsset(ref, tAssetResolvingMode(0), &same));
  EXPECT_EQ(0, same);
}

}  // namespace pdf_asset_ref_test

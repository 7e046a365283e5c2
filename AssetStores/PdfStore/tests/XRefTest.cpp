// Cross-reference entries, lists and trailers, and their written forms.

#include "XRef.h"

#include <gtest/gtest.h>

#include <string>

#include "PdfTestSupport.h"

namespace {

// Twenty bytes: ten offset digits, a space, five generation digits, a space, the type, a space and
// the carriage return. Entry zero alone carries generation 65535, as the head of the free list.
const std::string kFirstEntry = "0000000000 65535 f \r";
const std::string kFreeEntry = "0000000000 00000 f \r";

std::string writtenList(const CXRefList& list, int compact) {
  return writtenBytes([&](IDataStream* s) { return list.writeObject(s, compact); });
}

TEST(XRefTest, AFreshListIsWrittenEntryByEntry) {
  CXRefList list;
  ASSERT_EQ(1, list.newList(3));
  // A new list counts entry zero among its three, so the header reads "0 3", and the two others
  // start free with offset and generation 0.
  EXPECT_EQ("xref\r0 3\r" + kFirstEntry + kFreeEntry + kFreeEntry, writtenList(list, 0));
}

TEST(XRefTest, EachEntryIsTwentyBytes) {
  CXRefEntry entry;
  // Ten digits fill the offset field without padding, while generation 7 has to be padded to
  // 00007.
  entry.m_offset = 1234567890;
  entry.m_generation = 7;
  entry.m_type = 'n';
  const std::string bytes = writtenBytes([&](IDataStream* s) { return entry.writeObject(s); });
  EXPECT_EQ("1234567890 00007 n \r", bytes);
  EXPECT_EQ(20u, bytes.size());
}

TEST(XRefTest, AnEntryIsInUseWhenNotFreeAndGivenAnOffset) {
  struct Case {
    char type;
    u32 offset;
    bool used;
  };
  // Both conditions must hold. The pair 'o' with 9 shows that the type is tested for not being
  // 'f', not for being 'n'.
  const Case cases[] = {{'n', 15, true}, {'n', 0, false}, {'f', 15, false}, {'o', 0, false}, {'o', 9, true}};
  for (const Case& c : cases) {
    CXRefEntry entry;
    entry.m_type = c.type;
    entry.m_offset = c.offset;
    EXPECT_EQ(c.used, entry.isUsed()) << c.type << " " << c.offset;
  }
}

TEST(XRefTest, CompactWritingListsEntryZeroAndTheUsedEntriesByNewNumber) {
  CXRefList list;
  ASSERT_EQ(1, list.newList(5));
  // The new numbers reverse the order: old entry 4 becomes 1 and old entry 1 becomes 2, so offset
  // 400 is written before 100. The header counts 3, entry zero and the two used ones. Entry 2 has
  // offset 0, so its new number 9 leaves no gap.
  list[1].m_type = 'n', list[1].m_offset = 100, list[1].m_newNumber = 2;
  list[2].m_type = 'o', list[2].m_offset = 0, list[2].m_newNumber = 9;  // not in use
  list[3].m_type = 'f', list[3].m_offset = 300;
  list[4].m_type = 'n', list[4].m_offset = 400, list[4].m_newNumber = 1;
  EXPECT_EQ("xref\r0 3\r" + kFirstEntry + "0000000400 00000 n \r" + "0000000100 00000 n \r", writtenList(list, 1));
  // The map runs from new number to old index: {1, 4} says that new object 1 is old entry 4.
  std::map<u32, u32> used;
  ASSERT_EQ(1, list.getUsedObjectIndexes(&used));
  EXPECT_EQ((std::map<u32, u32>{{1, 4}, {2, 1}}), used);
}

TEST(XRefTest, ResizingKeepsEntriesAndTheIndexOffset) {
  CXRefList list;
  ASSERT_EQ(1, list.newList(3));
  list[2].m_type = 'n', list[2].m_offset = 77;
  // With three entries an index offset of 3 is still accepted; 4 is refused and leaves the 3 in
  // place.
  ASSERT_EQ(1, list.setIndexOffset(3));
  EXPECT_EQ(0, list.setIndexOffset(4));
  EXPECT_EQ(3u, list.getIndexOffset());
  ASSERT_EQ(1, list.resizeList(5));
  u32 count = 0;
  list.countEntries(&count);
  EXPECT_EQ(5u, count);
  EXPECT_EQ(3u, list.getIndexOffset());
  EXPECT_EQ(65535u, list[0].m_generation);
  EXPECT_EQ(77u, list[2].m_offset);
  EXPECT_EQ('f', list[4].m_type);
  ASSERT_EQ(1, list.resizeList(2));
  list.countEntries(&count);
  EXPECT_EQ(2u, count);
  // Disposing clears the index offset as well as the entries, and the list can then be set up
  // again with newList.
  list.disposeList();
  list.countEntries(&count);
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0u, list.getIndexOffset());
  ASSERT_EQ(1, list.newList(1));
  EXPECT_EQ("xref\r0 1\r" + kFirstEntry, writtenList(list, 0));
}

TEST(XRefTest, AFailingWriteStopsTheSection) {
  CXRefList list;
  ASSERT_EQ(1, list.newList(3));
  // Nothing is in use in this list, so the compact form holds entry zero alone; both forms must
  // stop at a failed write.
  for (int compact : {0, 1})
    expectEveryWriteFailureStops([&](IDataStream* s) { return list.writeObject(s, compact); },
                                 writtenList(list, compact));
}

std::string writtenTrailer(CXRefTrailer& trailer, int withKeyword) {
  return writtenBytes([&](IDataStream* s) { return trailer.writeObject(s, withKeyword); });
}

TEST(XRefTest, ATrailerWithSizeAndRootAlone) {
  CXRefTrailer trailer;
  trailer.m_size = 10;
  trailer.m_root = pdfMakeObjID(1, 0);
  // The keyword flag adds the "trailer" line and the dictionary brackets. Info, Encrypt, Prev and
  // ID leave no line when they are not set.
  EXPECT_EQ("trailer\r<<\r/Size 10\r/Root 1 0 R\r>>\r", writtenTrailer(trailer, 1));
  EXPECT_EQ("/Size 10\r/Root 1 0 R\r", writtenTrailer(trailer, 0));
}

TEST(XRefTest, ATrailerWithEveryEntryWritesEachOnceInOrder) {
  CXRefTrailer trailer;
  trailer.m_size = 12;
  trailer.m_root = pdfMakeObjID(1, 0);
  trailer.m_info = pdfMakeObjID(11, 0);
  trailer.m_encrypt = pdfMakeObjID(9, 2);
  trailer.m_previous = 4711;
  // The length is passed because these are raw bytes, not text; the hex type makes 01 AB come out
  // as <01AB>.
  trailer.m_id1.setData("\x01\xAB", 2);
  trailer.m_id1.setType(kPDFTextHex);
  trailer.m_id2.setData("\xFF", 1);
  trailer.m_id2.setType(kPDFTextHex);
  const std::string whole =
      "trailer\r<<\r/Size 12\r/Root 1 0 R\r/Info 11 0 R\r/Encrypt 9 2 R\r/Prev 4711\r/ID [<01AB><FF>]\r>>\r";
  EXPECT_EQ(whole, writtenTrailer(trailer, 1));
  expectEveryWriteFailureStops([&](IDataStream* s) { return trailer.writeObject(s, 1); }, whole);
  // The copy has to carry both IDs with their hex type to give the same text.
  CXRefTrailer copy(trailer);
  EXPECT_EQ(whole, writtenTrailer(copy, 1));
  // After init the optional entries are gone again, but Size and Root are written even when zero.
  trailer.init();
  EXPECT_EQ("/Size 0\r/Root 0 0 R\r", writtenTrailer(trailer, 0));
}

TEST(XRefTest, TheFileEndPointsAtItsTableAndEndsWithOrWithoutALineEnd) {
  CXRefList list;
  list.newList(2);
  list[1].m_offset = 15;
  list[1].m_type = 'n';
  CXRefTrailer trailer;
  trailer.init();
  trailer.m_size = 2;
  trailer.m_root = pdfMakeObjID(1, 0);
  const std::string table = "xref\r0 2\r0000000000 65535 f \r0000000015 00000 n \r";
  const std::string end = "trailer\r<<\r/Size 2\r/Root 1 0 R\r>>\rstartxref\r7\r%%EOF";
  for (bool lineEnd : {true, false}) {
    const auto write = [&](IDataStream* s) {
      // "%PDF-1\r" is 7 bytes long, so the table starts at offset 7, the number expected after
      // startxref. The && passes on a failure in the header as well.
      return CPDFObject::writeChars(s, "%PDF-1\r") && pdfWriteFileEnd(s, list, 0, &trailer, lineEnd);
    };
    const std::string whole = "%PDF-1\r" + table + end + (lineEnd ? "\r" : "");
    EXPECT_EQ(whole, writtenBytes(write)) << lineEnd;
    expectEveryWriteFailureStops(write, whole);
  }
}

TEST(XRefTest, TheStreamListsGrowAndSum) {
  CWList widths;
  for (u32 w : {1u, 4u, 2u}) widths.append(w);
  EXPECT_EQ(7u, widths.getSum());
  EXPECT_EQ(3u, widths.count());
  widths.removeAll();
  EXPECT_EQ(0u, widths.getSum());
  EXPECT_EQ(0u, widths.count());
  CIndexList indexes;
  // The last item is read back to show that growing to 300 keeps index and value together.
  for (u32 i = 0; i < 300; ++i) indexes.append({i, 1});
  EXPECT_EQ(300u, indexes.count());
  EXPECT_EQ(299u, indexes[299].first);
}

}  // namespace

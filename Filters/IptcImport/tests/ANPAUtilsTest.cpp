// The IIM record editor (ANPAUtils.h) over records built byte by byte in
// memory streams: the two length forms, the framework header, the end of a
// record at padding and at damaged lengths, and sorted insertion.

#include "ANPAUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestStreams.h"
#include "ommMemory.h"

namespace {

// One dataset in the standard form.
std::string dataset(int record, int number, const std::string& data) {
  // Marker, record, dataset number, then the length in two bytes, high byte first: 300 bytes give
  // 0x01 0x2C. The form holds for up to 32767 bytes; longer data need the extended header, which
  // the tests spell out by hand.
  return std::string{'\x1c', char(record), char(number), char(data.size() >> 8), char(data.size())} + data;
}

// A memory stream that starts with the given record. Its `bytes` stay open to the tests, which
// compare them after each edit.
class CRecord final : public MemoryStream {
 public:
  explicit CRecord(std::string record) { bytes = std::move(record); }
};

// The (record, dataset, data) of every dataset read from the start.
std::vector<std::pair<std::pair<int, int>, std::string>> readAll(CANPAUtils& editor, IDataStream* stream) {
  std::vector<std::pair<std::pair<int, int>, std::string>> found;
  // Starting at recordStart skips a framework header and lets a test read the same stream again
  // after an edit or an earlier walk.
  stream->setPos(editor.recordStart());
  tAnpaItem item{};
  unsigned char** data = nullptr;
  while (editor.anpaGetNextItem(&item, &data)) {
    // The size comes from the handle, so zero bytes inside the data are kept. The caller owns the
    // handle of each dataset and frees it.
    found.push_back({{item.record, item.dataset}, std::string(reinterpret_cast<char*>(*data), ommGetHdlSize(data))});
    ommDisposeHdl(data);
  }
  return found;
}

// 32767 is 0x7FFF, the last length with a clear top bit. From 32768 on, the length field holds
// 0x8004 and the real length follows in four bytes: 40000 is 00 00 9C 40.
TEST(ANPAUtils, WritesTheStandardFormUpTo32767BytesAndTheExtendedFormAbove) {
  const struct {
    u64 length;
    std::string header;
  } cases[] = {
      {0, std::string("\x1c\x02\x78\x00\x00", 5)},
      {32767, std::string("\x1c\x02\x78\x7f\xff", 5)},
      {32768, std::string("\x1c\x02\x78\x80\x04\x00\x00\x80\x00", 9)},
      {40000, std::string("\x1c\x02\x78\x80\x04\x00\x00\x9c\x40", 9)},
  };
  for (const auto& expected : cases) {
    CRecord stream("");
    CANPAUtils editor(&stream, 0);
    const std::string data(expected.length, 'd');
    ASSERT_EQ(1, editor.appendItem(2, 120, data.data(), expected.length)) << expected.length;
    EXPECT_EQ(expected.header + data, stream.bytes) << expected.length;
    // Reading back proves that the reader understands both header forms, not only that the writer
    // produced the expected bytes.
    const auto read = readAll(editor, &stream);
    ASSERT_EQ(1u, read.size()) << expected.length;
    EXPECT_EQ(data, read[0].second) << expected.length;
  }
  CRecord stream("");
  CANPAUtils editor(&stream, 0);
  const char byte = 'x';
  // The buffer holds a single byte while the length claims far more, so the editor has to refuse
  // before it touches the data, and the stream must stay empty.
  EXPECT_EQ(0, editor.insertNewItem(2, 120, &byte, CANPAUtils::kMaxDataLength + 1));
  EXPECT_EQ("", stream.bytes);
}

// Damage ends the walk but does not lose the datasets in front of it, hence the count of 2 in the
// first five cases. In the second, the length says 9 where 5 bytes remain; in the fifth, four
// bytes are too few for a header. Only 0x8004 announces an extended length here: 0x8002 is a plain
// length of 32770.
TEST(ANPAUtils, TheRecordEndsAtTheFirstByteThatIsNoDatasetOrDoesNotFit) {
  const std::string two = dataset(2, 5, "name") + dataset(2, 25, "key");
  const struct {
    const char* what;
    std::string bytes;
    size_t datasets;
  } cases[] = {
      {"padding", two + std::string(6, '\0'), 2},
      {"a length past the end", two + std::string("\x1c\x02\x78\x00\x09" "short", 10), 2},
      {"an extended length past the end", two + std::string("\x1c\x02\x78\x80\x04\xff\xff\xff\xff" "x", 10), 2},
      {"an extended length cut off", two + std::string("\x1c\x02\x78\x80\x04\x00", 6), 2},
      {"four bytes left", two + std::string("\x1c\x02\x78\x00", 4), 2},
      {"another top-bit length is a plain one", std::string("\x1c\x02\x78\x80\x02", 5) + std::string(0x8002, 'l'), 1},
  };
  for (const auto& test : cases) {
    CRecord stream(test.bytes);
    CANPAUtils editor(&stream, 0);
    EXPECT_EQ(test.datasets, readAll(editor, &stream).size()) << test.what;
  }
}

// The header is 1C 01 3C 00. An empty dataset 1:60 starts with the same four bytes, followed by
// another 00, and must still count as the first dataset of a stand-alone record, so these four
// bytes alone do not decide.
TEST(ANPAUtils, TheFrameworkHeaderIsSkippedAndReported) {
  const struct {
    const char* what;
    std::string bytes;
    int embedded;
    u64 start;
    size_t datasets;
  } cases[] = {
      {"header and a dataset", std::string("\x1c\x01\x3c\x00", 4) + dataset(2, 0, "\x00\x02"), 1, 4, 1},
      {"the header alone", std::string("\x1c\x01\x3c\x00", 4), 1, 4, 0},
      {"a stand-alone record", dataset(1, 60, "") + dataset(2, 0, "\x00\x02"), 0, 0, 2},
      {"shorter than the header", std::string("\x1c\x01\x3c", 3), 0, 0, 0},
  };
  for (const auto& test : cases) {
    CRecord stream(test.bytes);
    CANPAUtils editor(&stream, 0);
    // This and the 99 below are values that no case expects, so an output the call leaves unset
    // makes the test fail.
    int embedded = -1;
    ASSERT_EQ(1, editor.anpaIsProbablyEmbeddedData(&embedded));
    EXPECT_EQ(test.embedded, embedded) << test.what;
    EXPECT_EQ(test.start, editor.recordStart()) << test.what;
    u64 position = 99;
    stream.getPos(&position);
    EXPECT_EQ(test.start, position) << test.what << ": the stream is left at the start";
    EXPECT_EQ(test.datasets, readAll(editor, &stream).size()) << test.what;
  }
}

// The third 2:25 dataset stands behind the caption, so deleting all of them has to search the
// whole record and not just a run of neighbours. With `all` at 0 only "a" goes, and hasItem still
// finds "b".
TEST(ANPAUtils, FindsAndDeletesTheFirstOrEveryDatasetOfItsNumbers) {
  const std::string record = dataset(2, 5, "name") + dataset(2, 25, "a") + dataset(2, 25, "b") +
                             dataset(2, 120, "caption") + dataset(2, 25, "c");
  for (const int all : {0, 1}) {
    CRecord stream(record);
    CANPAUtils editor(&stream, 0);
    int found = 0;
    ASSERT_EQ(1, editor.hasItem(2, 25, &found));
    EXPECT_EQ(1, found);
    ASSERT_EQ(1, editor.deleteItem(2, 25, all));
    const std::string expected = all ? dataset(2, 5, "name") + dataset(2, 120, "caption")
                                     : dataset(2, 5, "name") + dataset(2, 25, "b") + dataset(2, 120, "caption") +
                                           dataset(2, 25, "c");
    EXPECT_EQ(expected, stream.bytes) << all;
    ASSERT_EQ(1, editor.hasItem(2, 25, &found));
    EXPECT_EQ(all ? 0 : 1, found);
  }
  CRecord stream(record);
  CANPAUtils editor(&stream, 0);
  // Deleting what is not there succeeds and changes nothing. writeRow relies on this, as it
  // deletes a field's datasets before inserting without asking whether there are any.
  ASSERT_EQ(1, editor.deleteItem(2, 101, 1));
  EXPECT_EQ(record, stream.bytes) << "no such dataset";
}

// A new dataset goes behind those with equal numbers, which keeps keywords in the order they are
// written, and before the first greater one. The record number counts first: 1:90 comes before
// 2:5. 2:122 goes in front of the padding, since a reader stops there and would not reach anything
// behind it.
TEST(ANPAUtils, InsertsInSortedPlaceInFrontOfPadding) {
  const std::string padding(3, '\0');
  const std::string record = dataset(2, 5, "name") + dataset(2, 25, "old") + dataset(2, 120, "caption") + padding;
  const struct {
    int record;
    int number;
    std::string expected;
  } cases[] = {
      {2, 25, dataset(2, 5, "name") + dataset(2, 25, "old") + dataset(2, 25, "new") + dataset(2, 120, "caption") + padding},
      {1, 90, dataset(1, 90, "new") + dataset(2, 5, "name") + dataset(2, 25, "old") + dataset(2, 120, "caption") + padding},
      {2, 122, dataset(2, 5, "name") + dataset(2, 25, "old") + dataset(2, 120, "caption") + dataset(2, 122, "new") + padding},
  };
  for (const auto& test : cases) {
    CRecord stream(record);
    CANPAUtils editor(&stream, 0);
    ASSERT_EQ(1, editor.insertItem(u8(test.record), u8(test.number), "new", 3)) << test.number;
    EXPECT_EQ(test.expected, stream.bytes) << test.number;
  }
  // 2:0 sorts before the caption, but the lowest place is offset 4, not 0: the header has to stay
  // in front of the record.
  CRecord stream(std::string("\x1c\x01\x3c\x00", 4) + dataset(2, 120, "caption"));
  CANPAUtils editor(&stream, 0);
  ASSERT_EQ(1, editor.insertItem(2, 0, "\x00\x02", 2));
  EXPECT_EQ(std::string("\x1c\x01\x3c\x00", 4) + dataset(2, 0, std::string("\x00\x02", 2)) + dataset(2, 120, "caption"),
            stream.bytes)
      << "behind the framework header";
}

// Both edits must report 0 when the stream fails. writeAssetInformation turns that into
// kcomFailure before it replaces the asset's content, as it edits a memory copy.
TEST(ANPAUtils, AFailingStreamFailsTheEdit) {
  CRecord stream(dataset(2, 25, "a"));
  stream.failAt = 7;
  CANPAUtils editor(&stream, 0);
  EXPECT_EQ(0, editor.insertItem(2, 30, "x", 1));
  stream.failAt = 8;
  EXPECT_EQ(0, editor.deleteItem(2, 25, 1));
}

}  // namespace

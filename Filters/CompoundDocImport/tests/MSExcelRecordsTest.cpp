// BIFF records and strings over record streams built byte by byte here,
// read from the memory streams of the built OrvanComponents: logical
// records with CONTINUE runs, the end-of-file record, streams cut short,
// strings crossing CONTINUE boundaries, segment bookkeeping, and the
// record dump.

#include "MSExcelRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BiffRecordBuilder.h"
#include "CInterfacePtr.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

using namespace std::string_literals;

namespace {

using biff::le16;
using biff::le32;
using biff::record;

const std::string kEndOfFile = record(kBIFFEndOfFile, "");

CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (stream && !bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

std::vector<unsigned short> listed(const CListOf<unsigned short>& list) {
  return std::vector<unsigned short>(list.elements, list.elements + list.count);
}

void fill(CListOf<unsigned short>* list, const std::vector<unsigned short>& values) {
  list->removeAll();
  for (unsigned short value : values) list->append(value);
}

struct Record {
  int ok = 0;
  unsigned short type = 0;
  std::string data;
  unsigned long long position = 0;
  std::vector<unsigned short> segments;
};

Record next(CMSExcelRecordIterator& records) {
  Record got;
  CListOf<unsigned short> segments;
  unsigned char* data = nullptr;
  got.ok = records.getNextLogicalRecord(&got.type, &data, &got.position, &segments);
  if (got.ok) {
    got.data.assign(reinterpret_cast<const char*>(data), ommGetPtrSize(data));
    ommDisposePtr(data);
  } else {
    EXPECT_EQ(nullptr, data);
  }
  got.segments = listed(segments);
  return got;
}

std::string pattern(size_t size, char first) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(first + i);
  return bytes;
}

}  // namespace

TEST(MSExcelRecords, ARecordTakesTheDataOfTheContinueRunBehindIt) {
  const std::string label = pattern(20, 'a'), first = pattern(10, 'A'), second = pattern(6, '0');
  const std::string bytes = record(0x0809, pattern(16, 'b')) + record(0x0204, label) + record(kBIFFContinue, first) +
                            record(kBIFFContinue, second) + record(0x0203, "12345678") +
                            // An end-of-file record whose length claims data it does not have.
                            le16(kBIFFEndOfFile) + le16(2560);
  CMSExcelRecordIterator records;
  ASSERT_EQ(1, records.initialize(streamOf(bytes), 0));
  EXPECT_EQ(0x0809, next(records).type);
  const Record logical = next(records);
  ASSERT_EQ(1, logical.ok);
  EXPECT_EQ(0x0204, logical.type);
  EXPECT_EQ(label + first + second, logical.data);
  EXPECT_EQ(20u, logical.position);
  EXPECT_EQ((std::vector<unsigned short>{20, 10, 6}), logical.segments);
  const Record number = next(records);
  EXPECT_EQ(0x0203, number.type);
  EXPECT_EQ(std::vector<unsigned short>{8}, number.segments);
  // The end-of-file record comes back on every later call.
  for (int call = 0; call < 3; ++call) {
    const Record end = next(records);
    ASSERT_EQ(1, end.ok);
    EXPECT_EQ(kBIFFEndOfFile, end.type);
    EXPECT_EQ("", end.data);
    EXPECT_EQ(std::vector<unsigned short>{0}, end.segments);
    EXPECT_EQ(bytes.size() - 4, end.position);
  }
  records.reset();
  EXPECT_EQ(0x0809, next(records).type);
}

TEST(MSExcelRecords, ARecordWithoutAHeaderAfterItOrCutShortFails) {
  struct Case {
    const char* what;
    std::string tail;
  } const cases[] = {
      {"the last record of the stream", record(0x0204, "abc")},
      {"data running past the stream", record(0x0204, "abc").substr(0, 5)},
      {"a continue record running past the stream", record(0x0204, "abc") + record(kBIFFContinue, "xyz").substr(0, 6)},
      {"a header cut short", record(0x0204, "abc") + "\x3C"},
  };
  for (const Case& row : cases) {
    CMSExcelRecordIterator records;
    records.initialize(streamOf(record(0x0809, "bof") + row.tail), 0);
    ASSERT_EQ(1, next(records).ok) << row.what;
    // A failed record leaves the position: the next call fails alike.
    for (int call = 0; call < 2; ++call) {
      const Record failed = next(records);
      EXPECT_EQ(0, failed.ok) << row.what;
      EXPECT_TRUE(failed.segments.empty()) << row.what;
    }
  }
}

TEST(MSExcelStrings, StringsAreDecodedAcrossTheirRecordParts) {
  struct Case {
    const char* what;
    int byteCount;
    tBIFFVersion version;
    std::string bytes;
    std::vector<unsigned short> segments;
    int ok;
    std::u16string text;
    size_t consumed;
    std::vector<unsigned short> segmentsAfter;
  } const cases[] = {
      {"8-bit characters ending the record, the rest in UTF-16 after an option byte",
       0,
       kBIFF8,
       le16(5) + "\x00"s + "ab" + "\x01"s + "c\0d\0e\0"s,
       {5, 7},
       1,
       u"abcde",
       12,
       {}},
      {"runs and an extended part passed over",
       0,
       kBIFF8,
       le16(3) + "\x0C"s + le16(2) + le32(10) + "xyz" + std::string(18, 'r') + "TAIL",
       {34},
       1,
       u"xyz",
       30,
       {4}},
      {"16-bit characters", 0, kBIFF8, le16(2) + "\x01"s + "\xE9\x00\x3A\x26"s, {7}, 1, u"\u00E9\u263A", 7, {}},
      {"LF becomes CR", 0, kBIFF8, le16(3) + "\x00"s + "a\nb", {6}, 1, u"a\rb", 6, {}},
      {"before BIFF8 there is no option byte", 1, kBIFF5, "\x03"s + "\xE9t\xE9", {4}, 1, u"\u00E9t\u00E9", 4, {}},
      {"an empty string", 0, kBIFF8, le16(0) + "\x00"s, {3}, 1, u"", 3, {}},
      {"segments running out while characters remain", 0, kBIFF8, le16(5) + "\x00"s + "abcdefgh", {6}, 0, u"", 0, {6}},
      {"the next part running out", 0, kBIFF8, le16(5) + "\x00"s + "ab" + "\x00"s + "c", {5, 2}, 0, u"", 0, {5, 2}},
      {"runs past the record", 0, kBIFF8, le16(1) + "\x08"s + le16(1000) + "x", {6}, 0, u"", 0, {6}},
      {"an extended size of 4 GB", 0, kBIFF8, le16(1) + "\x04"s + le32(0xFFFFFFFF) + "x", {8}, 0, u"", 0, {8}},
      {"a 16-bit character split by the record boundary",
       0,
       kBIFF8,
       le16(2) + "\x01"s + "a\0b" + "\x01"s + "\0"s,
       {6, 2},
       0,
       u"",
       0,
       {6, 2}},
      {"no bytes at all", 0, kBIFF8, "", {}, 0, u"", 0, {}},
  };
  for (const Case& row : cases) {
    std::string bytes = row.bytes + "guard";
    unsigned char* const start = reinterpret_cast<unsigned char*>(bytes.data());
    unsigned char* position = start;
    CListOf<unsigned short> segments;
    fill(&segments, row.segments);
    CXString text("kept");
    EXPECT_EQ(row.ok, getString(row.byteCount, row.version, &position, &segments, &text)) << row.what;
    EXPECT_EQ(row.consumed, size_t(position - start)) << row.what;
    EXPECT_EQ(row.segmentsAfter, listed(segments)) << row.what;
    const std::u16string expected = row.ok ? row.text : u"kept";
    EXPECT_EQ(CXString(reinterpret_cast<const unsigned short*>(expected.c_str())).getUTF8String(), text.getUTF8String())
        << row.what;
  }
}

TEST(MSExcelStrings, AWorkbooksSharedStringsAndLabelReadInOrder) {
  CMSExcelRecordIterator records;
  records.initialize(streamOf(biff::sampleWorkbook()), 0);
  ASSERT_EQ(0x0809, next(records).type);
  CListOf<unsigned short> segments;
  unsigned short type = 0;
  unsigned char* data = nullptr;
  unsigned long long at = 0;
  ASSERT_EQ(1, records.getNextLogicalRecord(&type, &data, &at, &segments));
  EXPECT_EQ(0x00FC, type);
  ListMinusSimple(&segments, 8);
  unsigned char* position = data + 8;
  CXString first, second;
  EXPECT_EQ(1, getString(0, kBIFF8, &position, &segments, &first));
  EXPECT_EQ(1, getString(0, kBIFF8, &position, &segments, &second));
  EXPECT_EQ("Sales", first.getUTF8String());
  EXPECT_EQ("Nord", second.getUTF8String());
  EXPECT_EQ(0u, segments.count);
  ommDisposePtr(data);
  const Record label = next(records);
  ASSERT_EQ(0x0204, label.type);
  std::string labelData = label.data;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(labelData.data()) + 6;
  CListOf<unsigned short> rest;
  fill(&rest, {u16(label.data.size() - 6)});
  CXString text;
  EXPECT_EQ(1, getString(0, kBIFF8, &bytes, &rest, &text));
  EXPECT_EQ("a\rb", text.getUTF8String());
  EXPECT_EQ(kBIFFEndOfFile, next(records).type);
}

TEST(MSExcelStrings, SegmentListsAreConsumedFromTheFront) {
  struct Case {
    std::vector<unsigned short> before;
    int count;
    std::vector<unsigned short> after;
  } const cases[] = {
      {{2, 4, 9}, 7, {8}}, {{2, 4, 9}, 20, {}}, {{2, 4, 9}, 2, {4, 9}}, {{2, 4, 9}, 0, {2, 4, 9}}, {{}, 3, {}},
  };
  for (const Case& row : cases) {
    CListOf<unsigned short> segments;
    fill(&segments, row.before);
    EXPECT_EQ(1, ListMinusSimple(&segments, row.count)) << row.count;
    EXPECT_EQ(row.after, listed(segments)) << row.count;
  }

  struct Offset {
    int offset;
    int ok;
    int rest;
  } const offsets[] = {{7, 0, -1}, {6, 0, -1}, {15, 1, 0}, {20, 1, 5}};
  CListOf<unsigned short> segments;
  fill(&segments, {2, 4, 9});
  for (const Offset& row : offsets) {
    int rest = -1;
    EXPECT_EQ(row.ok, SimpleMinusList(row.offset, &segments, &rest)) << row.offset;
    EXPECT_EQ(row.rest, rest) << row.offset;
  }

  CStringOptions options;
  EXPECT_EQ(4, getStringOptions(0x0D, &options));
  EXPECT_EQ(1u, options.highByte);
  EXPECT_EQ(4u, options.extended);
  EXPECT_EQ(8u, options.rich);
  EXPECT_EQ(0, getStringOptions(0x08, &options));
  EXPECT_EQ(0u, options.highByte);

  CListOf<unsigned short> copy;
  copy.append(1);
  ASSERT_EQ(1, copyCList(segments, &copy));
  EXPECT_EQ((std::vector<unsigned short>{1, 2, 4, 9}), listed(copy));
}

TEST(MSExcelDiagnostics, ARecordIsDumpedWithItsNameSizeAndBytes) {
  std::string data;
  for (int i = 0; i < 20; ++i) data += char(i * 13);
  FILE* const file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  const unsigned long long size = data.size();
  dumpRecord(file, 0x0809, size, reinterpret_cast<unsigned char*>(data.data()), 1);
  dumpRecord(file, 0x1234, 0, nullptr, 0);
  std::rewind(file);
  std::string written;
  for (int c; (c = std::fgetc(file)) != EOF;) written += char(c);
  std::fclose(file);
  const std::string dashes(35, '-');
  EXPECT_EQ(dashes + "\nRecord ID: 0x0809 (BEGIN_OF_FILE)\nRecord Data Size: 20\nRecord Data:\n" +
                "00 0d 1a 27 34 41 4e 5b 68 75 82 8f 9c a9 b6 c3 \nd0 dd ea f7 \n" + dashes + "\n" + dashes +
                "\nRecord ID: 0x1234 (Unknown)\nRecord Data Size: 0\n\n" + dashes + "\n",
            written);

  // The walks read what they are given and stop at its end.
  CInterfacePtr<IDataStream> stream = streamOf(record(0x0809, "bof") + record(0x0204, "x") + kEndOfFile);
  findRecordsInStream(stream, 0);
  dumpStreamToFile(stream);
  dumpDataToFile();
  dumpRecordsInStream();
}

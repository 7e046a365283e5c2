// Records of a row block read from memory: for runs of the stream that
// hold all of it, none of it, or end inside a header or before the header
// after a record, the window hands out the records the stream iterator
// reads (types, bytes, parts, positions, the end-of-file record again and
// again, the failure past the stream's end), and its views share bytes that
// outlive the window.

#include "MSExcelRecordWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BiffRecordBuilder.h"
#include "CInterfacePtr.h"
#include "CompoundFileInMemory.h"

using namespace std::string_literals;

// Named, as the test program compiles its sources in batches.
namespace excel_record_window_test {

using biff::record;

struct Read {
  int ok = 0;
  unsigned short type = 0;
  std::string data;
  std::vector<unsigned short> parts;
  unsigned long long position = 0, after = 0;

  bool operator==(const Read& other) const {
    return ok == other.ok && type == other.type && data == other.data && parts == other.parts &&
           position == other.position && after == other.after;
  }
};

void PrintTo(const Read& read, std::ostream* out) {
  *out << "ok " << read.ok << " type " << read.type << " at " << read.position << " then " << read.after
       << " size " << read.data.size() << " parts " << read.parts.size();
}

Read fromWindow(const CMSExcelRecordWindow& window, unsigned long long at) {
  Read got;
  CMSExcelRecordView view;
  got.after = at;
  got.ok = window.read(&got.after, &view);
  if (got.ok) {
    got.type = view.type();
    got.data.assign(reinterpret_cast<const char*>(view.data()), view.size());
    got.parts.assign(view.parts(), view.parts() + view.partCount());
    got.position = view.position();
  }
  return got;
}

Read fromIterator(IDataStream* stream, unsigned long long at) {
  Read got;
  CMSExcelRecordIterator records;
  records.initialize(stream, at);
  tBIFFRecord record;
  got.ok = readLogicalRecord(&records, &record);
  got.after = got.ok ? records.position() : at;
  if (got.ok) {
    got.type = record.type;
    got.data.assign(record.data.begin(), record.data.end());
    got.parts.assign(record.segments.elements, record.segments.elements + record.segments.count);
    got.position = record.position;
  }
  return got;
}

// A ROW, a LABEL, a LABEL with a CONTINUE part, a DBCELL and an EOF whose
// length is not 0.
const std::string kStream = record(0x0208, std::string(16, '\x11')) + record(0x0204, "label"s) +
                            record(0x0204, "split"s) + record(0x003C, "\0on"s) + record(0x00D7, "\1\0\0\0\2\0"s) +
                            record(0x000A, "xy"s);

TEST(MSExcelRecordWindow, HandsOutTheRecordsTheStreamIteratorReads) {
  const CInterfacePtr<IDataStream> stream = memoryStreamOf(kStream);
  const unsigned long long size = kStream.size();
  const struct {
    const char* name;
    unsigned long long start, end;
  } windows[] = {
      {"whole_stream", 0, size},
      {"nothing_held", 0, 0},
      {"ending_inside_the_second_header", 0, 20 + 2},
      {"ending_before_the_header_after_the_first", 0, 20},
      {"starting_inside_the_first_record", 5, size},
      {"reaching_past_the_stream", 0, size + 100},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    CMSExcelRecordWindow window;
    ASSERT_EQ(1, window.initialize(stream, w.start, w.end));
    unsigned long long at = 0;
    for (int i = 0; i < 7; ++i) {
      const Read expected = fromIterator(stream, at);
      const Read got = fromWindow(window, at);
      EXPECT_EQ(expected, got) << "record " << i;
      if (!got.ok) break;
      at = got.after;
    }
    EXPECT_EQ(kBIFFEndOfFile, fromWindow(window, at).type);
    EXPECT_EQ(fromIterator(stream, size + 4), fromWindow(window, size + 4));
  }
}

TEST(MSExcelRecordWindow, ViewsKeepTheirBytesAfterTheWindowGoes) {
  CMSExcelRecordView view;
  {
    CMSExcelRecordWindow window;
    ASSERT_EQ(1, window.initialize(memoryStreamOf(kStream), 0, kStream.size()));
    unsigned long long at = 20;
    ASSERT_EQ(1, window.read(&at, &view));
  }
  EXPECT_EQ("label", std::string(reinterpret_cast<const char*>(view.data()), view.size()));
  CMSExcelRecordView copy = view;
  EXPECT_TRUE(copy.sameBytes(view));
  CListOf<unsigned short> parts;
  parts.append(5);
  CMSExcelRecordView other;
  ASSERT_EQ(1, other.assign(0x0204, {'l', 'a', 'b', 'e', 'l'}, parts));
  EXPECT_TRUE(other.sameBytes(view));
  ASSERT_EQ(1, other.assign(0x0204, {'l', 'a', 'b', 'e', 'L'}, parts));
  EXPECT_FALSE(other.sameBytes(view));
}

}  // namespace excel_record_window_test

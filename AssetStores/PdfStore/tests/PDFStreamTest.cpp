// The stream container: its data handle, locking and appending, copying a
// range of another stream, the filter names of applyFilter, a chain of
// filters, and the objects of an object stream.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "DecodeParams.h"
#include "FilterTestSupport.h"
#include "PDFImage.h"
#include "PDFStream.h"

namespace {

using std::string;

string streamData(CPDFStream& stream) {
  const u32 size = stream.getSize();
  const unsigned char* bytes = stream.getDataPtr();
  string data = bytes ? string(reinterpret_cast<const char*>(bytes), size) : "<none>";
  stream.releaseDataPtr();
  return data;
}

// newStream drops earlier contents, so a used stream can be filled again. A failed ASSERT leaves
// only this function, not the test that called it.
void fill(CPDFStream* stream, const string& data) {
  ASSERT_TRUE(stream->newStream(0));
  ASSERT_TRUE(stream->appendPtr(data.data(), u32(data.size())));
}

TEST(PDFStreamTest, DataIsCreatedAppendedLockedAndResized) {
  CPDFStream stream;
  EXPECT_EQ(0u, stream.getSize());
  EXPECT_EQ(nullptr, stream.getDataPtr());
  // Appending to a stream without data creates the data first; newStream is not required.
  EXPECT_TRUE(stream.appendPtr("abc", 3));
  EXPECT_EQ("abc", streamData(stream));
  unsigned char* outer = stream.getDataPtr();
  ASSERT_NE(nullptr, outer);
  EXPECT_TRUE(ommGetHdlLock(stream.m_data));
  // Locks nest: the second call returns the same pointer and needs its own release. After the one
  // release below, the outer lock still holds.
  EXPECT_EQ(outer, stream.getDataPtr());
  stream.releaseDataPtr();
  EXPECT_FALSE(stream.appendPtr("d", 1)) << "appended while locked";
  EXPECT_FALSE(stream.resizeStream(4000)) << "resized while locked";
  EXPECT_TRUE(stream.resizeStream(3)) << "the same size succeeds at once";
  stream.releaseDataPtr();
  EXPECT_FALSE(ommGetHdlLock(stream.m_data));
  CTestHandle tail;
  tail.set("def");
  EXPECT_TRUE(stream.appendHdl(tail.get()));
  EXPECT_EQ("abcdef", streamData(stream));
  // Shrinking keeps the leading bytes.
  EXPECT_TRUE(stream.resizeStream(2));
  EXPECT_EQ("ab", streamData(stream));

  // These settings are made only so that newStream can be seen to clear them.
  stream.setStreamType(CPDFText("XRef"));
  stream.setStreamObjID(pdfMakeObjID(4, 0));
  stream.setObjStmInfo(3, 20);
  stream.addWListEntry(1);
  stream.addIndexListEntry({0, 5});
  ASSERT_TRUE(stream.newStream(5));
  u32 count = 0;
  EXPECT_TRUE(stream.countObjects(&count));
  // The 3 objects set above are forgotten, and the count falls back to 1.
  EXPECT_EQ(1u, count);
  EXPECT_TRUE(stream.getStreamType().isEmpty());
  EXPECT_EQ(0u, stream.getStreamObjID());
  EXPECT_EQ(0u, stream.getWList().count());
  EXPECT_EQ(0u, stream.getIndexList().count());
  // A new stream of a given size starts filled with zero bytes.
  EXPECT_EQ(string(5, '\0'), streamData(stream));
}

TEST(PDFStreamTest, CopyingARangeFailsOutsideTheSource) {
  CPDFStream source;
  fill(&source, "0123456789");
  // The end is exclusive: 2 to 5 copies bytes 2, 3 and 4. An end past the source is cut to its
  // size, so 4 to 100 gives six bytes. Starting exactly at the size, 10, succeeds with nothing,
  // while 11 or an end below the offset fails.
  const struct {
    u32 offset, end;
    std::optional<string> expected;
  } cases[] = {
      {0, 0xFFFFFFFF, string("0123456789")},
      {2, 5, string("234")},
      {4, 100, string("456789")},
      {10, 0xFFFFFFFF, string()},
      {11, 0xFFFFFFFF, std::nullopt},
      {6, 5, std::nullopt},
  };
  for (const auto& c : cases) {
    CPDFStream copy;
    // Old contents show both that a copy replaces rather than appends, and that a failed one
    // leaves the target untouched.
    fill(&copy, "old");
    const int copied = copy.copyDataFrom(source, c.offset, c.end);
    EXPECT_EQ(c.expected, copied ? std::optional<string>(streamData(copy)) : std::nullopt) << c.offset;
    if (!copied) {
      EXPECT_EQ("old", streamData(copy));
    }
  }
}

// Returns nullopt when the filter fails, which keeps failure apart from a filter that yields no
// bytes.
std::optional<string> afterFilter(const string& name, const string& data, const CDecodeParams* params = nullptr) {
  CPDFStream stream;
  fill(&stream, data);
  if (!stream.applyFilter(CPDFText(name.c_str()), nullptr, params)) return std::nullopt;
  return streamData(stream);
}

TEST(PDFStreamTest, FiltersAreChosenByTheirFullOrShortCaseSensitiveNames) {
  // Crypt passes data through unchanged when no parameters are given, but must refuse a crypt
  // filter name it cannot apply.
  CDecodeParams otherCrypt;
  otherCrypt.m_crypt.setChars("StdCF");
  // In the run-length rows the byte 0xFE is 254, which repeats the next byte 257 - 254 = 3 times,
  // and 0x80 ends the data.
  const struct {
    const char* name;
    string data;
    const CDecodeParams* params;
    std::optional<string> expected;
  } cases[] = {
      {"ASCII85Decode", "9jqo^~>", nullptr, string("Man ")},
      {"A85", "9jqo^~>", nullptr, string("Man ")},
      {"ASCIIHexDecode", "41>", nullptr, string("A")},
      {"AHx", "41>", nullptr, string("A")},
      {"RunLengthDecode", "\xFEx\x80", nullptr, string("xxx")},
      {"RL", "\xFEx\x80", nullptr, string("xxx")},
      {"asciihexdecode", "41>", nullptr, std::nullopt},
      {"ahx", "41>", nullptr, std::nullopt},
      {"JBIG2Decode", "anything", nullptr, std::nullopt},
      {"NoSuchDecode", "anything", nullptr, std::nullopt},
      {"Crypt", "kept as it is", nullptr, string("kept as it is")},
      {"Crypt", "kept as it is", &otherCrypt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, afterFilter(c.name, c.data, c.params)) << c.name;
  CPDFStream empty;
  EXPECT_FALSE(empty.applyFilter(CPDFText("AHx"), nullptr, nullptr)) << "no data";
}

TEST(PDFStreamTest, AChainDecodesEachFilterOnThePreviousResult) {
  // Hexadecimal text of a Flate stream of PNG Up rows.
  const string rows =
      "\x02"
      "abc\x02"
      "\x01\x01\x01";
  // compressBound gives the largest size the result can need; compress then sets size to the real
  // one, and the string is cut to it before it is turned into hexadecimal.
  uLongf size = compressBound(uLong(rows.size()));
  string deflated(size, '\0');
  ASSERT_EQ(Z_OK, compress(reinterpret_cast<Bytef*>(deflated.data()), &size,
                           reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size())));
  deflated.resize(size);
  string hex;
  for (unsigned char byte : deflated) hex += "0123456789ABCDEF"[byte >> 4], hex += "0123456789ABCDEF"[byte & 15];
  hex += '>';
  CDecodeParams params;
  // With 3 columns each row is a tag byte and 3 data bytes. Tag 2 adds the byte above: the first
  // row stays "abc", and the second adds 1 to each of its bytes, giving "bcd".
  params.m_flateLZW.m_predictor = 12;
  params.m_flateLZW.m_columns = 3;
  CPDFStream stream;
  fill(&stream, hex);
  // The filters run in decoding order, the outermost encoding first.
  for (const char* name : {"AHx", "FlateDecode"}) ASSERT_TRUE(stream.applyFilter(CPDFText(name), nullptr, &params));
  EXPECT_EQ("abcbcd", streamData(stream));
  // A predictor that fails fails the filter.
  params.m_flateLZW.m_predictor = 13;
  // The same deflated bytes decoded with predictor 12 above, so the failure comes from the
  // predictor and not from inflating.
  fill(&stream, deflated);
  EXPECT_FALSE(stream.applyFilter(CPDFText("Fl"), nullptr, &params));
}

// Gives an object as "<position>:<bytes>", the position counted from the start of the data. The
// pointer received lies inside the stream's own data, so it must be used before the stream
// changes.
std::optional<string> objectAt(CPDFStream& stream, u32 index) {
  const u8* bytes = nullptr;
  u32 length = 0;
  if (!stream.getIndObjDataPtr(index, &bytes, &length)) return std::nullopt;
  const unsigned char* data = stream.getDataPtr();
  stream.releaseDataPtr();
  return std::to_string(bytes - data) + ":" + string(reinterpret_cast<const char*>(bytes), length);
}

TEST(PDFStreamTest, ObjectStreamObjectsLieInsideTheDecodedData) {
  // The header holds pairs of object number and offset, and offsets count from First. Here First
  // is 8: object 0 runs from 8 + 0 up to the next offset, 8 + 4 = 12, and the last one from 12 to
  // the end at 17. An offset of 9 lands on 17, the end itself, and is already refused.
  const struct {
    const char* name;
    const char* type;
    u32 count, first;
    string data;
    u32 index;
    std::optional<string> expected;
  } cases[] = {
      {"first object", "ObjStm", 2, 8, "1 0 2 4 <<>>(abc)", 0, string("8:<<>>")},
      {"last object", "ObjStm", 2, 8, "1 0 2 4 <<>>(abc)", 1, string("12:(abc)")},
      {"index of N", "ObjStm", 2, 8, "1 0 2 4 <<>>(abc)", 2, std::nullopt},
      {"not an object stream", "XRef", 2, 8, "1 0 2 4 <<>>(abc)", 0, std::nullopt},
      {"next offset not above", "ObjStm", 2, 8, "1 4 2 4 <<>>(abc)", 0, std::nullopt},
      {"offset past the data", "ObjStm", 2, 8, "1 0 2 9 <<>>(abc)", 1, std::nullopt},
      {"next offset past the data", "ObjStm", 2, 8, "1 0 2 90 <>(abc)", 0, std::nullopt},
      {"First past the data", "ObjStm", 2, 80, "1 0 2 4 <<>>(abc)", 0, std::nullopt},
      {"pairs cut by First", "ObjStm", 2, 5, "1 0 2 4 <<>>(abc)", 1, std::nullopt},
      {"not a number", "ObjStm", 2, 8, "1 x 2 4 <<>>(abc)", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    CPDFStream stream;
    fill(&stream, c.data);
    stream.setStreamType(CPDFText(c.type));
    stream.setObjStmInfo(c.count, c.first);
    EXPECT_EQ(c.expected, objectAt(stream, c.index)) << c.name;
  }
  CPDFStream stream;
  fill(&stream, "1 0 x");
  stream.setStreamType(CPDFText("ObjStm"));
  u32 length = 0;
  // No count or First was set and no place for the pointer is given; the call must simply fail.
  EXPECT_FALSE(stream.getIndObjDataPtr(0, nullptr, &length));
}

// The header's offsets are read once, and again whenever the data or the
// header's place changes: a stream asked before it is decoded, then
// decoded, serves the decoded objects.
TEST(PDFStreamTest, ObjectOffsetsFollowTheDataTheyWereReadFrom) {
  CPDFStream stream;
  fill(&stream, "3120302032203420");  // "1 0 2 4 " in hexadecimal
  // The text has no closing ">", so the filter must also accept the end of the data as its end.
  // The 34 digits decode to 17 bytes.
  stream.appendPtr("3C3C3E3E2861626329", 18);  // "<<>>(abc)"
  stream.setStreamType(CPDFText("ObjStm"));
  stream.setObjStmInfo(2, 8);
  EXPECT_EQ(std::nullopt, objectAt(stream, 1)) << "the hexadecimal text holds no pairs at 8";
  ASSERT_TRUE(stream.applyFilter(CPDFText("AHx"), nullptr, nullptr));
  EXPECT_EQ(string("12:(abc)"), objectAt(stream, 1));
  // Moving First by one shifts the object to 9 + 4 = 13, which proves that the offsets are worked
  // out anew.
  stream.setObjStmInfo(2, 9);
  EXPECT_EQ(string("13:abc)"), objectAt(stream, 1));
  stream.setObjStmInfo(2, 8);
  ASSERT_TRUE(stream.resizeStream(11));
  EXPECT_EQ(std::nullopt, objectAt(stream, 1)) << "offset 4 past First lies past the cut data";
  // The data is now 11 + 5 = 16 bytes with "(" at 11, so position 12 starts at "a" and leaves four
  // bytes.
  ASSERT_TRUE(stream.appendPtr("(abc)", 5));
  EXPECT_EQ(string("12:abc)"), objectAt(stream, 1));
}

}  // namespace

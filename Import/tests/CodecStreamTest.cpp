// The decoding streams over data that gzip and bzip2 wrote: whole reads,
// reads across the decoder's block edges in any order, what is decoded
// once and served again without the source, reads past the end, the gzip
// member header's optional parts, its trailer's check, and members cut
// short or damaged. The
// codecs are those of the built OrvanComponents, made by class ID.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ByteTestSupport.h"
#include "CCodecStream.h"
#include "CGZipStream.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "TestFolder.h"
#include "TestStreams.h"

namespace codec_stream_test {

constexpr tResultCode kReadFailure = tResultCode(0x80000008);

// The source of the coded bytes, counting its reads.
class CountingSource : public MemoryStream {
 public:
  explicit CountingSource(std::string content) { bytes = std::move(content); }
  int32 read(void* buffer, u64 count) override {
    ++reads;
    return MemoryStream::read(buffer, count);
  }
  int reads = 0;
};

std::string header(u8 flags) { return std::string("\x1F\x8B\x08", 3) + char(flags) + std::string(6, '\0'); }

class CodecStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Compressible but not trivially, over many decoded blocks.
    for (int line = 0; text.size() < 100000; ++line) text += "line " + std::to_string(line * 7919 % 10007) + "\n";
    folder.writeFile("text.txt", text);
    gzipped = coded("gzip -c -n < text.txt");
    deflated = gzipped.substr(10);
  }
  std::string coded(const std::string& command) {
    const std::string line = "cd '" + folder.root() + "' && " + command + " > coded.out";
    EXPECT_EQ(0, std::system(line.c_str())) << line;
    std::ifstream in(folder.path("coded.out"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A gzip stream over `source`, or null.
  static CInterfacePtr<IDataStream> gzip(CountingSource& source) {
    CInterfacePtr<IDataStream> stream;
    if (!CGZipStream::newObject(&source, &stream)) {
      EXPECT_EQ(nullptr, stream.operator IDataStream*());
    }
    return stream;
  }
  static std::string readAt(IDataStream* stream, u64 position, u64 count) {
    std::string bytes(count, '\0');
    if (stream->setPos(position) != kcomSuccess || stream->read(bytes.data(), count) != kcomSuccess) return "<failed>";
    return bytes;
  }

  TestFolder folder;
  std::string text, gzipped, deflated;
};

TEST_F(CodecStreamTest, ReadsWhatGzipAndBzip2Wrote) {
  CountingSource named(coded("gzip -c -N text.txt | cat"));
  EXPECT_EQ(1, CGZipStream::isGZipStream(&named));
  const CInterfacePtr<IDataStream> fromGzip = gzip(named);
  ASSERT_TRUE(fromGzip);
  EXPECT_EQ(text, streamBytes(fromGzip));

  CountingSource bzipped(coded("bzip2 -c < text.txt"));
  EXPECT_EQ(0, CGZipStream::isGZipStream(&bzipped));
  CInterfacePtr<ICodec> codec;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CLSID_BZip2Codec, IID_ICodec, reinterpret_cast<void**>(&codec)));
  CInterfacePtr<IDataStream> fromBzip2;
  ASSERT_EQ(1, CCodecStream::newObject(&bzipped, 0, codec, &fromBzip2));
  EXPECT_EQ(text, streamBytes(fromBzip2));
}

// Pieces that start and end on either side of the 8192-byte blocks, read
// forwards, backwards and by relative moves.
TEST_F(CodecStreamTest, ReadsAnyPieceInAnyOrder) {
  CountingSource source(gzipped);
  const CInterfacePtr<IDataStream> stream = gzip(source);
  ASSERT_TRUE(stream);
  const struct {
    u64 position, count;
  } pieces[] = {{8190, 5}, {0, 1}, {3 * 8192 - 1, 8194}, {100, 20000}, {16384, 0}, {text.size() - 7, 7}, {5, 3}};
  for (const auto& piece : pieces) {
    EXPECT_EQ(text.substr(piece.position, piece.count), readAt(stream, piece.position, piece.count)) << piece.position;
  }
  u64 position = 0;
  ASSERT_EQ(kcomSuccess, stream->setPos(50000));
  ASSERT_EQ(kcomSuccess, stream->movePos(-30000));
  ASSERT_EQ(kcomSuccess, stream->getPos(&position));
  EXPECT_EQ(20000u, position);
  char four[4];
  ASSERT_EQ(kcomSuccess, stream->read(four, 4));
  EXPECT_EQ(text.substr(20000, 4), std::string(four, 4));
  ASSERT_EQ(kcomSuccess, stream->getPos(&position));
  EXPECT_EQ(20004u, position);
}

TEST_F(CodecStreamTest, ServesDecodedBytesAgainWithoutTheSource) {
  CountingSource whole(gzipped);
  const CInterfacePtr<IDataStream> read = gzip(whole);
  ASSERT_TRUE(read);
  EXPECT_EQ(text, readAt(read, 0, text.size()));
  const int reads = whole.reads;
  EXPECT_EQ(text.substr(0, 9000), readAt(read, 0, 9000));
  EXPECT_EQ(reads, whole.reads);

  // The size decodes everything, once.
  CountingSource sized(gzipped);
  const CInterfacePtr<IDataStream> measured = gzip(sized);
  ASSERT_TRUE(measured);
  const int headerReads = sized.reads;
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, measured->getSize(&size));
  EXPECT_EQ(text.size(), size);
  EXPECT_GT(sized.reads, headerReads);
  const int decodeReads = sized.reads;
  EXPECT_EQ(text, readAt(measured, 0, text.size()));
  EXPECT_EQ(decodeReads, sized.reads);
}

// Data that decode to more than the memory keeps move to the temporary
// file part way: pieces read before the move, across the bound and after
// it, and the first ones again, are the decoded bytes, and so is the whole.
TEST_F(CodecStreamTest, ReadsDataLargerThanTheMemoryItKeeps) {
  std::string large;
  while (large.size() < CCodecStream::kMemoryBound * 3 / 2) large += text;
  folder.writeFile("large.txt", large);
  CountingSource source(coded("gzip -c -n < large.txt"));
  const CInterfacePtr<IDataStream> stream = gzip(source);
  ASSERT_TRUE(stream);
  const u64 bound = CCodecStream::kMemoryBound;
  const struct {
    u64 position, count;
  } pieces[] = {{5, 300}, {bound - 10, 10}, {bound - 3, 9000}, {large.size() - 20, 20}, {0, 40}, {bound, 1}};
  for (const auto& piece : pieces) {
    EXPECT_EQ(large.substr(piece.position, piece.count), readAt(stream, piece.position, piece.count))
        << piece.position;
  }
  EXPECT_EQ(large, streamBytes(stream));
}

TEST_F(CodecStreamTest, ReadsPastTheEndFailAndCopyNothing) {
  CountingSource source(gzipped);
  const CInterfacePtr<IDataStream> stream = gzip(source);
  ASSERT_TRUE(stream);
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, stream->getSize(&size));
  std::string buffer(10, '#');
  ASSERT_EQ(kcomSuccess, stream->setPos(size - 4));
  EXPECT_EQ(kReadFailure, stream->read(buffer.data(), 10));
  EXPECT_EQ(std::string(10, '#'), buffer);
  u64 position = 0;
  ASSERT_EQ(kcomSuccess, stream->getPos(&position));
  EXPECT_EQ(size - 4, position);
  // A position far beyond, and a count that would wrap it.
  ASSERT_EQ(kcomSuccess, stream->setPos(~u64(0) - 2));
  EXPECT_EQ(kReadFailure, stream->read(buffer.data(), 10));
  EXPECT_EQ(text.substr(size - 4), readAt(stream, size - 4, 4));
}

// Only the first member of a multi-member file is read, and bytes behind
// its trailer are not looked at.
TEST_F(CodecStreamTest, ReadsTheFirstMemberOnly) {
  for (const std::string& behind : {gzipped, std::string("trailing garbage")}) {
    CountingSource source(gzipped + behind);
    const CInterfacePtr<IDataStream> stream = gzip(source);
    ASSERT_TRUE(stream);
    EXPECT_EQ(text, streamBytes(stream));
  }
}

TEST_F(CodecStreamTest, RefusesToBeWritten) {
  CountingSource source(gzipped);
  const CInterfacePtr<IDataStream> stream = gzip(source);
  ASSERT_TRUE(stream);
  EXPECT_EQ(kcomNotImplemented, stream->write("xyz", 3));
  EXPECT_EQ(kcomNotImplemented, stream->setSize(3));
  EXPECT_EQ(kcomNotImplemented, stream->flush());
  EXPECT_EQ(text, streamBytes(stream));
  EXPECT_EQ(gzipped, source.bytes);
}

TEST_F(CodecStreamTest, NeedsASourceAndACodecWithItsCompletion) {
  CountingSource source(deflated);
  CInterfacePtr<ICodec> codec;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(&codec)));
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(0, CCodecStream::newObject(nullptr, 0, codec, &stream));
  EXPECT_EQ(nullptr, stream.operator IDataStream*());
  EXPECT_EQ(0, CCodecStream::newObject(&source, 0, nullptr, &stream));
  EXPECT_EQ(nullptr, stream.operator IDataStream*());
}

// The optional header parts in their order, each moving the deflate data
// on; the data behind them decodes whatever the header holds.
TEST_F(CodecStreamTest, GzipHeaderFlags) {
  const struct {
    u8 flags;
    std::string parts;
    u64 offset;
  } cases[] = {
      {0x00, "", 10},
      {0x08 | 0x10, std::string("a.txt\0abc\0", 10), 20},
      {0x04, std::string("\x06\0abcdef", 8), 18},
      {0x02, "\x12\x34", 12},
      {0x04 | 0x08 | 0x10 | 0x02, std::string("\x01\0xn\0c\0\x12\x34", 9), 19},
      // Reserved bits and an empty name change nothing else.
      {0xE0 | 0x08, std::string("\0", 1), 11},
      // A name longer than the first read of a header.
      {0x08, std::string(9000, 'n') + '\0', 9011},
  };
  for (const auto& c : cases) {
    const std::string file = header(c.flags) + c.parts + deflated;
    u64 offset = 0;
    EXPECT_EQ(tGZipHeader::kValid, CGZipStream::deflateOffset(CByteReader(file.data(), file.size()), &offset));
    EXPECT_EQ(c.offset, offset) << int(c.flags);
    CountingSource source(file);
    const CInterfacePtr<IDataStream> stream = gzip(source);
    ASSERT_TRUE(stream) << int(c.flags);
    EXPECT_EQ(text, streamBytes(stream)) << int(c.flags);
  }
}

TEST_F(CodecStreamTest, RefusesHeadersCutShortOrForeign) {
  const struct {
    std::string file;
    tGZipHeader expected;
  } cases[] = {
      {"", tGZipHeader::kTruncated},
      {"\x1F\x8B", tGZipHeader::kTruncated},
      {header(0).substr(0, 9), tGZipHeader::kTruncated},
      {header(0x04) + "\x06", tGZipHeader::kTruncated},
      {header(0x04) + std::string("\x06\0abc", 5), tGZipHeader::kTruncated},
      {header(0x08) + "name without end", tGZipHeader::kTruncated},
      {header(0x10) + "comment", tGZipHeader::kTruncated},
      {header(0x02) + "\x12", tGZipHeader::kTruncated},
      {"\x1F\x8B\x07" + header(0).substr(3), tGZipHeader::kNotGZip},
      {"PK\x03\x04" + header(0).substr(4), tGZipHeader::kNotGZip},
  };
  for (const auto& c : cases) {
    u64 offset = 99;
    EXPECT_EQ(c.expected, CGZipStream::deflateOffset(CByteReader(c.file.data(), c.file.size()), &offset)) << &c - cases;
    EXPECT_EQ(0u, offset);
    CountingSource source(c.file);
    EXPECT_FALSE(gzip(source)) << &c - cases;
  }
  // A name that runs on past the most a header may take.
  CountingSource endless(header(0x08) + std::string(CGZipStream::kMostHeaderSize + 10, 'n') + '\0' + deflated);
  EXPECT_FALSE(gzip(endless));
}

// Cut short, damaged or empty behind the header, or decoded to bytes its
// trailer does not describe: reads and the size fail instead of looping,
// and what was decoded before the fault still reads.
TEST_F(CodecStreamTest, MembersCutShortOrDamagedFail) {
  const auto withByte = [&](size_t at, char value) {
    std::string file = gzipped;
    file[at] = value;
    return file;
  };
  const size_t trailer = gzipped.size() - 8;
  const std::string cases[] = {gzipped.substr(0, gzipped.size() / 2),
                               header(0),
                               header(0) + std::string(64, '\xFF') + deflated,
                               gzipped.substr(0, trailer),
                               gzipped.substr(0, trailer + 7),
                               withByte(trailer, char(gzipped[trailer] ^ 1)),
                               withByte(trailer + 4, char(gzipped[trailer + 4] + 1))};
  for (const std::string& file : cases) {
    CountingSource source(file);
    const CInterfacePtr<IDataStream> stream = gzip(source);
    ASSERT_TRUE(stream) << file.size();
    u64 size = 0;
    EXPECT_EQ(kReadFailure, stream->getSize(&size)) << file.size();
    // Past the decoded bytes, which a damaged trailer may leave whole.
    EXPECT_TRUE(readAt(stream, 0, text.size() + 1) == "<failed>") << file.size();
    EXPECT_EQ(kReadFailure, stream->getSize(&size)) << file.size();
  }
  CountingSource cut(gzipped.substr(0, gzipped.size() / 2));
  const CInterfacePtr<IDataStream> stream = gzip(cut);
  ASSERT_TRUE(stream);
  EXPECT_EQ(text.substr(0, 1000), readAt(stream, 0, 1000));
  EXPECT_TRUE(readAt(stream, 0, text.size()) == "<failed>");
  EXPECT_EQ(text.substr(10, 1000), readAt(stream, 10, 1000));
}

}  // namespace codec_stream_test

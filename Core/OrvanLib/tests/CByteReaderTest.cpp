// The bounded reader (CByteReader.h): integers of both byte orders, the
// failed mark of a read past the end and what it answers after, skips,
// seeks and sub-readers over a chunk's body.

#include "CByteReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const u8 kReaderBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(ByteReader, IntegersReadInEitherByteOrder) {
  CByteReader reader(kReaderBytes, sizeof kReaderBytes);
  EXPECT_EQ(0x01u, reader.readU8());
  EXPECT_EQ(0x0203u, reader.readBE16());
  EXPECT_EQ(0x07060504u, reader.readLE32());
  EXPECT_EQ(7u, reader.offset());
  EXPECT_EQ(2u, reader.left());
  EXPECT_EQ(0x070809u, CByteReader(kReaderBytes + 6, 3).readBE24());
  EXPECT_EQ(0x0102030405060708u, CByteReader(kReaderBytes, 8).readBE64());
  EXPECT_EQ(0x0807060504030201u, CByteReader(kReaderBytes, 8).readLE64());
  EXPECT_EQ(0x0201u, CByteReader(kReaderBytes, 2).read16(false));
  EXPECT_EQ(0x01020304u, CByteReader(kReaderBytes, 4).read32(true));
  EXPECT_TRUE(reader.ok());
}

TEST(ByteReader, AReadPastTheEndAnswersZeroAndTheMarkStays) {
  const struct {
    const char* what;
    u64 (*read)(CByteReader&);
  } reads[] = {
      {"BE16", [](CByteReader& r) { return u64(r.readBE16()); }},
      {"BE32", [](CByteReader& r) { return u64(r.readBE32()); }},
      {"LE32", [](CByteReader& r) { return u64(r.readLE32()); }},
      {"BE64", [](CByteReader& r) { return r.readBE64(); }},
      {"bytes", [](CByteReader& r) { return u64(r.readBytes(2) != nullptr); }},
      {"skip", [](CByteReader& r) { return (r.skip(2), u64(0)); }},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.what);
    CByteReader reader(kReaderBytes, 1);
    EXPECT_EQ(0u, read.read(reader));
    EXPECT_TRUE(reader.failed());
    EXPECT_TRUE(reader.atEnd());
    // What follows fails too, even what would have fitted before.
    EXPECT_EQ(0u, reader.readU8());
    EXPECT_TRUE(reader.failed());
  }
  // A copy past the end leaves zeros, not what was there.
  u8 out[4] = {9, 9, 9, 9};
  CByteReader reader(kReaderBytes, 3);
  reader.copyBytes(out, 4);
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(0, std::memcmp(out, "\0\0\0\0", 4));
}

TEST(ByteReader, ExactlyWhatIsLeftReadsWhole) {
  CByteReader reader(kReaderBytes, sizeof kReaderBytes);
  reader.skip(5);
  EXPECT_EQ(0x06070809u, reader.readBE32());
  EXPECT_TRUE(reader.atEnd());
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(0u, reader.readBytes(0) - reader.current());
  EXPECT_TRUE(reader.ok());
  CByteReader empty;
  EXPECT_EQ(0u, empty.left());
  EXPECT_EQ(0u, empty.readU8());
  EXPECT_TRUE(empty.failed());
}

TEST(ByteReader, SeeksStayInTheRange) {
  CByteReader reader(kReaderBytes, sizeof kReaderBytes);
  reader.seek(7);
  EXPECT_EQ(0x0809u, reader.readBE16());
  reader.seek(0);
  EXPECT_EQ(0x01u, reader.readU8());
  reader.seek(sizeof kReaderBytes);
  EXPECT_TRUE(reader.ok());
  reader.seek(sizeof kReaderBytes + 1);
  EXPECT_TRUE(reader.failed());
}

TEST(ByteReader, ASubReaderCoversAChunksBodyAndFailsOnItsOwn) {
  // A chunk of length 3 (01 02 03), then the next field.
  const u8 chunk[] = {0x00, 0x03, 0x01, 0x02, 0x03, 0xAB};
  CByteReader reader(chunk, sizeof chunk);
  CByteReader body = reader.subReader(reader.readBE16());
  EXPECT_EQ(0x0102u, body.readBE16());
  EXPECT_EQ(0u, body.readBE16());
  EXPECT_TRUE(body.failed());
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(0xABu, reader.readU8());

  // A length past what is left fails both, and the body is empty.
  const u8 longChunk[] = {0x00, 0x09, 0x01};
  CByteReader outer(longChunk, sizeof longChunk);
  CByteReader tooLong = outer.subReader(outer.readBE16());
  EXPECT_TRUE(outer.failed());
  EXPECT_TRUE(tooLong.failed());
  EXPECT_EQ(0u, tooLong.left());
}

TEST(ByteReader, StartsWithLooksWithoutMoving) {
  CByteReader reader(kReaderBytes, 3);
  EXPECT_TRUE(reader.startsWith("\x01\x02", 2));
  EXPECT_FALSE(reader.startsWith("\x01\x02\x03\x04", 4));
  EXPECT_EQ(0u, reader.offset());
  EXPECT_TRUE(reader.ok());
  reader.fail();
  EXPECT_TRUE(reader.failed());
  EXPECT_TRUE(reader.atEnd());
}

}  // namespace

// The compound-file library over files that the test-only writer lays down
// byte by byte (CompoundFileBuilder.h): the header check, trees and bytes
// with mini streams, main streams and extra allocation blocks, both
// header-area sizes of 4096-byte sectors, stream positions, in-place
// writes, new files, damaged and hostile files, and lifetimes; then what
// an independent reader (Debian's olefile) sees in such files and in ours.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "CommandOutput.h"
#include "CompoundFileBuilder.h"
#include "IDataStream.h"
#include "IStructPropertySetStorage.h"
#include "SSTEntryPoints.h"
#include "comsComponentsFactory.h"
#include "ummBytes.h"

namespace {

// Each refusal below is compared with this one exact code, so a call that starts failing with
// another code breaks its test even though it still fails.
constexpr tResultCode kFail = kcomFailure;

// The last term moves on once per 512 bytes. Without it each 512-byte sector of a pattern would be
// identical, as 512 * 131 is a multiple of 256, and swapped or repeated sectors would go
// unnoticed. With seed 5 the first sector starts with byte 35 and the second with 36. The seed
// shifts the whole pattern, so streams built with different small seeds differ too.
std::string compoundPattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return bytes;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. The rewind at the
// end undoes the move made by the write, so callers get the stream at its first byte.
CInterfacePtr<IDataStream> compoundMemoryFile(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  stream->setPos(0);
  return stream;
}

// Overwrites four bytes in place, low byte first, as compound files store their numbers. Nothing
// checks the range: at + 3 must lie inside the string.
void compoundPoke32(std::string& file, u64 at, u32 value) { ummWriteLE32(reinterpret_cast<u8*>(&file[at]), value); }

// The result points into `text`. A name passed as a literal makes a temporary string that lives
// until the end of the full expression, so the call has to stand inside the call that uses the
// pointer; keeping the result in a variable would leave it dangling.
const unsigned short* compoundName(const std::u16string& text) {
  return reinterpret_cast<const unsigned short*>(text.c_str());
}

// The default mode 0 opens for reading, and a root opened that way refuses setClass. The write
// tests pass 1 or 2.
tResultCode openCompoundRoot(IDataStream* file, IStructStorage** root, unsigned mode = 0) {
  return sstOpenStorage(file, nullptr, mode, nullptr, 0, root);
}

// A failed open gives a marker text, so a stream that can't be opened is told apart from an empty
// one, which gives "". The stream is opened with mode 0 and released on return.
std::string compoundStreamBytes(IStructStorage* storage, const std::u16string& name) {
  CInterfacePtr<IDataStream> stream;
  if (storage->openStream(compoundName(name), nullptr, 0, 0, &stream) != kcomSuccess) return "<no stream>";
  return streamBytes(stream);
}

// A tree with nested storages, streams on both sides of the cut-off and
// one large enough to need extra allocation blocks.
std::vector<CompoundNode> compoundSampleTree() {
  // Inner, at 4095 bytes, is the largest size that still goes to the mini stream, as the format's
  // cut-off is 4096. Small is far below it, Large and Leaf are above. The cross-check test relies
  // on Small and Large being the first two elements.
  return {compoundStream(u"Small", compoundPattern(100, 1)), compoundStream(u"Large", compoundPattern(10000, 2)),
          compoundStorage(u"Folder", {compoundStream(u"Inner", compoundPattern(4095, 3)),
                                      compoundStorage(u"Deeper", {compoundStream(u"Leaf", compoundPattern(5000, 4))})}),
          compoundStream(u"Empty", "")};
}

}  // namespace

TEST(StructuredStorageHeader, TheCheckTellsCompoundFilesFromOthers) {
  CompoundFileBuilder builder;
  // Keeps the header and drops the sectors behind it, so even the unchanged copy has no table or
  // directory to open.
  const std::string valid = builder.build({}).substr(0, 512);
  struct Case {
    const char* what;
    std::string bytes;
    tResultCode result;
    unsigned isStorage;
  };
  std::string wrongSignature = valid, reserved16 = valid, reserved32 = valid, transaction = valid;
  wrongSignature[0] = 'X';
  reserved16[34] = 1;
  reserved32[38] = 1;
  compoundPoke32(transaction, 52, 2);
  // Input too short to hold a header is an error, while a full header with wrong contents is a
  // successful check that answers 0.
  const Case cases[] = {{"100 bytes", valid.substr(0, 100), kFail, 0},
                        {"wrong signature", wrongSignature, kcomSuccess, 0},
                        {"16-bit reserved field", reserved16, kcomSuccess, 0},
                        {"32-bit reserved field", reserved32, kcomSuccess, 0},
                        {"transaction signature 2", transaction, kcomSuccess, 0},
                        {"valid header alone", valid, kcomSuccess, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInterfacePtr<IDataStream> file = compoundMemoryFile(c.bytes);
    // Starts at a value that is neither answer, so the comparison below also proves that the check
    // stores its answer when it fails, as for the 100 bytes.
    unsigned isStorage = 7;
    EXPECT_EQ(c.result, sstIsStructuredStorage(file, &isStorage));
    EXPECT_EQ(c.isStorage, isStorage);
    CInterfacePtr<IStructStorage> root;
    // Opening fails in each case, the valid header included, because the sectors it points to
    // don't exist. The root pointer must then still be null.
    EXPECT_EQ(kFail, openCompoundRoot(file, &root));
    EXPECT_EQ(nullptr, (IStructStorage*)root);
  }
}

TEST(StructuredStorageTree, EveryStorageAndStreamReadsItsBytes) {
  // Shift 9 means 512-byte sectors and shift 12 means 4096-byte ones. In the larger size the first
  // sector may follow the header at byte 512 or at byte 4096, and the tree must read the same both
  // ways.
  for (const u32 shift : {9u, 12u}) {
    for (const u32 base : {512u, 1u << shift}) {
      if (shift == 9 && base != 512) continue;
      SCOPED_TRACE(testing::Message() << "sector shift " << shift << ", header area " << base);
      CompoundFileBuilder builder(shift, base);
      CInterfacePtr<IDataStream> file = compoundMemoryFile(builder.build(compoundSampleTree()));
      CInterfacePtr<IStructStorage> root;
      ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
      EXPECT_EQ(compoundPattern(100, 1), compoundStreamBytes(root, u"Small"));
      // The stream is stored as "Large": names are matched without regard to case, for streams
      // here and for storages with "DEEPER" below.
      EXPECT_EQ(compoundPattern(10000, 2), compoundStreamBytes(root, u"lARGE"));
      EXPECT_EQ("", compoundStreamBytes(root, u"Empty"));
      CInterfacePtr<IStructStorage> folder, deeper;
      ASSERT_EQ(kcomSuccess, root->openStorage(compoundName(u"Folder"), nullptr, 0, nullptr, 0, &folder));
      EXPECT_EQ(compoundPattern(4095, 3), compoundStreamBytes(folder, u"Inner"));
      ASSERT_EQ(kcomSuccess, folder->openStorage(compoundName(u"DEEPER"), nullptr, 0, nullptr, 0, &deeper));
      EXPECT_EQ(compoundPattern(5000, 4), compoundStreamBytes(deeper, u"Leaf"));
      // Inner lies in Folder, so this shows that a lookup searches the storage's own children and
      // doesn't descend.
      EXPECT_EQ("<no stream>", compoundStreamBytes(root, u"Inner"));

      CStatStg rootStat, folderStat;
      ASSERT_EQ(kcomSuccess, root->stat(&rootStat, 0));
      EXPECT_EQ("Root Entry", rootStat.name.getUTF8String());
      // The format's entry types: 5 is the root and 1, checked below, is an ordinary storage.
      EXPECT_EQ(5u, rootStat.type);
      ASSERT_EQ(kcomSuccess, folder->stat(&folderStat, 0));
      EXPECT_EQ("Folder", folderStat.name.getUTF8String());
      EXPECT_EQ(1u, folderStat.type);
      // The mode reported is the one passed to openStorage, here 0. The times are only checked to
      // be present, by their low halves.
      EXPECT_EQ(0u, folderStat.mode);
      EXPECT_NE(0u, folderStat.created.low);
      EXPECT_NE(0u, folderStat.modified.low);
    }
  }
}

TEST(StructuredStorageTree, AStreamBeyondTheHeadersTableSectorsReadsThroughExtraBlocks) {
  CompoundFileBuilder builder;
  // 8 MiB fill 16384 sectors of 512 bytes. A table sector holds 128 entries, so the stream alone
  // needs 128 table sectors, more than the 109 the header can list.
  const std::string big = compoundPattern(8 * 1024 * 1024, 9);
  CInterfacePtr<IDataStream> file = compoundMemoryFile(builder.build({compoundStream(u"Big", big)}));
  // Guards the test's own premise: with 109 table sectors or fewer the extra blocks would never be
  // read and the test would pass without testing them. The count is taken after build has laid out
  // the file.
  ASSERT_GT(builder.tableSectorCount(), 109u);
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print two strings of 8 MiB.
  EXPECT_TRUE(compoundStreamBytes(root, u"Big") == big);
}

TEST(StructuredStorageStream, PositionsReadsAndTheirFailures) {
  CompoundFileBuilder builder;
  const std::string large = compoundPattern(10000, 2);
  CInterfacePtr<IDataStream> file = compoundMemoryFile(builder.build(compoundSampleTree()));
  CInterfacePtr<IStructStorage> root, none;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
  CInterfacePtr<IDataStream> stream, empty, wrong;
  // A name is found only as its own kind: a storage can't be opened as a stream, nor a stream as a
  // storage, and both fail like a missing name.
  EXPECT_EQ(kFail, root->openStream(compoundName(u"Folder"), nullptr, 0, 0, &wrong));
  EXPECT_EQ(kFail, root->openStorage(compoundName(u"Small"), nullptr, 0, nullptr, 0, &none));
  EXPECT_EQ(kFail, root->openStream(compoundName(u"Missing"), nullptr, 0, 0, &wrong));

  ASSERT_EQ(kcomSuccess, root->openStream(compoundName(u"Empty"), nullptr, 0, 0, &empty));
  char byte = 0;
  // Reading nothing at the end of a stream succeeds; asking for one byte more than is left fails.
  EXPECT_EQ(kcomSuccess, empty->read(&byte, 0));
  EXPECT_EQ(kFail, empty->read(&byte, 1));

  ASSERT_EQ(kcomSuccess, root->openStream(compoundName(u"Large"), nullptr, 0, 0, &stream));
  std::string piece(1000, '\0');
  ASSERT_EQ(kcomSuccess, stream->setPos(300));
  ASSERT_EQ(kcomSuccess, stream->read(piece.data(), piece.size()));
  EXPECT_EQ(large.substr(300, 1000), piece);
  u64 position = 0;
  stream->getPos(&position);
  EXPECT_EQ(1300u, position);
  // From 1300 only 8700 bytes are left. The request is refused as a whole rather than shortened,
  // and the position stays where it was.
  EXPECT_EQ(kFail, stream->read(piece.data(), 10000));
  stream->getPos(&position);
  EXPECT_EQ(1300u, position);
  // The position just behind the last byte is allowed, one further is not. movePos below keeps the
  // same two limits, and its refused step back from 0 leaves the position at 0, which the move by
  // 10000 then relies on.
  EXPECT_EQ(kcomSuccess, stream->setPos(10000));
  EXPECT_EQ(kFail, stream->setPos(10001));
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  EXPECT_EQ(kFail, stream->movePos(-1));
  EXPECT_EQ(kcomSuccess, stream->movePos(10000));
  EXPECT_EQ(kFail, stream->movePos(1));
  // This stream was opened with mode 0. On one opened for writing, as in the write tests, flush
  // succeeds.
  EXPECT_EQ(kFail, stream->flush());
}

// Sectors that lie one after another are read in one piece: a chain that
// leaves that order must still read in chain order, and a file cut inside
// or before the stream's last sector reads zeros or fails as a sector
// read alone would.
TEST(StructuredStorageStream, ReadsFollowTheChainAndTheFilesEnd) {
  // 8192 bytes fill 16 sectors, which the builder lays from `start` to `start + 15`. That is above
  // the cut-off, so the stream has its own chain in the main table.
  const std::string data = compoundPattern(8192, 5);
  struct Case {
    const char* what;
    // The loop below knows two other values: 100 leaves that many bytes of the last sector, and
    // 512 removes the sector whole. A new value needs its own resize line.
    u64 cutInsideLastSector;  // 0 keeps the whole file
    bool swapSecondAndThird;
    tResultCode whole;
    std::string expected;
  };
  // The middle case keeps 15 * 512 + 100 = 7780 bytes of data, and the 412 zeros bring it back to
  // the declared 8192.
  const Case cases[] = {
      {"chain out of file order", 0, true, kcomSuccess, data},
      {"cut inside the last sector", 100, false, kcomSuccess, data.substr(0, 15 * 512 + 100) + std::string(412, '\0')},
      {"cut where the last sector starts", 512, false, kFail, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    CompoundFileBuilder builder;
    std::string bytes = builder.build({compoundStream(u"Data", data)});
    const u32 start = builder.startOf(u"Data");
    if (test.swapSecondAndThird) {
      // Exchanging the contents alone would change the stream. The three entries written next
      // relink the chain as start, start + 2, start + 1, start + 3, so following it gives the
      // original data, while reading straight through the file gives the second and third sectors
      // in the wrong order.
      for (u64 i = 0; i < 512; ++i) {
        std::swap(bytes[builder.sectorOffset(start + 1) + i], bytes[builder.sectorOffset(start + 2) + i]);
      }
      compoundPoke32(bytes, builder.tableEntryOffset(start), start + 2);
      compoundPoke32(bytes, builder.tableEntryOffset(start + 2), start + 1);
      compoundPoke32(bytes, builder.tableEntryOffset(start + 1), start + 3);
    }
    // Everything from the cut on is dropped. The root still has to open afterwards, so the test
    // depends on the builder placing the directory and the tables before the end of this stream.
    if (test.cutInsideLastSector == 512) bytes.resize(size_t(builder.sectorOffset(start + 15)));
    if (test.cutInsideLastSector == 100) bytes.resize(size_t(builder.sectorOffset(start + 15) + 100));
    CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
    CInterfacePtr<IStructStorage> root;
    ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, root->openStream(compoundName(u"Data"), nullptr, 0, 0, &stream));
    std::string read(data.size(), '\0');
    // One read of the whole stream, so it crosses both the relinked sectors and the cut.
    ASSERT_EQ(test.whole, stream->read(read.data(), read.size()));
    if (test.whole == kcomSuccess) {
      EXPECT_TRUE(read == test.expected);
    }
    // A read across the reordered sectors, and one that ends before the
    // cut, read the stream's own bytes.
    std::string piece(1500, '\0');
    // Bytes 300 to 1799 touch the first four sectors of the chain, which takes in both exchanged
    // ones. The position is set again first because the read above may have moved it to the end.
    ASSERT_EQ(kcomSuccess, stream->setPos(300));
    ASSERT_EQ(kcomSuccess, stream->read(piece.data(), piece.size()));
    EXPECT_EQ(data.substr(300, 1500), piece);
  }
}

TEST(StructuredStorageStream, ARootWithoutMiniStreamOpensButItsSmallStreamsDoNot) {
  CompoundFileBuilder builder;
  std::string bytes = builder.build({compoundStream(u"Large", compoundPattern(5000, 1)), compoundStream(u"Empty", "")});
  // A small stream declared in a file whose root has no mini stream.
  const u64 empty = builder.entryOffset(builder.indexOf(u"Empty"));
  // Fields of a directory entry: the start sector at 116 and the low half of the size at 120. Ten
  // bytes is below the cut-off, so the stream claims to lie in a mini stream that the file doesn't
  // have.
  compoundPoke32(bytes, empty + 116, 0);
  compoundPoke32(bytes, empty + 120, 10);
  CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
  EXPECT_EQ(compoundPattern(5000, 1), compoundStreamBytes(root, u"Large"));
  // The marker comes from a failed openStream, so the stream is refused when it is opened and not
  // at the first read.
  EXPECT_EQ("<no stream>", compoundStreamBytes(root, u"Empty"));
}

// An empty stream in such a file opens, with no table to read through: a
// read of nothing succeeds and any other fails.
TEST(StructuredStorageStream, AnEmptyStreamOfARootWithoutMiniStreamReadsNothing) {
  CompoundFileBuilder builder;
  const std::string bytes =
      builder.build({compoundStream(u"Large", compoundPattern(5000, 1)), compoundStream(u"Empty", "")});
  CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
  CInterfacePtr<IDataStream> empty;
  ASSERT_EQ(kcomSuccess, root->openStream(compoundName(u"Empty"), nullptr, 0, 0, &empty));
  unsigned char byte = 0;
  EXPECT_EQ(kcomSuccess, empty->read(&byte, 0));
  EXPECT_NE(kcomSuccess, empty->read(&byte, 1));
}

TEST(StructuredStorageWrite, WritesChangeExactlyTheBytesAskedForAndNothingWhenRefused) {
  CompoundFileBuilder builder;
  // 512 bytes is below the cut-off, so this write goes through the mini stream; the next test
  // writes to a main stream.
  const std::string before = builder.build({compoundStream(u"Data", compoundPattern(512, 5))});
  CInterfacePtr<IDataStream> file = compoundMemoryFile(before);
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root, 2));
  CInterfacePtr<IDataStream> stream, readOnly;
  ASSERT_EQ(kcomSuccess, root->openStream(compoundName(u"Data"), nullptr, 1, 0, &stream));
  ASSERT_EQ(kcomSuccess, stream->setPos(100));
  const std::string ten = "0123456789";
  ASSERT_EQ(kcomSuccess, stream->write(ten.data(), ten.size()));
  u64 position = 0;
  stream->getPos(&position);
  EXPECT_EQ(110u, position);
  EXPECT_EQ(kcomSuccess, stream->flush());
  std::string after = streamBytes(file);
  ASSERT_EQ(before.size(), after.size());
  std::vector<size_t> changed;
  // Counting differences works because none of the old bytes at 100 to 109 equals the digit
  // written over it: the first are 79, 210 and 85 against 48, 49 and 50. Other data or another
  // position could hide a written byte and make the count fall short of ten.
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) changed.push_back(i);
  ASSERT_EQ(10u, changed.size());
  EXPECT_EQ(ten, after.substr(changed[0], 10));
  // Reads through a second stream opened on the same root, so the write must be visible to more
  // than the stream that made it.
  EXPECT_EQ(ten, compoundStreamBytes(root, u"Data").substr(100, 10));

  // 505 + 10 is 515, past the stream's 512 bytes. A write never makes the stream grow, and the
  // seven bytes that would fit aren't written either, which the comparison with `after` at the end
  // shows.
  ASSERT_EQ(kcomSuccess, stream->setPos(505));
  EXPECT_EQ(kFail, stream->write(ten.data(), ten.size()));
  // The root allows writing but this stream was opened with mode 0, and the stream's own mode
  // decides.
  ASSERT_EQ(kcomSuccess, root->openStream(compoundName(u"Data"), nullptr, 0, 0, &readOnly));
  EXPECT_EQ(kFail, readOnly->write(ten.data(), 1));
  EXPECT_EQ(after, streamBytes(file));
}

TEST(StructuredStorageWrite, AWritePastTheFilesEndIsRefusedBeforeAnythingIsWritten) {
  CompoundFileBuilder builder;
  std::string bytes = builder.build({compoundStream(u"Data", compoundPattern(8192, 5))});
  // The stream's last sector lies mostly past the file's end after the cut.
  bytes.resize(size_t(builder.sectorOffset(builder.startOf(u"Data") + 15) + 100));
  CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root, 1));
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, root->openStream(compoundName(u"Data"), nullptr, 1, 0, &stream));
  const std::string data(600, 'w');
  // The write covers stream bytes 7580 to 8179, inside the declared 8192, so a check against the
  // stream's size alone would let it through. Its first 100 bytes belong to a sector that is whole
  // and the other 500 to the one that was cut, so writing sector by sector without looking ahead
  // would change the file before failing.
  ASSERT_EQ(kcomSuccess, stream->setPos(15 * 512 - 100));
  EXPECT_EQ(kFail, stream->write(data.data(), data.size()));
  EXPECT_EQ(bytes, streamBytes(file));
}

TEST(StructuredStorageWrite, SetClassRewritesTheEntryOnlyWhenItChanges) {
  CompoundFileBuilder builder;
  const std::string before = builder.build({compoundStorage(u"Folder", {})});
  CInterfacePtr<IDataStream> file = compoundMemoryFile(before);
  CInterfacePtr<IStructStorage> root, readOnly;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root, 1));
  // The root's class is already zero, so this call succeeds and leaves the file's bytes as they
  // were.
  EXPECT_EQ(kcomSuccess, root->setClass(_GUID{}));
  EXPECT_EQ(before, streamBytes(file));
  const _GUID clsid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(kcomSuccess, root->setClass(clsid));
  _GUID read{};
  // Asks the file and not the open root, which proves that setClass has put the value into the
  // file at once, with no further call.
  EXPECT_EQ(kcomSuccess, sstGetClassStorage(file, &read));
  EXPECT_EQ(0, std::memcmp(&clsid, &read, sizeof read));
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &readOnly));
  // The zero class differs from the one now stored, so the call can't succeed merely because there
  // is nothing to change; the mode is what refuses it.
  EXPECT_EQ(kFail, readOnly->setClass(_GUID{}));
}

TEST(StructuredStorageCreate, ANewFileIsExactlyAnEmptyRoot) {
  // The old contents are longer than the new file, so leftover bytes would show in the size
  // checked below.
  CInterfacePtr<IDataStream> file = compoundMemoryFile(std::string(5000, 'x'));
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, sstCreateDocfile(file, 2, 0, &root));
  const std::string bytes = streamBytes(file);
  // Three parts of 512 bytes: the header, one table sector and one directory sector.
  ASSERT_EQ(1536u, bytes.size());
  // The first three table entries: sector 0 is the table itself, sector 1 is the directory and
  // ends its chain, and sector 2 is free.
  EXPECT_EQ(0xFFFFFFFDu, ummReadLE32(reinterpret_cast<const u8*>(&bytes[512])));
  EXPECT_EQ(0xFFFFFFFEu, ummReadLE32(reinterpret_cast<const u8*>(&bytes[516])));
  EXPECT_EQ(0xFFFFFFFFu, ummReadLE32(reinterpret_cast<const u8*>(&bytes[520])));
  CStatStg stat;
  ASSERT_EQ(kcomSuccess, root->stat(&stat, 0));
  EXPECT_EQ("Root Entry", stat.name.getUTF8String());
  EXPECT_EQ(5u, stat.type);
  EXPECT_EQ(2u, stat.mode);
  CInterfacePtr<IStructStorage> again;
  // Opens the same file again while the first root is still held.
  EXPECT_EQ(kcomSuccess, openCompoundRoot(file, &again));
}

TEST(StructuredStorageDamage, DamagedFilesFailWithoutLoopingOrReadingOutside) {
  CompoundFileBuilder builder;
  const std::string valid = builder.build(compoundSampleTree());
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // The counts are chosen to overflow 32-bit arithmetic: 0x40000000 table sectors of 512 bytes,
  // and 0x01000000 mini table sectors of 512 bytes, both come to 0 in 32 bits, so a size computed
  // that way would look harmless. Sector shifts 6 and 16 lie on either side of the format's 9 and
  // 12, and a mini shift of 10 makes mini sectors of 1024 bytes inside 512-byte ones.
  const Case cases[] = {
      {"directory chain loops",
       [&](std::string& f) {
         // The directory's first sector names itself as the next one, so a reader that waits for
         // the end mark would never stop.
         compoundPoke32(f, builder.tableEntryOffset(builder.firstDirectorySector()), builder.firstDirectorySector());
       }},
      {"sector shift 6", [](std::string& f) { f[30] = 6; }},
      {"sector shift 16", [](std::string& f) { f[30] = 16; }},
      {"mini shift larger than the sector", [](std::string& f) { f[32] = 10; }},
      {"table count past the file", [](std::string& f) { compoundPoke32(f, 44, 0x40000000); }},
      {"directory past the file", [](std::string& f) { compoundPoke32(f, 48, 0x00FFFFFF); }},
      {"table sector past the file", [](std::string& f) { compoundPoke32(f, 76, 0x00FFFFFF); }},
      {"root is unused", [&](std::string& f) { f[builder.entryOffset(0) + 66] = 0; }},
      {"mini table larger than 4 GiB", [](std::string& f) { compoundPoke32(f, 64, 0x01000000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so one failure can't be caused by the damage of an earlier
    // case. The offsets come from the builder and hold for copies of what it last built.
    std::string bytes = valid;
    c.damage(bytes);
    CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
    CInterfacePtr<IStructStorage> root;
    EXPECT_EQ(kFail, openCompoundRoot(file, &root));
  }
}

TEST(StructuredStorageDamage, DamageInsideTheFileFailsTheStreamOrStorageItBreaks) {
  CompoundFileBuilder builder;
  const std::string valid = builder.build(compoundSampleTree());
  // A stream chain that loops back to its start is read for exactly its
  // block count.
  {
    std::string bytes = valid;
    const u32 start = builder.startOf(u"Large");
    // Large needs 20 sectors for its 10000 bytes, so the first sector is read 20 times and the
    // last time only in part.
    compoundPoke32(bytes, builder.tableEntryOffset(start), start);
    CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
    CInterfacePtr<IStructStorage> root;
    ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
    const std::string read = compoundStreamBytes(root, u"Large");
    ASSERT_EQ(10000u, read.size());
    // In the undamaged stream these two pieces differ, as the pattern changes with each sector, so
    // their being equal shows that the damaged chain was followed.
    EXPECT_EQ(read.substr(0, 512), read.substr(512, 512));
  }
  // A chain that leads past the table's entries, and a stream declaring
  // more blocks than the file holds.
  {
    std::string bytes = valid;
    compoundPoke32(bytes, builder.tableEntryOffset(builder.startOf(u"Large")), 0x00FFFFFF);
    // Rounding this size up to whole 512-byte sectors in 32 bits would wrap around and give 0
    // sectors, so the check has to survive the addition.
    compoundPoke32(bytes, builder.entryOffset(builder.indexOf(u"Leaf")) + 120, 0xFFFFFFF0u);
    CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
    CInterfacePtr<IStructStorage> root;
    ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
    EXPECT_EQ("<no stream>", compoundStreamBytes(root, u"Large"));
    // The root opened and Small is intact: damage to one stream's chain or size must not take the
    // rest of the file with it.
    EXPECT_EQ(compoundPattern(100, 1), compoundStreamBytes(root, u"Small"));
    CInterfacePtr<IStructStorage> folder, deeper;
    ASSERT_EQ(kcomSuccess, root->openStorage(compoundName(u"Folder"), nullptr, 0, nullptr, 0, &folder));
    ASSERT_EQ(kcomSuccess, folder->openStorage(compoundName(u"Deeper"), nullptr, 0, nullptr, 0, &deeper));
    EXPECT_EQ("<no stream>", compoundStreamBytes(deeper, u"Leaf"));
  }
  // A sibling tree that returns to an entry already seen.
  {
    std::string bytes = valid;
    // In a directory entry, 76 holds the first child and 68 the left sibling. The root's first
    // child is made its own left sibling.
    const u32 first = ummReadLE32(reinterpret_cast<const u8*>(&bytes[builder.entryOffset(0) + 76]));
    compoundPoke32(bytes, builder.entryOffset(first) + 68, first);
    CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
    CInterfacePtr<IStructStorage> root;
    ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
    // No entry has this name, so the search can't end early on a match and has to come to an end
    // by itself.
    EXPECT_EQ("<no stream>", compoundStreamBytes(root, u"Zzzzzzzzzzzzzzzz"));
    void* sets = nullptr;
    // A broken tree answers with the general failure, unlike a sound storage without property
    // sets, which answers kcomNoInterface.
    EXPECT_EQ(kFail, root->QueryInterface(IID_IStructPropertySetStorage, &sets));
  }
}

TEST(StructuredStorageLifetime, SubStoragesAndStreamsKeepTheRootAlive) {
  CompoundFileBuilder builder;
  CInterfacePtr<IDataStream> file = compoundMemoryFile(builder.build(compoundSampleTree()));
  // A plain pointer, so that the test can drop its own reference by hand and see the count. After
  // that Release `root` must not be used again.
  IStructStorage* root = nullptr;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
  CInterfacePtr<IStructStorage> folder;
  CInterfacePtr<IDataStream> small, inner;
  ASSERT_EQ(kcomSuccess, root->openStorage(compoundName(u"Folder"), nullptr, 0, nullptr, 0, &folder));
  ASSERT_EQ(kcomSuccess, root->openStream(compoundName(u"Small"), nullptr, 0, 0, &small));
  // The sub-storage and the stream hold the root.
  EXPECT_EQ(2u, root->Release());
  // Opens a further stream through the sub-storage after the test has given up the root, so this
  // needs the directory and tables to be still in memory and not just the streams already open.
  ASSERT_EQ(kcomSuccess, folder->openStream(compoundName(u"Inner"), nullptr, 0, 0, &inner));
  EXPECT_EQ(compoundPattern(4095, 3), streamBytes(inner));
  EXPECT_EQ(compoundPattern(100, 1), streamBytes(small));
}

TEST(StructuredStoragePropertySets, OnlyStoragesWithPropertySetStreamsAnswerTheInterface) {
  CompoundFileBuilder builder;
  // The escape ends at the S, which is no hex digit, so the name starts with the single character
  // 5. That leading character marks a property set stream.
  CInterfacePtr<IDataStream> file =
      compoundMemoryFile(builder.build({compoundStream(u"\x0005SummaryInformation", compoundPattern(200, 1)),
                                        compoundStorage(u"Folder", {compoundStream(u"Plain", "x")})}));
  CInterfacePtr<IStructStorage> root, folder;
  ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root));
  ASSERT_EQ(kcomSuccess, root->openStorage(compoundName(u"Folder"), nullptr, 0, nullptr, 0, &folder));
  CInterfacePtr<IStructPropertySetStorage> sets, none;
  EXPECT_EQ(kcomSuccess, root->QueryInterface(IID_IStructPropertySetStorage, reinterpret_cast<void**>(&sets)));
  IUnknown* set = nullptr;
  // The interface can be obtained, but opening a set through it is not implemented.
  EXPECT_EQ(kcomNotImplemented, sets->open(_GUID{}, 0, &set));
  EXPECT_EQ(kcomNoInterface, folder->QueryInterface(IID_IStructPropertySetStorage, reinterpret_cast<void**>(&none)));
}

namespace {

// What Debian's olefile (python3-olefile), an independent reader, sees in
// the compound file `bytes`: "root <class ID>", then per element in its
// order "storage <path>" or "stream <path> <hex bytes>", paths joined by
// '/'.
std::string olefileListing(const std::string& bytes) {
  // mkstemp replaces the six X in place, so `path` then names the file that was created, and tests
  // running side by side don't share one.
  std::string path = ::testing::TempDir() + "compound-olefile-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return "<no temporary file>";
  // A short write counts as a failure: the reader is then not started, `status` keeps its -1 and
  // the function returns the failure text, which no real listing equals because those start with
  // "root".
  const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(fd);
  // The script is handed to the shell inside double quotes, so it must not contain a double quote,
  // a dollar sign or a backquote; its own strings use single quotes.
  const char* const script =
      "import sys, olefile\n"
      "ole = olefile.OleFileIO(sys.argv[1])\n"
      "print('root', ole.root.clsid)\n"
      "for p in ole.listdir(streams=True, storages=True):\n"
      "    name = '/'.join(p)\n"
      "    if ole.get_type(p) == olefile.STGTY_STORAGE:\n"
      "        print('storage', name)\n"
      "    else:\n"
      "        print('stream', name, ole.openstream(p).read().hex())\n";
  int status = -1;
  const std::string listing =
      written ? commandOutput(std::string("/usr/bin/python3 -c \"") + script + "\" " + path, &status) : "";
  unlink(path.c_str());
  return status == 0 ? listing : "<olefile failed>";
}

std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // The cast matters where char is signed: a byte such as 0xA7 would otherwise be negative and
    // index before the table. Here it gives "a7".
    hex += digits[u8(c) >> 4];
    hex += digits[u8(c) & 15];
  }
  return hex;
}

// The listing olefile gives for a root of class `clsid` (its text) holding
// `children`; olefile lists a storage's elements sorted by name, each
// storage before what it holds.
std::string expectedListing(const std::string& clsid, const std::vector<CompoundNode>& children) {
  std::vector<std::string> lines;
  // A std::function and not auto, because the lambda calls itself through this name.
  const std::function<void(const std::vector<CompoundNode>&, const std::string&)> walk =
      [&](const std::vector<CompoundNode>& nodes, const std::string& prefix) {
        for (const CompoundNode& node : nodes) {
          const std::string name =
              prefix + CXString(reinterpret_cast<const unsigned short*>(node.name.c_str())).getUTF8String();
          lines.push_back(node.type == 1 ? "storage " + name : "stream " + name + " " + hexOf(node.data));
          walk(node.children, name + "/");
        }
      };
  walk(children, "");
  // Compares from behind the first space, so the words "storage" and "stream" don't affect the
  // order. A storage's path is the beginning of its children's paths and sorts first: the sample
  // gives Empty, Folder, Folder/Deeper, Folder/Deeper/Leaf, Folder/Inner, Large, Small.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(a.find(' ') + 1) < b.substr(b.find(' ') + 1);
  });
  // With an empty class the line is "root " with its trailing space, which is what Python's print
  // gives for an empty second value.
  std::string listing = "root " + clsid + "\n";
  for (const std::string& line : lines) listing += line + "\n";
  return listing;
}

}  // namespace

// The writer the tests build on, and the library's own writes, checked by a
// reader that shares no code with either: olefile must see the tree and the
// bytes our reader is tested against, the bytes and class our library
// writes in place, and an empty root in a new file.
TEST(StructuredStorageCrossCheck, AnIndependentReaderSeesWhatOurReaderAndWritesSee) {
  for (const u32 shift : {9u, 12u}) {
    SCOPED_TRACE(testing::Message() << "sector shift " << shift);
    // olefile takes the header area to fill the first sector.
    CompoundFileBuilder builder(shift, 1u << shift);
    const std::vector<CompoundNode> tree = compoundSampleTree();
    const std::string bytes = builder.build(tree);
    EXPECT_EQ(expectedListing("", tree), olefileListing(bytes));

    CInterfacePtr<IDataStream> file = compoundMemoryFile(bytes);
    CInterfacePtr<IStructStorage> root;
    ASSERT_EQ(kcomSuccess, openCompoundRoot(file, &root, 2));
    std::vector<CompoundNode> written = tree;
    const std::string ten = "0123456789";
    // One stream on each side of the cut-off, so both ways of writing are checked. Bytes 85 to 94
    // fit inside Small's 100.
    for (const char16_t* name : {u"Small", u"Large"}) {
      CInterfacePtr<IDataStream> stream;
      ASSERT_EQ(kcomSuccess, root->openStream(compoundName(name), nullptr, 2, 0, &stream));
      ASSERT_EQ(kcomSuccess, stream->setPos(85));
      ASSERT_EQ(kcomSuccess, stream->write(ten.data(), ten.size()));
      ASSERT_EQ(kcomSuccess, stream->flush());
    }
    // Makes the same change in the expected tree, by position: 0 is Small and 1 is Large. The
    // replacement keeps the length, as the library's in-place write does.
    written[0].data.replace(85, 10, ten);
    written[1].data.replace(85, 10, ten);
    // The groups of the class have different bytes throughout, so a number stored in the wrong
    // byte order would show in the text olefile prints. The last eight bytes are stored and
    // printed in order.
    const _GUID clsid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    ASSERT_EQ(kcomSuccess, root->setClass(clsid));
    EXPECT_EQ(expectedListing("12345678-9ABC-DEF0-0102-030405060708", written), olefileListing(streamBytes(file)));
  }
  // Starts from a stream of no bytes, where the creation test starts from one with old contents.
  CInterfacePtr<IDataStream> created = compoundMemoryFile("");
  CInterfacePtr<IStructStorage> root;
  ASSERT_EQ(kcomSuccess, sstCreateDocfile(created, 2, 0, &root));
  EXPECT_EQ("root \n", olefileListing(streamBytes(created)));
}

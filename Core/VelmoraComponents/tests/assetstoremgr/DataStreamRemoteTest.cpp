// Remote data streams over loopback TCP: a client stream reading and
// writing a file that a server sink publishes (DataStreamTestSupport.h),
// with the client's connection manager driven by its own I/O thread or by
// the waiting thread itself; and the server sink and the offset items on
// their own.

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "CPrefs.h"
#include "DataStreamTestSupport.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "assetstoremgr/DataStreamClient.h"
#include "assetstoremgr/DataStreamRemote.h"
#include "assetstoremgr/DataStreamServer.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

// The tests set both block sizes to this, so positions and request counts can be worked out by
// hand. The pattern the files are filled with repeats every 251 bytes, and 4096 is no multiple of
// 251, so neighbouring blocks start with different bytes and a mixed-up block shows.
constexpr u32 kBlock = 4096;

// Moves the stream's own position, so a following read goes on behind the bytes returned. The
// failure text is 8 characters long and the callers ask for 10 bytes or a whole block, so it
// cannot be mistaken for file content.
std::string readAt(IDataStream* stream, u64 position, size_t count) {
  std::string bytes(count, '\0');
  if (comFailed(stream->setPos(position)) || comFailed(stream->read(bytes.data(), count))) return "(failed)";
  return bytes;
}

// The open files of this process that are gone from their folder and lay
// in the temporary folder: the local files of client streams.
int unlinkedTemporaryFiles() {
  // Linux shows a descriptor whose file was unlinked as its old path with "(deleted)" behind it.
  // The count covers the whole process, the server side included, so a test has to compare it with
  // the count taken before the stream was opened.
  int found = 0;
  DIR* const fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  while (dirent* entry = readdir(fds)) {
    char target[4096] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    // readlink writes no terminating null, so the text is built from the returned length. The
    // entries "." and ".." are no links, so the call fails for them and the next line skips them.
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string text(target, size_t(length));
    if (text.rfind("/tmp/", 0) == 0 && text.find("(deleted)") != std::string::npos) ++found;
  }
  closedir(fds);
  return found;
}

// The result of getItemInfo is not looked at: type starts as 0, so an item that leaves it unset
// compares unequal to both expected types.
u32 itemType(IPack* pack, u32 key) {
  unsigned type = 0, size = 0;
  pack->getItemInfo(key, &type, &size);
  return type;
}

// ---- The offset items and the server sink on their own

class DataStreamPartsTest : public DataStreamWireTest {};

TEST_F(DataStreamPartsTest, OffsetsTravelAsLongUpTo32BitsAndAsLong64Above) {
  // The cases sit on the edges. 0xFFFFFFFF is the last value that fits 32 bits and 0x100000000 the
  // first that does not. 0x80000000 has the sign bit of a 32-bit long set and must come back as
  // the same positive offset, not sign-extended to 0xFFFFFFFF80000000.
  const struct {
    u64 value;
    u32 type;
  } cases[] = {{0, "Long"_4cc}, {0x80000000ull, "Long"_4cc}, {0xFFFFFFFFull, "Long"_4cc},
               {0x100000000ull, "Lo64"_4cc}, {~0ull, "Lo64"_4cc}};
  for (const auto& c : cases) {
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(0, createRecPackInstance(&pack));
    // Two conventions meet in these tests: dsPutOffset, dsGetOffset, newObject and interfaceOf
    // answer 1 for success, while calls that return a tResultCode answer 0.
    ASSERT_EQ(1, dsPutOffset(pack, kdsPositionKey, c.value));
    EXPECT_EQ(c.type, itemType(pack, kdsPositionKey)) << c.value;
    // Starts as 1, a value no case uses, so a dsGetOffset that reported success without writing
    // would be noticed, for the offset 0 too.
    u64 back = 1;
    ASSERT_EQ(1, dsGetOffset(pack, kdsPositionKey, &back));
    EXPECT_EQ(c.value, back);
  }
  // An item of another type and an item that is not there fail alike, with 0 and error 6; a double
  // is not converted into an offset.
  CInterfacePtr<IPack> other;
  ASSERT_EQ(0, createRecPackInstance(&other));
  other->putDouble(kdsPositionKey, 1.0);
  u64 value = 0;
  EXPECT_EQ(0, dsGetOffset(other, kdsPositionKey, &value));
  EXPECT_EQ(6u, takeError());
  EXPECT_EQ(0, dsGetOffset(other, kdsSizeKey, &value));
  EXPECT_EQ(6u, takeError());
}

// A server sink over a memory stream of `bytes`, answering through a
// caller that keeps what it is sent.
struct tServedMemory {
  // The stream is filled before the server object is made, because the reply pack that newObject
  // fills already carries the stream's size. The sink pointer then keeps the object alive after
  // the local pointer goes.
  explicit tServedMemory(const std::string& bytes) {
    EXPECT_EQ(0, createMemoryStreamInstance(&stream));
    stream->write(bytes.data(), bytes.size());
    CInterfacePtr<IUnknown> made;
    EXPECT_EQ(1, CDataStreamServer::newObject(stream, &caller, &reply, &made));
    interfaceOf(made, IID_IMessageSink, &sink);
  }
  // Builds the request a client would send and hands it straight to the sink, without a
  // connection. `length` and the size of `data` are independent, so a test can announce more bytes
  // than it delivers. Without data the request has no data item at all.
  tResultCode send(unsigned code, u64 position, u32 length, const std::string& data = "", IPack** answer = nullptr) {
    CInterfacePtr<IPack> request;
    createRecPackInstance(&request);
    dsPutOffset(request, kdsPositionKey, position);
    request->putLong(kdsSizeKey, int(length));
    if (!data.empty())
      request->putByteArray(kdsDataKey, reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())),
                            unsigned(data.size()));
    // `answer` matters for the codes that reply within the call, such as kdsReadNowCode. The
    // answers to kdsReadCode and kdsWriteCode go through `caller` instead and are looked at there.
    return sink->handleMessage(nullptr, code, request, nullptr, answer, nullptr);
  }

  // Keeps the last message sent, as a target of no peer.
  struct tKeptAnswers final : public ITarget {
    tResultCode QueryInterface(const _GUID&, void**) override { return kcomNoInterface; }
    // The counts are constants and nothing is ever deleted, since the object is a plain member of
    // tServedMemory and lives exactly as long as that does.
    u32 AddRef() override { return 2; }
    u32 Release() override { return 1; }
    tResultCode sendAndWait(unsigned, IPack*, IMessageSink*, IPack**, ITarget**, unsigned) override {
      return kcomFailure;
    }
    tResultCode sendAndWait_longTask(unsigned, IPack*, IMessageSink*, IPack**, ITarget**, unsigned) override {
      return kcomFailure;
    }
    // The one way of sending that works here. The sink's later answers and its write
    // acknowledgements arrive through it, so a test finds them in `codes` and `last` as soon as
    // send() returns. The waiting kinds fail, which shows that the sink does not need them.
    tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink*) override {
      codes.push_back(code);
      last = data;
      return kcomSuccess;
    }
    tResultCode sendForceQuit() override { return kcomFailure; }
    // Claims a living peer, so the sink learns that the peer has gone only from the kmsgPeerGone
    // message.
    tResultCode isConnected(int* connected) override {
      *connected = 1;
      return kcomSuccess;
    }
    tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
    tResultCode getPeerTargetID(int*) override { return kcomFailure; }
    tResultCode getAddressString(CXString*) override { return kcomFailure; }
    tResultCode getHostAddressString(CXString*) override { return kcomFailure; }
    std::vector<unsigned> codes;
    CInterfacePtr<IPack> last;
  };

  // Declared before the pointers and so destroyed after them: while the sink is being released,
  // the caller it was given still exists.
  tKeptAnswers caller;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IMessageSink> sink;
};

TEST_F(DataStreamPartsTest, TheServerSinkRefusesHugeRequestsAndExtendsTheStreamForAWritePastItsEnd) {
  tServedMemory served(patternBytes(1000));
  u64 size = 0;
  ASSERT_EQ(1, dsGetOffset(served.reply, kdsSizeKey, &size));
  EXPECT_EQ(1000u, size);

  CInterfacePtr<IPack> answer;
  // A read-now request is refused by the result of the call itself, one byte above the limit. The
  // same length sent as kdsReadCode further down returns 0, because there the refusal travels in
  // the answer pack.
  EXPECT_EQ(kcomFailure, served.send(kdsReadNowCode, 0, kdsMaxRequestSize + 1, "", &answer));
  EXPECT_EQ(6u, takeError());
  // A later read of too many bytes is answered as a failure that names it.
  EXPECT_EQ(0, served.send(kdsReadCode, 0, kdsMaxRequestSize + 1));
  ASSERT_TRUE(served.caller.last);
  // getBool and getLong return 0 when they found the item, so each check needs two parts: the item
  // is there, and it has this value.
  int failed = 0;
  EXPECT_EQ(0, served.caller.last->getBool(kdsErrorKey, &failed));
  EXPECT_EQ(1, failed);
  int length = 0;
  EXPECT_EQ(0, served.caller.last->getLong(kdsSizeKey, &length));
  EXPECT_EQ(int(kdsMaxRequestSize + 1), length);
  takeError();

  // The stream holds 1000 bytes and the write starts at 5000, so it grows to 5003. The 4003 bytes
  // from position 1000 on are then 4000 zeros, the gap, followed by "abc".
  EXPECT_EQ(0, served.send(kdsWriteCode, 5000, 3, "abc"));
  EXPECT_EQ("writ"_4cc, served.caller.codes.back());
  ASSERT_EQ(0, served.stream->getSize(&size));
  EXPECT_EQ(5003u, size);
  std::string tail(4003, '\0');
  ASSERT_EQ(0, served.stream->setPos(1000));
  ASSERT_EQ(0, served.stream->read(tail.data(), tail.size()));
  EXPECT_EQ(std::string(4000, '\0') + "abc", tail);

  // A 'Data' shorter than its 'Size' is refused, and acknowledged so.
  EXPECT_EQ(0, served.send(kdsWriteCode, 0, 5, "abc"));
  EXPECT_EQ(0, served.caller.last->getBool(kdsErrorKey, &failed));
  EXPECT_EQ(1, failed);
  takeError();

  // Once the peer has gone nothing more is sent, and that is no failure.
  const size_t sent = served.caller.codes.size();
  EXPECT_EQ(0, served.sink->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, served.send(kdsReadCode, 0, 10));
  EXPECT_EQ(sent, served.caller.codes.size());
}

TEST_F(DataStreamPartsTest, ASinkWithoutAStreamFailsWithError6) {
  CInterfacePtr<IUnknown> made;
  CInterfacePtr<IMessageSink> sink;
  ASSERT_EQ(1, CDataStreamServer::newObject(nullptr, nullptr, nullptr, &made));
  ASSERT_TRUE(interfaceOf(made, IID_IMessageSink, &sink));
  // These requests come with a null data pack as well, and error 6 is reported for each. A code
  // the sink does not know is no error: it answers 0 below.
  for (unsigned code : {kdsGetSizeCode, kdsSetSizeCode, kdsReadNowCode}) {
    CInterfacePtr<IPack> reply;
    EXPECT_EQ(kcomFailure, sink->handleMessage(nullptr, code, nullptr, nullptr, &reply, nullptr));
    EXPECT_EQ(6u, takeError());
  }
  CInterfacePtr<IPack> reply;
  EXPECT_EQ(0, sink->handleMessage(nullptr, "what"_4cc, nullptr, nullptr, &reply, nullptr));
}

// The file has 7 * 4096 + 99 = 28771 bytes and is read 5000 at a time, so most reads do not start
// on a block boundary and the last one gets 3771 bytes.
TEST_F(DataStreamPartsTest, AClientInAnotherProcessReadsWhatTheServerPublishes) {
  setBlockSizes(kBlock, kBlock);
  const std::string bytes = patternBytes(7 * kBlock + 99);
  writeFile("f.bin", bytes);
  withServerProcess([&] {
    CInterfacePtr<IDataStream> stream = open("f.bin");
    ASSERT_TRUE(stream);
    EXPECT_EQ(md5Of(bytes), md5Of(readAll(stream, 5000)));
  });
}

// ---- Over the wire, the client with and without its I/O thread

class DataStreamOverTheWire : public DataStreamWireTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The block sizes are set before any test body opens a stream. A test that changes the settings
  // later has to open a new stream to see them, as BlockSizesAreTheSettingsLessTheOverhead does.
  void SetUp() override {
    DataStreamWireTest::SetUp();
    setBlockSizes(kBlock, kBlock);
    connect(GetParam());
  }
  // Goes from the interface to the implementing object, so it is meant for streams that open()
  // returned, not for the memory streams some tests copy into.
  static tDataStreamClientState stateOf(IDataStream* stream) { return CDataStreamClient::objectOf(stream)->state(); }
  static tDataStreamTransfers transfersOf(IDataStream* stream) {
    return CDataStreamClient::objectOf(stream)->transfers();
  }
  // Waits until no read is in flight, handling the client's events when
  // it has no threads to do that.
  bool settled(IDataStream* stream) {
    // Without an I/O thread nobody takes the arriving answers while a test merely waits, and
    // pendingReads would never fall. Each pass therefore lets the connection manager handle an
    // event before looking at the count again.
    return eventually([&] {
      if (!GetParam()) {
        int handled = 0;
        client.interface()->handleNextEvent(10, &handled);
      }
      return transfersOf(stream).pendingReads == 0;
    });
  }
};

TEST_P(DataStreamOverTheWire, TheBytesReadEqualTheFilesInEveryCompressionCombination) {
  const std::string bytes = patternBytes(5 * kBlock + 123);
  writeFile("f.bin", bytes);
  // The loop variable hides the fixture's member `client` inside the loop, the one settled() uses
  // for its events, so that member cannot be reached by its plain name here.
  for (int client : {0, 1}) {
    for (int server : {0, 1}) {
      setCompression(client, server);
      CInterfacePtr<IDataStream> stream = open("f.bin");
      ASSERT_TRUE(stream);
      EXPECT_EQ(md5Of(bytes), md5Of(readAll(stream, 1000))) << client << server;
      // The request code follows the client's setting alone, while the answers are compressed only
      // if both sides want it. The file is 5 blocks and 123 bytes long, which makes 6 requests.
      // The count is 6 in all four rounds, so it relies on open() starting a new record.
      const unsigned asked = client ? kdsCompressedReadCode : kdsReadCode;
      EXPECT_EQ(6u, object.recorder->count(asked)) << client << server;
      const unsigned answered = client && server ? kdsCompressedReadCode : kdsReadCode;
      for (unsigned code : object.caller->codes()) EXPECT_EQ(answered, code) << client << server;
      stream = nullptr;
    }
  }
}

TEST_P(DataStreamOverTheWire, BlockSizesAreTheSettingsLessTheOverhead) {
  writeFile("f.bin", "x");
  setPreference(kprefRemoteReadBlockSizeKey, kdsDefaultBlockSetting);
  setPreference(kprefRemoteWriteBlockSizeKey, kdsDefaultBlockSetting);
  for (int write : {0, 1}) {
    CInterfacePtr<IDataStream> stream = open("f.bin", write);
    ASSERT_TRUE(stream);
    EXPECT_EQ(261760u, stateOf(stream).readBlockSize);
    EXPECT_EQ(261760u, stateOf(stream).writeBlockSize);
    EXPECT_EQ(!write, stateOf(stream).hasLocalFile);
  }
  setBlockSizes(8192, 1024);
  // A stream opened for reading takes the read setting, 8192, for its write block size too; only
  // one opened for writing uses the 1024. The stream lives to the end of the statement, long
  // enough for its state to be copied out.
  EXPECT_EQ(8192u, stateOf(open("f.bin", 0)).writeBlockSize);
  EXPECT_EQ(1024u, stateOf(open("f.bin", 1)).writeBlockSize);
}

TEST_P(DataStreamOverTheWire, ReadsStopAtTheSizeAndNeverAskForAnEmptyBlock) {
  const std::string bytes = patternBytes(4 * kBlock);
  writeFile("f.bin", bytes);
  CInterfacePtr<IDataStream> stream = open("f.bin");
  ASSERT_TRUE(stream);
  EXPECT_EQ(bytes, readAll(stream, 3000));
  u64 position = 0;
  char byte = 0;
  // The position is now 16384, the size of the file. A failed read leaves it there, and so does
  // the refused move to 16385; the later read of too many bytes from 10 likewise stays at 10 and
  // delivers nothing in part.
  EXPECT_EQ(kcomFailure, stream->read(&byte, 1));
  EXPECT_EQ(6u, takeError());
  ASSERT_EQ(0, stream->getPos(&position));
  EXPECT_EQ(bytes.size(), position);
  EXPECT_EQ(kcomFailure, stream->setPos(bytes.size() + 1));
  EXPECT_EQ(6u, takeError());
  ASSERT_EQ(0, stream->setPos(10));
  EXPECT_EQ(kcomFailure, stream->read(&byte, bytes.size()));
  EXPECT_EQ(6u, takeError());
  ASSERT_EQ(0, stream->getPos(&position));
  EXPECT_EQ(10u, position);

  const std::vector<tStreamRequest> requests = object.recorder->requests();
  EXPECT_EQ(4u, object.recorder->count(kdsReadCode));
  // 16384 bytes are exactly four blocks, the case in which a read-ahead could ask for a fifth,
  // empty one at position 16384. No request may start there, and each must be a full block long.
  for (const tStreamRequest& request : requests) {
    if (request.code != kdsReadCode) continue;
    EXPECT_EQ(kBlock, request.length);
    EXPECT_LT(request.position, bytes.size());
  }
}

TEST_P(DataStreamOverTheWire, TheLocalFileKeepsBlocksInOrderUntilOneComesOutOfOrder) {
  const std::string bytes = patternBytes(10 * kBlock);
  writeFile("f.bin", bytes);
  const int before = unlinkedTemporaryFiles();
  CInterfacePtr<IDataStream> stream = open("f.bin");
  ASSERT_TRUE(stream);
  // The local file is open but has no name left.
  EXPECT_EQ(before + 1, unlinkedTemporaryFiles());
  for (u64 block : {0, 1, 2}) EXPECT_EQ(bytes.substr(block * kBlock, 10), readAt(stream, block * kBlock, 10));
  EXPECT_EQ(1, stateOf(stream).sequential);
  // Reading ahead asks for further blocks, yet only the three that were read count. Block 5 then
  // breaks the order, the stream changes from counting to a map, and blocks 0, 1, 2, 5 and 3 make
  // the 5 mapped ones.
  EXPECT_EQ(3u, stateOf(stream).sequentialBlocks);
  for (u64 block : {5, 3}) EXPECT_EQ(bytes.substr(block * kBlock, 10), readAt(stream, block * kBlock, 10));
  EXPECT_EQ(0, stateOf(stream).sequential);
  EXPECT_EQ(5u, stateOf(stream).mappedBlocks);

  // Every block read so far comes back from the local file or the cache.
  ASSERT_TRUE(settled(stream));
  // Counted only after the stream has settled, since a read-ahead still on its way could raise the
  // number and look like a block fetched twice.
  const size_t asked = object.recorder->count(kdsReadCode);
  for (u64 block : {5, 0, 3, 1, 2}) EXPECT_EQ(bytes.substr(block * kBlock, kBlock), readAt(stream, block * kBlock, kBlock));
  EXPECT_EQ(asked, object.recorder->count(kdsReadCode));
  stream = nullptr;
  EXPECT_EQ(before, unlinkedTemporaryFiles());
}

TEST_P(DataStreamOverTheWire, TheCacheKeepsTheFiveBlocksUsedLast) {
  // In write mode, where no local file keeps what was read. The server
  // answers in order on its one dispatch thread.
  const std::string bytes = patternBytes(20 * kBlock);
  writeFile("f.bin", bytes);
  CInterfacePtr<IDataStream> stream = open("f.bin", 1);
  ASSERT_TRUE(stream);
  // Counts requests for one block by its start position, so it tells a block that was fetched
  // again from one that stayed in the cache.
  auto askedFor = [&](u64 block) {
    size_t asked = 0;
    for (const tStreamRequest& request : object.recorder->requests())
      asked += request.code == kdsReadCode && request.position == block * kBlock;
    return asked;
  };
  // Blocks 0 to 3 cached, then 10 to 13 in the places of 0, 1 and 2.
  for (u64 block : {0, 10}) {
    ASSERT_EQ(bytes.substr(block * kBlock, 10), readAt(stream, block * kBlock, 10));
    ASSERT_TRUE(settled(stream));
  }
  EXPECT_EQ(bytes.substr(3 * kBlock, 10), readAt(stream, 3 * kBlock, 10));
  EXPECT_EQ(1u, askedFor(3));
  EXPECT_EQ(bytes.substr(kBlock, 10), readAt(stream, kBlock, 10));
  EXPECT_EQ(2u, askedFor(1));
}

TEST_P(DataStreamOverTheWire, AtMostThreeReadsAreInFlightAndLateAnswersInAnyOrderComplete) {
  const std::string bytes = patternBytes(8 * kBlock);
  writeFile("f.bin", bytes);
  CInterfacePtr<IDataStream> stream = open("f.bin");
  ASSERT_TRUE(stream);
  tStreamQuirks quirks;
  // Block 0 is answered at once, so the reader starts and its read-ahead for blocks 1, 2 and 3 is
  // held back. The reads run in a thread of their own because the first piece of two blocks cannot
  // finish without block 1.
  quirks.holdRead = [](u64 position) { return position > 0; };
  object.recorder->setQuirks(quirks);
  std::string read;
  std::thread reader([&] { read = readAll(stream, 2 * kBlock); });
  ASSERT_TRUE(eventually([&] { return object.recorder->held() == 3; }));
  // Reaching three proves only that the limit is not lower. The pause gives a fourth request time
  // to arrive if the limit were higher.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(3u, object.recorder->held());
  EXPECT_EQ(3, transfersOf(stream).pendingReads);
  // The quirks go before the held answers are released. In the other order a read sent in between
  // would be held with nobody left to release it, and join() would wait for ever.
  object.recorder->setQuirks(tStreamQuirks());
  object.recorder->release(true);
  reader.join();
  EXPECT_EQ(md5Of(bytes), md5Of(read));
}

TEST_P(DataStreamOverTheWire, WritesNeedWriteModeAndReachTheFile) {
  writeFile("f.bin", patternBytes(100));
  CInterfacePtr<IDataStream> reading = open("f.bin");
  ASSERT_TRUE(reading);
  EXPECT_EQ(kcomFailure, reading->write("x", 1));
  EXPECT_EQ(6u, takeError());
  EXPECT_EQ(kcomFailure, reading->flush());
  EXPECT_EQ(6u, takeError());
  reading = nullptr;

  const std::string bytes = patternBytes(3 * kBlock + 500, 7);
  CInterfacePtr<IDataStream> writing = open("f.bin", 1);
  ASSERT_TRUE(writing);
  // Pieces of 1000 bytes are gathered into blocks: 3 * 4096 + 500 bytes leave as three full blocks
  // and one of 500, the 4 requests counted below.
  for (size_t done = 0; done < bytes.size(); done += 1000)
    ASSERT_EQ(0, writing->write(bytes.data() + done, std::min<size_t>(1000, bytes.size() - done)));
  ASSERT_EQ(0, writing->flush()) << takeError();
  EXPECT_EQ(0, transfersOf(writing).unacknowledgedWrites);
  EXPECT_EQ(4u, object.recorder->count(kdsWriteCode));
  EXPECT_EQ(bytes, fileBytes("f.bin"));
  writing = nullptr;

  // With compression on the blocks travel compressed and arrive whole.
  setCompression(1, 0);
  const std::string compressed = patternBytes(2 * kBlock + 10, 11);
  writing = open("f.bin", 1);
  ASSERT_TRUE(writing);
  ASSERT_EQ(0, writing->write(compressed.data(), compressed.size()));
  ASSERT_EQ(0, writing->flush()) << takeError();
  EXPECT_EQ(3u, object.recorder->count(kdsCompressedWriteCode));
  EXPECT_EQ(0u, object.recorder->count(kdsWriteCode));
  // The second stream writes 8202 bytes over the start of a file of 12788. Opening for writing
  // does not cut the file, so the rest still holds the bytes of the first round.
  EXPECT_EQ(compressed + bytes.substr(compressed.size()), fileBytes("f.bin"));
}

TEST_P(DataStreamOverTheWire, AtMostFiveWritesAreUnacknowledged) {
  writeFile("f.bin", "");
  CInterfacePtr<IDataStream> stream = open("f.bin", 1);
  ASSERT_TRUE(stream);
  tStreamQuirks quirks;
  quirks.holdWrites = true;
  object.recorder->setQuirks(quirks);
  const std::string bytes = patternBytes(8 * kBlock, 3);
  int flushed = -1;
  // Gives 0 only when both calls succeed; a failed write skips the flush. The start value -1 is
  // neither result.
  std::thread writer([&] { flushed = stream->write(bytes.data(), bytes.size()) || stream->flush(); });
  ASSERT_TRUE(eventually([&] { return object.recorder->held() == 5; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(5u, object.recorder->held());
  object.recorder->setQuirks(tStreamQuirks());
  object.recorder->release();
  writer.join();
  EXPECT_EQ(0, flushed);
  EXPECT_EQ(bytes, fileBytes("f.bin"));
}

TEST_P(DataStreamOverTheWire, AWriteUpdatesTheCachedBlocksItCovers) {
  const std::string bytes = patternBytes(10 * kBlock);
  writeFile("f.bin", bytes);
  CInterfacePtr<IDataStream> stream = open("f.bin", 1);
  ASSERT_TRUE(stream);
  ASSERT_EQ(bytes.substr(0, 10), readAt(stream, 0, 10));
  // Block 1 must have arrived before the write. A read still in flight would be dropped by the
  // write instead, and block 1 would be asked for a second time.
  ASSERT_TRUE(settled(stream));
  // Block 1 is cached by the read-ahead; the write covers its start.
  ASSERT_EQ(0, stream->setPos(kBlock - 2));
  // The write crosses the boundary: "WX" become the last two bytes of block 0 and "YZ" the first
  // two of block 1.
  ASSERT_EQ(0, stream->write("WXYZ", 4));
  ASSERT_EQ(0, stream->flush()) << takeError();
  // Block 1 itself is not asked for again; the read-ahead the read starts
  // (block 4) may arrive at any time.
  auto blockOneAsked = [&] {
    size_t asked = 0;
    for (const tStreamRequest& request : object.recorder->requests())
      asked += request.code == kdsReadCode && request.position == kBlock;
    return asked;
  };
  const size_t asked = blockOneAsked();
  EXPECT_EQ("YZ" + bytes.substr(kBlock + 2, 8), readAt(stream, kBlock, 10));
  EXPECT_EQ(asked, blockOneAsked());
}

TEST_P(DataStreamOverTheWire, AWriteDropsTheReadsItOverlapsAndTheirLateAnswers) {
  const std::string bytes = patternBytes(10 * kBlock);
  writeFile("f.bin", bytes);
  CInterfacePtr<IDataStream> stream = open("f.bin", 1);
  ASSERT_TRUE(stream);
  tStreamQuirks quirks;
  quirks.holdRead = [](u64 position) { return position > 0; };
  object.recorder->setQuirks(quirks);
  ASSERT_EQ(bytes.substr(0, 10), readAt(stream, 0, 10));
  ASSERT_EQ(3, transfersOf(stream).pendingReads);
  ASSERT_EQ(0, stream->setPos(kBlock + 5));
  ASSERT_EQ(0, stream->write("new", 3));
  ASSERT_EQ(0, stream->flush()) << takeError();
  // Blocks 1, 2 and 3 were in flight and the write touches only block 1, so its read is given up
  // together with its slot while 2 and 3 go on waiting.
  EXPECT_EQ(2, transfersOf(stream).pendingReads);
  EXPECT_EQ(2, transfersOf(stream).usedSlots);
  // The old bytes of block 1 arrive late and are not taken.
  object.recorder->setQuirks(tStreamQuirks());
  object.recorder->release();
  ASSERT_TRUE(settled(stream));
  EXPECT_EQ(bytes.substr(kBlock, 5) + "new" + bytes.substr(kBlock + 8, 2), readAt(stream, kBlock, 10));
}

TEST_P(DataStreamOverTheWire, ShorteningTheStreamCutsTheBuffer) {
  writeFile("f.bin", patternBytes(2 * kBlock));
  CInterfacePtr<IDataStream> stream = open("f.bin", 1);
  ASSERT_TRUE(stream);
  const std::string bytes = patternBytes(100, 9);
  ASSERT_EQ(0, stream->write(bytes.data(), bytes.size()));
  // The 100 bytes fit in one block and still lie in the stream's buffer. The new size has to cut
  // them to 50 and pull the position back from 100, or the flush would make the file longer again.
  ASSERT_EQ(0, stream->setSize(50));
  u64 position = 0;
  ASSERT_EQ(0, stream->getPos(&position));
  EXPECT_EQ(50u, position);
  ASSERT_EQ(0, stream->flush()) << takeError();
  EXPECT_EQ(bytes.substr(0, 50), fileBytes("f.bin"));
}

TEST_P(DataStreamOverTheWire, AnErrorAnswerFailsThisAndEveryLaterUncachedRead) {
  // An answer may carry an error number or 0. For 42 the reader sees 42; for 0 it sees 2000, so a
  // failure never ends up without a number. Each round opens a new stream because a failed one
  // stays failed.
  for (int number : {42, 0}) {
    writeFile("f.bin", patternBytes(10 * kBlock));
    CInterfacePtr<IDataStream> stream = open("f.bin");
    ASSERT_TRUE(stream);
    tStreamQuirks quirks;
    quirks.failReads = true;
    quirks.errorNumber = number;
    object.recorder->setQuirks(quirks);
    char byte = 0;
    const unsigned expected = number ? unsigned(number) : 2000u;
    EXPECT_EQ(kcomFailure, stream->read(&byte, 1));
    EXPECT_EQ(expected, takeError());
    object.recorder->setQuirks(tStreamQuirks());
    // Block 7 lies beyond the blocks 0 to 3 that the first read could have asked for, and the
    // server answers properly again. The read fails all the same, with the first number, because
    // the stream keeps its error.
    ASSERT_EQ(0, stream->setPos(7 * kBlock));
    EXPECT_EQ(kcomFailure, stream->read(&byte, 1));
    EXPECT_EQ(expected, takeError());
  }
}

TEST_P(DataStreamOverTheWire, AnAnswerOfAnotherLengthIsAFailureNotAnOverrun) {
  writeFile("f.bin", patternBytes(3 * kBlock));
  CInterfacePtr<IDataStream> stream = open("f.bin");
  ASSERT_TRUE(stream);
  tStreamQuirks quirks;
  quirks.shortReads = true;
  object.recorder->setQuirks(quirks);
  char byte = 0;
  EXPECT_EQ(kcomFailure, stream->read(&byte, 1));
  EXPECT_EQ(6u, takeError());
}

TEST_P(DataStreamOverTheWire, AnErrorAcknowledgementFailsTheFlush) {
  writeFile("f.bin", "");
  CInterfacePtr<IDataStream> stream = open("f.bin", 1);
  ASSERT_TRUE(stream);
  tStreamQuirks quirks;
  quirks.failWrites = true;
  quirks.errorNumber = 42;
  object.recorder->setQuirks(quirks);
  ASSERT_EQ(0, stream->write("abc", 3));
  EXPECT_EQ(kcomFailure, stream->flush());
  EXPECT_EQ(42u, takeError());
}

TEST_P(DataStreamOverTheWire, AfterThePeerHasGoneOnlyBlocksAlreadyReadAreThere) {
  const std::string bytes = patternBytes(10 * kBlock);
  writeFile("f.bin", bytes);
  CInterfacePtr<IDataStream> stream = open("f.bin");
  ASSERT_TRUE(stream);
  ASSERT_EQ(bytes.substr(0, 10), readAt(stream, 0, 10));
  ASSERT_TRUE(settled(stream));
  ASSERT_TRUE(dropConnection(stream));
  // Block 1 was not read before the connection went but had come by read-ahead, so it is still
  // served. Block 8 had not been asked for and fails with error 95.
  EXPECT_EQ(bytes.substr(kBlock, 10), readAt(stream, kBlock, 10));
  EXPECT_EQ(bytes.substr(0, 10), readAt(stream, 0, 10));
  EXPECT_EQ("(failed)", readAt(stream, 8 * kBlock, 10));
  EXPECT_EQ(95u, takeError());
  EXPECT_EQ(kcomFailure, stream->setSize(5));
  EXPECT_EQ(95u, takeError());
  CInterfacePtr<IDataStream> copy;
  ASSERT_EQ(0, createMemoryStreamInstance(&copy));
  CInterfacePtr<IDataStreamFastCopy> fast;
  ASSERT_EQ(0, stream->QueryInterface(IID_IDataStreamFastCopy, reinterpret_cast<void**>(&fast)));
  EXPECT_EQ(kcomFailure, fast->copyTo(copy, nullptr));
  EXPECT_EQ(95u, takeError());
}

TEST_P(DataStreamOverTheWire, AFastCopyReadsPlainBlocksReportsEachAndStopsWhenCancelled) {
  const std::string bytes = patternBytes(6 * kBlock + 10);
  writeFile("f.bin", bytes);
  setCompression(1, 1);
  CInterfacePtr<IDataStream> stream = open("f.bin");
  ASSERT_TRUE(stream);
  CInterfacePtr<IDataStreamFastCopy> fast;
  ASSERT_EQ(0, stream->QueryInterface(IID_IDataStreamFastCopy, reinterpret_cast<void**>(&fast)));
  CInterfacePtr<IDataStream> copy;
  ASSERT_EQ(0, createMemoryStreamInstance(&copy));
  TestProgress progress;
  // The blocks are counted from the start position, not from multiples of the block size: 3 * 4096
  // bytes from 100 on take 3 requests, where aligned blocks would take 4. Compression is on at
  // both sides, yet the plain code is used.
  ASSERT_EQ(0, fast->copyTo(100, 3 * kBlock, copy, &progress)) << takeError();
  EXPECT_EQ(bytes.substr(100, 3 * kBlock), readAll(copy, kBlock));
  EXPECT_EQ(3u, object.recorder->count(kdsReadNowCode));
  EXPECT_EQ(0u, object.recorder->count(kdsCompressedReadNowCode) + object.recorder->count(kdsCompressedReadCode));
  EXPECT_EQ(3 * kBlock, progress.position);
  EXPECT_EQ(3, progress.canceledCalls);

  ASSERT_EQ(0, fast->copyTo(copy, nullptr));
  EXPECT_EQ(bytes, readAll(copy, kBlock));

  TestProgress canceling;
  // The copy asks whether it was cancelled before each request. The first question lets one block
  // through and the second stops it, so exactly one more request is counted.
  canceling.cancelAtCall = 2;
  const size_t asked = object.recorder->count(kdsReadNowCode);
  EXPECT_EQ(kcomFailure, fast->copyTo(copy, &canceling));
  EXPECT_EQ(1u, takeError());
  EXPECT_EQ(asked + 1, object.recorder->count(kdsReadNowCode));
}

TEST_P(DataStreamOverTheWire, TwoReadersShareAStreamAndAWriterWorksBesideThem) {
  const std::string bytes = patternBytes(12 * kBlock);
  writeFile("f.bin", bytes);
  writeFile("g.bin", "");
  CInterfacePtr<IDataStream> reading = open("f.bin");
  CInterfacePtr<IDataStream> writing = open("g.bin", 1);
  ASSERT_TRUE(reading && writing);
  std::atomic<int> mismatches{0};
  // The readers share the position, so each checks that what it read is
  // a run of the pattern, wherever it began.
  auto reader = [&](unsigned seed) {
    for (unsigned round = 0; round < 40; ++round) {
      std::string piece(100, '\0');
      // The highest start is 10 * 4096 + 39. If the other thread reads between this call and the
      // read below, 200 bytes are taken from there at most, still well inside the 12 blocks, so a
      // failed read is a real mismatch.
      reading->setPos(((round * 7 + seed) % 11) * kBlock + round);
      if (comFailed(reading->read(piece.data(), piece.size()))) {
        ++mismatches;
        continue;
      }
      for (size_t i = 1; i < piece.size(); ++i) {
        // In the pattern each byte is the one before plus 1, modulo 251, so 250 is followed by 0.
        // The check needs no position, which is why it holds with two threads moving the same one.
        if ((u8(piece[i - 1]) + 1) % 251 != u8(piece[i])) ++mismatches;
      }
    }
  };
  const std::string written = patternBytes(9 * kBlock, 5);
  int flushed = -1;
  std::thread first(reader, 1), second(reader, 4);
  std::thread writer([&] { flushed = writing->write(written.data(), written.size()) || writing->flush(); });
  first.join();
  second.join();
  writer.join();
  EXPECT_EQ(0, mismatches.load());
  EXPECT_EQ(0, flushed);
  EXPECT_EQ(written, fileBytes("g.bin"));
}

// Runs every test of the suite twice: with false the waiting thread handles the client's events
// itself, with true the client's I/O thread does.
INSTANTIATE_TEST_SUITE_P(ThreadedAndNot, DataStreamOverTheWire, ::testing::Bool());

}  // namespace

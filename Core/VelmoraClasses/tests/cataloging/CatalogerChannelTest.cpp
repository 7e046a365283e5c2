// The framed worker channel: frames against the worker program in a real
// child process (which sends every frame back), their layout and the
// channel lock between two channels of this process, the time-outs of both
// directions, the read time-out setting, the command names, the error
// payloads of the closing frames, and that no password leaves the channel
// for a log, a file or the console.

#include "CCatalogerChannel.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "cataloging/IPCTestSupport.h"
#include "cataloging/IPCWorkerProtocol.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "COrvanCOM.h"
#include "ospAppFolders.h"
#include "support/PackBytes.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Drives a worker channel from both ends and compares what arrives with what was sent. Small
// helpers turn a command number and a byte vector into sendCmd and readCmd calls, so that a test
// can compare frames as values. The other end is either a second channel in this process, where a
// test can also write or read raw bytes, or a worker child that has to be put into a mode before
// frames are exchanged. Where a call is meant to fail, the test then checks the error left behind
// through takeError.
constexpr unsigned kBadArgument = 2;
constexpr unsigned kNotAllowed = 28;
constexpr unsigned kChannelTimedOut = 263;
// Shares the number space of real commands, so a frame sent with 0xFFFFFFFF could not be told from
// a failed read in receive().
constexpr u32 kFailed = 0xFFFFFFFFu;

typedef std::vector<unsigned char> tBytes;
typedef std::chrono::steady_clock tClock;

struct tFrame {
  u32 command;
  tBytes payload;
};

// Preferences in a registry file of the test's own.
struct tPrivatePrefs : PrefsRegistry {
  tPrivatePrefs() { setProduct("CatalogerChannelTest"); }
  CPrefs prefs;
};

// A memory handle for the frames that a test reads.
struct tHandle {
  // The handle starts without bytes. The test of overlong frames relies on this when it expects
  // size 0 after a refused read.
  tHandle() { EXPECT_EQ(1, ommNewHdl(0, 0, &handle)); }
  ~tHandle() { ommDisposeHdl(handle); }
  tBytes bytes() const {
    // The lock lasts until the vector is built, so the address and the size used for the copy
    // belong to the same locked block.
    const CommHdlLock locked(handle);
    return tBytes(*handle, *handle + ommGetHdlSize(handle));
  }
  unsigned char** handle = nullptr;
};

// The length travels as a u32, so a payload has to stay below 4 GiB. For an empty one data() may
// be null, and the length 0 alone marks it as empty.
bool send(CCatalogerChannel& channel, const tFrame& frame, u32 timeoutMs = 0) {
  return channel.sendCmd(frame.command, u32(frame.payload.size()), frame.payload.data(), timeoutMs);
}

// The next frame; command kFailed when the read fails.
tFrame receive(CCatalogerChannel& channel, u32 timeoutMs = kWorkerMessageTimeoutMs) {
  tHandle payload;
  u32 command = 0;
  // Only the command is replaced on failure; the error of the read stays set, and callers check it
  // with takeError. The empty payload also makes later size checks fail.
  if (!channel.readCmd(&command, &payload.handle, timeoutMs)) return {kFailed, {}};
  return {command, payload.bytes()};
}

tBytes bytesOfText(const std::string& text) { return tBytes(text.begin(), text.end()); }

// A frame's payload read back as a pack.
CInterfacePtr<IPack> packOf(const tBytes& image) {
  CInterfacePtr<IPack> pack;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
  // compile in a function that returns the pack.
  EXPECT_EQ(kcomSuccess, createPackInstance(&pack));
  EXPECT_EQ(kcomSuccess, pack->readFromBuffer(image.data(), unsigned(image.size())));
  return pack;
}

// The worker program, started and sending back every frame.
struct tEchoWorker : tWorkerPair {
  tEchoWorker() {
    EXPECT_TRUE(start());
    // The worker echoes frames only in this mode, so it is chosen before any test can call
    // roundTrip.
    EXPECT_TRUE(command(kWorkerFrames));
  }
  // Sends the frame and reads what comes back.
  tFrame roundTrip(const tFrame& frame) {
    // The whole frame is sent before anything is read. With a payload larger than the socket
    // buffers this works only while the worker takes in a full frame before it writes back;
    // otherwise both sides would wait in a write.
    EXPECT_TRUE(send(channel, frame));
    return receive(channel);
  }
  // Ends the frames; the worker then ends at kWorkerExit.
  void finish() {
    EXPECT_TRUE(send(channel, {kTerminate, {}}, kccTerminateTimeoutMs));
    EXPECT_TRUE(command(kWorkerExit));
  }
};

// A frame of a numbered sender: sender, sequence number, then a filler of
// a length that varies with both.
tFrame numberedFrame(u32 sender, u32 sequence) {
  // Lengths run from 8 to 68 bytes, so the two numbers fit. Sender 1 with sequence 10 gives 8 +
  // (70 + 1) % 61 = 18 bytes, the last ten of them 'b'.
  tBytes payload(8 + (sequence * 7 + sender) % 61, u8('a' + sender));
  std::memcpy(payload.data(), &sender, 4);
  std::memcpy(payload.data() + 4, &sequence, 4);
  // Each sender has its own command number, so a header joined to the other sender's payload fails
  // the comparison.
  return {kProgressing + sender, payload};
}

// The full message of an error object, in UTF-8.
std::string messageOf(IOrvanErrorInfo* error) {
  CXString text;
  EXPECT_EQ(kcomSuccess, error->getErrorMessageString(&text, nullptr));
  return utf8Of(text);
}

// Label and message of every error of a list.
std::vector<std::string> entriesOf(IOrvanErrorList* list) {
  std::vector<std::string> entries;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, list->countErrors(&count));
  for (unsigned index = 0; index < count; ++index) {
    unsigned short* label = nullptr;
    CInterfacePtr<IOrvanErrorInfo> error;
    EXPECT_EQ(kcomSuccess, list->getIndError(index, &label, &error));
    // An entry reads like "two.tif: " followed by the message. Entries keep the order of the list,
    // so comparing two vectors compares the order as well.
    entries.push_back(utf8Of(CXString(label)) + ": " + messageOf(error));
    // The caller owns the label and frees it here, after its text has gone into the entry.
    uStringDispose(label);
  }
  return entries;
}

// Whether a file below `folder` (recursively) holds `secret`.
bool folderHolds(const std::string& folder, const std::string& secret) {
  DIR* entries = opendir(folder.c_str());
  bool found = false;
  // A folder that cannot be opened skips the loop and counts as not holding the secret. The same
  // condition ends the scan at the first hit, which is why `found` can be assigned below without
  // losing an earlier true.
  while (const dirent* entry = entries && !found ? readdir(entries) : nullptr) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat status = {};
    // lstat does not follow symbolic links, so a link back to a parent folder cannot make the
    // recursion endless. Linked files are not searched.
    if (lstat(path.c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      found = folderHolds(path, secret);
    } else if (S_ISREG(status.st_mode)) {
      std::ifstream file(path, std::ios::binary);
      std::ostringstream text;
      // The file is read as one string, so a secret cannot be missed by lying across two blocks.
      text << file.rdbuf();
      found = text.str().find(secret) != std::string::npos;
    }
  }
  if (entries) closedir(entries);
  return found;
}

}  // namespace

TEST(CatalogerChannel, FramesOfEveryPayloadFormComeBackWholeFromAWorkerProcess) {
  // Needs more than 32 bits, so a number cut to a u32 on the way would show.
  const u64 memorySize = 0x123456789ull;
  tBytes number(8);
  std::memcpy(number.data(), &memorySize, 8);
  tBytes large(3 << 20);
  // The first term repeats every 256 bytes; the second adds one per 4096 bytes. Byte 0 is 0 and
  // byte 4096 is 1, so a block that is lost or swapped with its neighbour changes the content.
  for (size_t i = 0; i < large.size(); ++i) large[i] = u8(i * 131 + (i >> 12));
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  ASSERT_EQ(kcomSuccess, pack->putString(kccKeyTable, CXString("AssetRecords")));
  // The path has 23 characters; the length 24 takes its terminating NUL along.
  const tFrame frames[] = {
      {kIsAlive, {}},
      {kProgressing, bytesOfText(std::string("/Volumes/Assets/one.tif", 24))},
      {kAlive, number},
      {kCatalogAsset, bytesOf(pack)},
      // Far more than the socket buffers hold.
      {kProgressing, large},
      // A number that no table names travels like any other.
      {0xFEEDF00Du, bytesOfText("x")},
  };
  tEchoWorker worker;
  // The frames share one worker, so bytes left over from one would spoil the next.
  for (const tFrame& frame : frames) {
    SCOPED_TRACE(frame.command);
    const tFrame back = worker.roundTrip(frame);
    EXPECT_EQ(frame.command, back.command);
    EXPECT_TRUE(frame.payload == back.payload);
  }
  worker.finish();
  EXPECT_EQ(0u, takeError());
}

TEST(CatalogerChannel, FrameIsTheHostOrderHeaderAndThePayloadAndAnEmptyOneEmptiesTheHandle) {
  tChannelPair pair;
  ASSERT_EQ(1, pair.parent.sendCmd(kUpdate, 3, "abc", 0));
  // Eight header bytes and three of payload. They are copied into u32 values without any swapping,
  // so the comparisons hold only for host byte order.
  unsigned char wire[11] = {};
  ASSERT_EQ(1, pair.worker.read(wire, sizeof wire, 1000));
  u32 header[2] = {};
  std::memcpy(header, wire, 8);
  EXPECT_EQ(u32(kUpdate), header[0]);
  EXPECT_EQ(3u, header[1]);
  EXPECT_EQ(0, std::memcmp(wire + 8, "abc", 3));

  // A handle that held a payload is emptied by a frame without one.
  tHandle payload;
  u32 command = 0;
  ASSERT_EQ(1, pair.parent.sendCmd(kProgressing, 4, "full", 0));
  ASSERT_EQ(1, pair.worker.readCmd(&command, &payload.handle, 1000));
  // Shows that the handle really was filled, so that the size 0 below comes from the second read
  // and not from a new handle.
  EXPECT_EQ(4u, ommGetHdlSize(payload.handle));
  ASSERT_EQ(1, pair.parent.sendCmd(kFinished, 0, nullptr, 0));
  EXPECT_EQ(1, pair.worker.readCmd(&command, &payload.handle, 1000));
  EXPECT_EQ(u32(kFinished), command);
  EXPECT_EQ(0u, ommGetHdlSize(payload.handle));
  EXPECT_EQ(0u, takeError());
}

TEST(CatalogerChannel, FramesOfTwoSendingThreadsNeverInterleave) {
  constexpr u32 kFramesEach = 1000;
  tChannelPair pair;
  std::vector<std::thread> senders;
  for (u32 sender = 0; sender < 2; ++sender) {
    // `sender` is captured by value, since the loop changes it while the thread runs.
    senders.emplace_back([&, sender] {
      for (u32 sequence = 0; sequence < kFramesEach; ++sequence)
        ASSERT_TRUE(send(pair.parent, numberedFrame(sender, sequence)));
    });
  }
  // Every frame whole, and each sender's frames in its order.
  u32 next[2] = {0, 0};
  // Reading comes before the join: a sender may block once the socket is full, and goes on only as
  // frames are taken out here.
  for (u32 index = 0; index < 2 * kFramesEach; ++index) {
    const tFrame back = receive(pair.worker);
    // Also stops at a failed read, whose payload is empty, before the sender number is copied out
    // of it.
    ASSERT_GE(back.payload.size(), 8u);
    u32 sender = 0;
    std::memcpy(&sender, back.payload.data(), 4);
    ASSERT_LT(sender, 2u);
    // Rebuilds the frame that this sender must have sent next. A lost, repeated or reordered frame
    // differs in its sequence number; the order between the two senders is left open.
    const tFrame sent = numberedFrame(sender, next[sender]++);
    ASSERT_EQ(sent.command, back.command);
    ASSERT_TRUE(sent.payload == back.payload) << "frame " << index;
  }
  for (std::thread& sender : senders) sender.join();
  EXPECT_EQ(0u, takeError());
}

TEST(CatalogerChannel, AReadThatWaitsHoldsOffASendOnTheSameChannel) {
  tChannelPair pair;
  // The read's own time-out is the earliest the send may end: stamped before
  // the read begins, it cannot come after the moment the read lets go.
  std::atomic<tClock::rep> readStarted{0};
  std::thread reader([&] {
    tHandle payload;
    u32 command = 0;
    readStarted = tClock::now().time_since_epoch().count();
    // Nothing is sent to this channel, so the read waits out its full 1000 ms.
    EXPECT_EQ(0, pair.parent.readCmd(&command, &payload.handle, 1000));
    EXPECT_EQ(kChannelTimedOut, takeError());
  });
  while (readStarted.load() == 0) std::this_thread::yield();
  // readStarted is set just before the read begins, so the pause gives the reader time to take the
  // channel. A send that got in first would end too early for the check below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(1, pair.parent.sendCmd(kIsAlive, 0, nullptr, 0));
  const tClock::rep sent = tClock::now().time_since_epoch().count();
  reader.join();
  // With the read starting at 0 ms, the send is called at about 200 ms and may return only from
  // 1000 ms on.
  EXPECT_GE(tClock::duration(sent - readStarted.load()), std::chrono::milliseconds(1000));
  // The frame went out after the read and arrives whole.
  const tFrame frame = receive(pair.worker, 1000);
  EXPECT_EQ(u32(kIsAlive), frame.command);
}

TEST(CatalogerChannel, AReadFailsAfterItsLimitOfSilenceAndTheHeaderWriteAfterItsOwn) {
  tWorkerPair pair;
  ASSERT_TRUE(pair.start());
  ASSERT_TRUE(pair.command(kWorkerStall));
  double seconds = secondsOf([&] { EXPECT_EQ(kFailed, receive(pair.channel, 1000).command); });
  EXPECT_EQ(kChannelTimedOut, takeError());
  // The lower bound is slightly below the limit of 1000 ms to allow for clock differences; the
  // upper one is wide enough for a busy machine.
  EXPECT_GE(seconds, 0.95);
  EXPECT_LT(seconds, 5.0);

  // Headers alone until the stalled worker's socket takes no more.
  int sent = 0;
  seconds = secondsOf([&] {
    while (pair.channel.sendCmd(kIsAlive, 0, nullptr, 300)) ++sent;
  });
  // Many headers must have gone out first, which shows that the failure came from a full socket
  // and not from the first write.
  EXPECT_GT(sent, 100);
  EXPECT_EQ(kChannelTimedOut, takeError());
  EXPECT_LT(seconds, 10.0);
}

TEST(CatalogerChannel, APayloadIsNotHeldToTheHeadersTimeOut) {
  tChannelPair pair;
  const tBytes large(8 << 20, 'p');
  std::thread slowReader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_TRUE(large == receive(pair.worker, 5000).payload);
  });
  // The header fits into the empty socket at once, but 8 MiB do not. The send is therefore still
  // inside the payload while the reader sleeps for 1200 ms, twelve times the time-out given here.
  EXPECT_EQ(1, pair.parent.sendCmd(kProgressing, u32(large.size()), large.data(), 100));
  slowReader.join();
  EXPECT_EQ(0u, takeError());
}

TEST(CatalogerChannel, AFrameLongerThanTheBoundFailsWithoutAllocatingAndACutOneTimesOut) {
  tChannelPair pair;
  // One length just past the bound, and the largest u32, which would wrap to a small size if
  // anything were added to it: 0xFFFFFFFF + 8 gives 7.
  for (const u32 length : {kccMaxFrameLength + 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(length);
    const u32 header[2] = {kProgressing, length};
    // A raw write announces a payload that never follows. Nothing is left in the stream after the
    // refusal, so the next length can use the same channel.
    ASSERT_EQ(1, pair.parent.write(header, sizeof header, 1000));
    tHandle payload;
    u32 command = 0;
    // A read that accepted the length would wait 5000 ms for the payload; ending within a second
    // shows that the header alone was enough to refuse it.
    const double seconds = secondsOf([&] { EXPECT_EQ(0, pair.worker.readCmd(&command, &payload.handle, 5000)); });
    EXPECT_EQ(kBadArgument, takeError());
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(0u, ommGetHdlSize(payload.handle));
  }

  const u32 header[2] = {kProgressing, 100};
  ASSERT_EQ(1, pair.parent.write(header, sizeof header, 1000));
  // Ten of the hundred announced bytes, then silence: the read has to fail and not hand out a
  // short payload.
  ASSERT_EQ(1, pair.parent.write("only ten b", 10, 1000));
  EXPECT_EQ(kFailed, receive(pair.worker, 500).command);
  EXPECT_EQ(kChannelTimedOut, takeError());
}

TEST(CatalogerChannel, ReadTimeOutComesFromThePreferenceOnceAndASetValueStays) {
  // Comes before the first getReadTimeout, so that the default is expected from a registry without
  // this preference and not from the user's settings.
  tPrivatePrefs registry;
  CPrefs& prefs = registry.prefs;
  // As at the start of a process.
  CCatalogerChannel::g_bReadTimeoutValid = false;
  EXPECT_EQ(1800000u, CCatalogerChannel::getReadTimeout());

  // Clearing the flag makes the next call read the preference again; without it the 1800000 from
  // above would stay.
  CCatalogerChannel::g_bReadTimeoutValid = false;
  ASSERT_EQ(1, prefs.setPrefInteger(kprefVelmoraToolTimeoutKey, 7));
  // The preference counts seconds and the channel milliseconds, so 7 becomes 7000. The later
  // change to 9 has no effect because the value is already held.
  EXPECT_EQ(7000u, CCatalogerChannel::getReadTimeout());
  ASSERT_EQ(1, prefs.setPrefInteger(kprefVelmoraToolTimeoutKey, 9));
  EXPECT_EQ(7000u, CCatalogerChannel::getReadTimeout());

  struct tCase {
    u32 ms;
    int accepted;
  };
  // The accepted range is 1000 to 86400000 ms, both ends included. A refused value leaves the
  // earlier one in place: 7000 after 999, and 1000 after 86400001.
  const tCase cases[] = {{999, 0}, {1000, 1}, {86400001, 0}, {86400000, 1}, {0, 0}};
  u32 expected = 7000;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(c.accepted, CCatalogerChannel::setReadTimeout(c.ms));
    EXPECT_EQ(c.accepted ? 0u : kNotAllowed, takeError());
    if (c.accepted) expected = c.ms;
    EXPECT_EQ(expected, CCatalogerChannel::getReadTimeout());
  }

  // A set value is never replaced by the preference; a read with time-out
  // 0 uses it.
  ASSERT_EQ(1, CCatalogerChannel::setReadTimeout(1000));
  EXPECT_EQ(1000u, CCatalogerChannel::getReadTimeout());
  tChannelPair pair;
  // The time-out is static, so the 1000 ms stay in force for later reads with time-out 0 in this
  // process until it is set again or the flag is cleared.
  const double seconds = secondsOf([&] { EXPECT_EQ(kFailed, receive(pair.parent, 0).command); });
  EXPECT_EQ(kChannelTimedOut, takeError());
  EXPECT_GE(seconds, 0.95);
  EXPECT_LT(seconds, 5.0);
}

TEST(CatalogerChannel, CommandStringsNameTheTablesCommandsOnly) {
  // The position is the command number: 0 has no name, 9 is kUpdate, 17 is kError, and 18 to 25
  // lie past the last name. A new command has to be entered at its own number.
  const char* const expected[] = {"?????",       "kCatalogAsset", "kCataloging",  "kCheckIn",    "kCheckingIn",
                                  "kConvert",    "kConverting",   "?????",        "?????",       "kUpdate",
                                  "kUpdating",   "kFinished",     "kTerminate",   "kTerminated", "kIsAlive",
                                  "kAlive",      "kProgressing",  "kError",       "?????",       "?????",
                                  "?????",       "?????",         "?????",        "?????",       "?????",
                                  "?????"};
  for (u32 command = 0; command < sizeof expected / sizeof expected[0]; ++command)
    EXPECT_STREQ(expected[command], CCatalogerChannel::getCommandString(command)) << command;
  EXPECT_STREQ("?????", CCatalogerChannel::getCommandString(0xFFFFFFFFu));
}

TEST(CatalogerChannel, ClosingFramesCarryTheCollectedErrorsAndTheErrorOfAFailure) {
  uerBeginCollectingErrors();
  uerNoError(kNotAllowed);
  CXString first("/Volumes/Assets/one.tif");
  // Files the error set just before under this label, so each pair of calls has to stay together
  // and in this order.
  uerCollectLastError(&first);
  uerNoError(kChannelTimedOut);
  CXString second("two.tif");
  uerCollectLastError(&second);
  CInterfacePtr<IOrvanErrorList> collected;
  ASSERT_EQ(1, uerGetCollectedErrors(&collected));
  uerEndCollectingErrors();
  CInterfacePtr<IPack> listPack;
  ASSERT_EQ(1, uerCreatePackFromCollectedErrors(collected, &listPack));

  // Set after collecting has ended, so it is not part of the list, which must hold two entries.
  uerNoError(kBadArgument);
  CInterfacePtr<IOrvanErrorInfo> failure;
  ASSERT_GE(comGetFramework()->GetErrorInfo(&failure), 0);
  CInterfacePtr<IPack> errorPack;
  ASSERT_EQ(1, uerCreatePackFromError(failure, &errorPack));
  // Clears the error made for the pack, so that it is not still pending during the exchange with
  // the worker.
  uerResetError();

  tEchoWorker worker;
  const tFrame finished = worker.roundTrip({kFinished, bytesOf(listPack)});
  CInterfacePtr<IOrvanErrorList> received;
  ASSERT_EQ(1, uerCreateCollectedErrorsFromPack(packOf(finished.payload), &received));
  EXPECT_EQ(entriesOf(collected), entriesOf(received));
  // Two empty lists would also compare equal; the count rules that out.
  EXPECT_EQ(2u, entriesOf(received).size());

  const tFrame error = worker.roundTrip({kError, bytesOf(errorPack)});
  CInterfacePtr<IOrvanErrorInfo> receivedError;
  ASSERT_EQ(1, uerCreateErrorFromPack(packOf(error.payload), &receivedError));
  unsigned number = 0;
  EXPECT_EQ(kcomSuccess, receivedError->getNumber(&number));
  EXPECT_EQ(kBadArgument, number);
  EXPECT_EQ(messageOf(failure), messageOf(receivedError));
  worker.finish();
}

TEST(CatalogerChannel, NoPasswordOfARequestReachesALogAFileOrTheConsole) {
  const std::string secret = "pw-5f0c9e-never-logged";
  tPrivatePrefs registry;
  for (const char* logSwitch : {"LogVelmoraToolTermination", "LogCatalogingAsset", "PrefsLogOptionOps"}) {
    const char* key = nullptr;
    // Looks up the preference key behind each switch, so the logging is turned on in the test's
    // own registry before the request exists.
    ASSERT_TRUE(CPrefs::getConfigInfo(logSwitch, &key, nullptr, nullptr)) << logSwitch;
    ASSERT_EQ(1, registry.prefs.setPrefInteger(key, 1));
  }
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    // The inner block destroys the worker and the packs before the output is collected and the
    // folders are searched.
    CInterfacePtr<IPack> request;
    ASSERT_EQ(1, CCatalogerChannel::buildCatalogOptionPack(
                     "server.example", "anna", secret.c_str(), "/Volumes/Assets/one.tif", "AssetRecords", 3, "", "",
                     0, "{user}", nullptr, &request, 0, CStdSet<int>()));
    tEchoWorker worker;
    const tFrame back = worker.roundTrip({kCatalogAsset, bytesOf(request)});
    CXString password;
    EXPECT_EQ(1, CCatalogerChannel::getFromCatalogOptionPack(packOf(back.payload), nullptr, nullptr, &password,
                                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr, nullptr));
    // Proves that the password did travel to the worker and back; without this, finding it nowhere
    // would mean little.
    EXPECT_EQ(secret, utf8Of(password));
    // A read that fails on the way, whose error reports nothing of the
    // frames before it.
    EXPECT_EQ(kFailed, receive(worker.channel, 200).command);
    EXPECT_EQ(kChannelTimedOut, takeError());
    worker.finish();
  }
  const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, output.find(secret));
  EXPECT_FALSE(folderHolds(ospGetLogsDir(), secret));
  // The registry is declared outside the block, so its folder still exists when it is searched.
  EXPECT_FALSE(folderHolds(registry.folder.path(), secret));
}

// The worker side of the worker protocol: the request loop of the worker
// program (WorkerClientProgram.cpp) driven frame by frame from a parent
// channel of the test, its liveness answers and its end, and in this
// process the closing replies, the tool's lines and the listener's frames.

#include "CCatalogerClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CCatalogerChannel.h"
#include "CIPCProcess.h"
#include "COrvanCOM.h"
#include "CUtils.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "TestErrors.h"
#include "cataloging/IPCTestSupport.h"
#include "support/ProcessApplicationFolder.h"
#include "cataloging/WorkerClientProcess.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kReplyTimeoutMs = kWorkerReplyTimeoutMs;

// The worker program of the application folder's bin.
struct tTestWorker : tInTestApplicationFolder, tClientWorker {
  explicit tTestWorker(const std::vector<std::string>& extra = {})
      : tClientWorker(testApplicationFolder() + "/bin/VelmoraClassesWorkerClient", extra) {}
};

// A catalog request of a server that nothing serves, built as the parent
// builds it.
CInterfacePtr<IPack> catalogRequest() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, CCatalogerChannel::buildCatalogOptionPack(CXString("127.0.0.1:1"), CXString("anna"), CXString("s3cret"),
                                                         CXString("/a.tif"), CXString("AssetRecords"), 1, CXString(),
                                                         CXString(), 0, CXString(), nullptr, &pack, 0, CStdSet<int>()));
  return pack;
}

}  // namespace

TEST(CatalogerClient, FramesThatAreNoRequestGetNoAnswerAndTerminateEndsTheLoopSilently) {
  tTestWorker worker;
  // A frame of kIsAlive's is the first answer: none came before it.
  for (const u32 command : {0u, 2u, 13u, 15u, 16u, 19u, 22u, 24u, 99u}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(worker.send(command));
  }
  EXPECT_GT(worker.memorySize(), 0u);
  ASSERT_TRUE(worker.send(kTerminate));
  EXPECT_EQ(0, worker.exitStatus(10.0)) << "mainLoop returns 1";
  EXPECT_TRUE(closedByPeer(worker.channel, 0)) << "no frame after kTerminate";
}

TEST(CatalogerClient, RequestsThatCannotBeReadOrLackTheirPasswordFailBeforeAnyLogin) {
  tTestWorker worker;
  // No pack at all: the request fails with nothing recorded.
  ASSERT_TRUE(worker.send(kCatalogAsset));
  tFrame frame = worker.reply();
  EXPECT_EQ(u32(kError), frame.command);
  EXPECT_EQ(260u, errorNumberOf(frame));

  // The pack lacks the password: the error is the reader's, not the
  // transport's of a server that nothing serves.
  CInterfacePtr<IPack> pack = catalogRequest();
  ASSERT_EQ(kcomSuccess, pack->deleteItem(kccKeyPassword));
  CXString text;
  ASSERT_EQ(0, CCatalogerChannel::getFromCatalogOptionPack(pack, &text, &text, &text, &text, &text, nullptr, &text,
                                                           &text, nullptr, &text, nullptr, nullptr, nullptr));
  const unsigned readerError = takeError();
  ASSERT_TRUE(worker.send(kCatalogAsset, pack));
  frame = worker.reply();
  EXPECT_EQ(u32(kError), frame.command);
  EXPECT_EQ(readerError, errorNumberOf(frame));

  // The loop goes on; a request of the full pack tries the login, which
  // fails with an error of its own.
  ASSERT_TRUE(worker.send(kCatalogAsset, catalogRequest()));
  frame = worker.reply();
  EXPECT_EQ(u32(kError), frame.command);
  EXPECT_NE(0u, errorNumberOf(frame));
  EXPECT_NE(260u, errorNumberOf(frame));
  EXPECT_GT(worker.memorySize(), 0u);
}

// Requests that work without a server acknowledge before their work fails
// on a file that is not there; those that log in fail at the log-in, before
// any acknowledgement. The loop serves on after each.
TEST(CatalogerClient, ProducingRequestsAcknowledgeOnlyOnceTheyMayWorkAndTheLoopGoesOn) {
  tTestWorker worker;
  const CXString missing("/nonexistent/a.tif");
  const CXString folder("/nonexistent");
  const CXString server("127.0.0.1:1");
  CInterfacePtr<IPack> file, pixmap, record, reference, action, trigger;
  ASSERT_EQ(1, CCatalogerChannel::buildConvertAssetOptionPack(missing, folder, CXString(), _GUID{}, CXString(), nullptr,
                                                              &file, 0, 0));
  ASSERT_EQ(1, CCatalogerChannel::buildGetAssetPixmapOptionPack(missing, folder, _GUID{}, &pixmap, 0, 0));
  ASSERT_EQ(1, CCatalogerChannel::buildConvertAssetOptionPack(server, CXString("anna"), CXString("s3cret"), CXString(),
                                                              1, 5, CXString(), folder, CXString(), _GUID{}, CXString(),
                                                              CXString(), nullptr, &record, 0, 0));
  ASSERT_EQ(1, CCatalogerChannel::buildConvertAssetOptionPack(server, CXString("anna"), CXString("s3cret"), CXString(),
                                                              -1, -1, missing, folder, CXString(), _GUID{}, CXString(),
                                                              CXString(), nullptr, &reference, 0, 0));
  CStdVector<tItemIdentifier> items;
  items.add(tItemIdentifier{1, 5});
  ASSERT_EQ(1, CCatalogerChannel::buildDoAssetActionOptionPack(server, CXString("anna"), CXString("s3cret"), CXString(),
                                                               items, folder, CXString("Export"), CXString(), nullptr,
                                                               &action, 0, 1));
  ASSERT_EQ(
      1, CCatalogerChannel::buildPerformVJCTriggerActionPack(CXString("anna"), CXString("s3cret"), CXString(), nullptr,
                                                             0, nullptr, _GUID{}, nullptr, nullptr, &trigger));
  // The trigger's server is the machine's own on the default port, where
  // another program's server may be listening: the refused port fails the
  // same way every time.
  ASSERT_EQ(kcomSuccess, trigger->putString(kccKeyServer, server));
  struct {
    u32 command;
    IPack* pack;
    u32 acknowledgement;  // 0: none
  } const cases[] = {{kConvertFile, file, kConvertingFile},
                     {kGetAssetPixmap, pixmap, kGettingAssetPixmap},
                     {kConvert, record, 0},
                     {kConvertAssetReference, reference, 0},
                     {kDoAssetAction, action, 0},
                     {kPerformTriggerAction, trigger, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(worker.send(c.command, c.pack));
    tFrame frame = worker.reply();
    if (c.acknowledgement) {
      EXPECT_EQ(c.acknowledgement, frame.command);
      EXPECT_TRUE(frame.payload.empty());
      frame = worker.reply();
    }
    EXPECT_EQ(u32(kError), frame.command);
    EXPECT_NE(0u, errorNumberOf(frame));
    EXPECT_NE(unsigned(kcomNotImplemented), errorNumberOf(frame));
  }
  EXPECT_GT(worker.memorySize(), 0u);
}

TEST(CatalogerClient, TheMemorySizeCountsWhatTheWorkerTouched) {
  tTestWorker plain;
  tTestWorker touching({"-touch", "64"});
  const u64 base = plain.memorySize();
  const u64 grown = touching.memorySize();
  EXPECT_GT(base, 0u);
  const double addedMB = (double(grown) - double(base)) / (1 << 20);
  EXPECT_GT(addedMB, 56.0);
  EXPECT_LT(addedMB, 72.0);
}

TEST(CatalogerClient, AWorkerWhoseParentHasGoneEnds) {
  tTestWorker worker;
  EXPECT_GT(worker.memorySize(), 0u);
  worker.channel.destroy();
  // The last frame, kIsAlive's, was taken whole.
  EXPECT_EQ(0, worker.exitStatus(10.0));
}

// The pool's proxy of a worker starts the worker program as its tool and
// holds a conversation with it: the probe's memory size, a request whose
// kError leaves the worker running, and the end.
TEST(CatalogerClient, TheParentsProxyStartsProbesAsksAndEndsTheWorker) {
  tInTestApplicationFolder folder;
  CInterfacePtr<CCatalogerServer> proxy;
  proxy = new CCatalogerServer;
  proxy->Release();
  ASSERT_EQ(1, proxy->initialize("VelmoraClassesWorkerClient")) << takeError();
  ASSERT_EQ(1, proxy->isAlive());
  EXPECT_GT(proxy->getMemorySize(), 0u);
  CXString result;
  EXPECT_EQ(0,
            proxy->getAssetPixmap(nullptr, CXString("/nonexistent/a.tif"), CXString("/tmp"), _GUID{}, &result, 0, 0));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(1, proxy->isAlive()) << "a kError leaves the worker serving";
  EXPECT_EQ(1, proxy->terminate());
  EXPECT_EQ(0, proxy->isAlive());
  EXPECT_TRUE(reapLostChildren());
}

namespace {

// The in-process worker, its library folder that of the tests.
struct tTestFolderWorker : tInTestApplicationFolder, tInProcessWorker {};

// Collects one error of `number` under `label`.
void collectError(int number, const char* label) {
  uerNoError(number);
  CXString name(label);
  uerCollectLastError(&name);
}

}  // namespace

TEST(CatalogerClient, TheClosingReplyCarriesTheCollectedErrorsOrTheOneThatFailedTheRequest) {
  tTestFolderWorker worker;
  EXPECT_EQ(1, worker.client.isWorkerMode());

  // Nothing collected: a kFinished of length 0.
  worker.client.beginCollectError();
  EXPECT_EQ(1, worker.client.endCollectError(1, 0, nullptr));
  tFrame frame = worker.reply();
  EXPECT_EQ(u32(kFinished), frame.command);
  EXPECT_TRUE(frame.payload.empty());

  // Collected errors travel as a list pack.
  worker.client.beginCollectError();
  collectError(22, "a.tif");
  collectError(28, "b.tif");
  worker.client.endCollectError(1, 0, nullptr);
  frame = worker.reply();
  EXPECT_EQ(u32(kFinished), frame.command);
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IOrvanErrorList> list;
  ASSERT_TRUE(createPackInstanceFromPtr(frame.payload.data(), unsigned(frame.payload.size()), &pack));
  ASSERT_EQ(1, uerCreateCollectedErrorsFromPack(pack, &list));
  unsigned count = 0;
  list->countErrors(&count);
  EXPECT_EQ(2u, count);

  // A failure: its own error, else error 260.
  struct {
    int raised;
    unsigned sent;
  } const failures[] = {{28, 28}, {0, 260}};
  for (const auto& c : failures) {
    SCOPED_TRACE(c.raised);
    worker.client.beginCollectError();
    if (c.raised) uerNoError(c.raised);
    worker.client.endCollectError(0, 0, nullptr);
    frame = worker.reply();
    EXPECT_EQ(u32(kError), frame.command);
    EXPECT_EQ(c.sent, errorNumberOf(frame));
    EXPECT_EQ(0u, takeError()) << "the reply resets the thread's error";
  }
  EXPECT_EQ(0, uerIsCollectingErrors());
}

TEST(CatalogerClient, ToolModeWritesTheRepliesAsLinesAndSendsNoFrame) {
  CCatalogerClient client;
  EXPECT_EQ(0, client.isWorkerMode());
  testing::internal::CaptureStderr();
  client.beginCollectError();
  uerNoError(28);
  client.endCollectError(0, 0, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(0u, err.rfind("Error: ", 0)) << err;
  EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;

  testing::internal::CaptureStderr();
  client.beginCollectError();
  collectError(22, "a.tif");
  collectError(28, "b.tif");
  client.endCollectError(1, 0, nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(0u, err.find("Error: a.tif:")) << err;
  EXPECT_NE(std::string::npos, err.find("\nError: b.tif:")) << err;
  EXPECT_EQ(2, std::count(err.begin(), err.end(), '\n')) << err;

  // Nothing collected: nothing at all.
  testing::internal::CaptureStderr();
  client.beginCollectError();
  client.endCollectError(1, 0, nullptr);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(0u, takeError());
}

TEST(CatalogerClient, ToolModeCommandsWithoutOpenCatalogsFailWithTheRecordsErrorLine) {
  CCatalogerClient client;
  CStdSet<int> records;
  records.add(5);
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, client.checkIn(CXString(), 1, 5, CXString(), CXString(), 0, 0, nullptr));
  const unsigned checkInError = takeError();
  EXPECT_EQ(0, client.updateItems(CXString(), CXString(), 1, records, nullptr, 1, 1, nullptr, nullptr));
  const unsigned updateError = takeError();
  fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(54u, checkInError);
  EXPECT_EQ(54u, updateError);
  // Only the check-in writes its failure; the update's goes to the closing
  // reply.
  EXPECT_EQ(0u, out.rfind("E\t5\t", 0)) << out;
  EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;
}

TEST(CatalogerClient, TheErrorLineKeepsTheCurrentErrorAndHasNoLineEnds) {
  char line[64] = "unchanged";
  EXPECT_EQ(1, getErrorMessage(CXString("17"), line, sizeof line));
  EXPECT_STREQ("E\t17\t", line);

  // An error object's message may hold line ends, as a remote one may.
  CInterfacePtr<IOrvanErrorInfo> error;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CreateErrorInfo(&error));
  error->setNumber(28);
  error->setMessage(CXString("first\nsecond\nthird"));
  ASSERT_EQ(kcomSuccess, comGetFramework()->SetErrorInfo(error));
  char full[512] = "";
  EXPECT_EQ(1, getErrorMessage(CXString("17"), full, sizeof full));
  const std::string text(full);
  EXPECT_EQ(0u, text.rfind("E\t17\t", 0)) << text;
  EXPECT_EQ(std::string::npos, text.find('\n')) << text;
  EXPECT_NE(std::string::npos, text.find("first second third")) << text;
  // The error stays current, and the buffer's size bounds the line.
  EXPECT_EQ(1, getErrorMessage(CXString("17"), line, 8));
  EXPECT_STREQ("E\t17\tfi", line);
  EXPECT_EQ(28u, takeError());
}

TEST(CatalogerClient, TheListenerSendsOneProgressPackPerEventOrPrintsTheToolsLines) {
  tChannelPair pair;
  const long long source = 0;
  const _GUID run{};
  CCatalogerClientCatalogingListener listener(&pair.worker);
  listener.catalogingStarted(source, run, tCatalogingPurpose(0));
  listener.countingAssets(source, run, 20);
  listener.assetAdded(source, run, 1, CXString("a.tif"), 7);
  listener.assetFailed(source, run, 2, CXString("b.tif"), CXString("unreadable"));
  listener.catalogingFinished(source, run, 1);
  struct {
    int event;
    int recordID;
    int processed;
    int total;
    const char* name;
    int canceled;
    const char* message;
  } const expected[] = {{0, -1, 0, 0, "", 0, ""},
                        {2, -1, 0, 20, "", 0, ""},
                        {3, 7, 1, 0, "a.tif", 0, ""},
                        {6, -1, 2, 0, "b.tif", 0, "unreadable"},
                        {1, -1, 0, 0, "", 1, ""}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.event);
    tFrame frame;
    ASSERT_TRUE(readFrame(pair.parent, &frame));
    EXPECT_EQ(u32(kProgressing), frame.command);
    unsigned char** handle = nullptr;
    ASSERT_EQ(1, ommNewHdl(u32(frame.payload.size()), 0, &handle));
    memcpy(*handle, frame.payload.data(), frame.payload.size());
    tCatalogingProgress progress;
    ASSERT_EQ(1, CCatalogerChannel::getFromProgressPack(handle, &progress));
    ommDisposeHdl(handle);
    EXPECT_EQ(e.event, progress.event);
    EXPECT_EQ(e.recordID, progress.recordID);
    EXPECT_EQ(e.processed, progress.processed);
    EXPECT_EQ(e.total, progress.total);
    EXPECT_EQ(e.name, progress.name.getUTF8String());
    EXPECT_EQ(e.canceled, progress.canceled);
    EXPECT_EQ(e.message, progress.message.getUTF8String());
  }

  // Without a channel: the tool's lines, none for the start and the end,
  // a failed file's on stderr.
  tCatalogingOutcomes outcomes;
  CCatalogerClientCatalogingListener printing(nullptr, &outcomes);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  printing.catalogingStarted(source, run, tCatalogingPurpose(0));
  printing.countingAssets(source, run, 20);
  printing.assetAdded(source, run, 1, CXString("a.tif"), 7);
  printing.assetUpdated(source, run, 2, CXString("b.tif"), 8);
  printing.assetIgnored(source, run, 3, CXString("c.tif"), CXString("a record of it exists"));
  printing.assetWarned(source, run, 4, CXString("e.pdf"), CXString("cut short\nno pages"));
  printing.assetFailed(source, run, 5, CXString("d.tif"), CXString("unreadable"));
  printing.catalogingFinished(source, run, 0);
  EXPECT_EQ("#\t20\nA\ta.tif\t7\nU\tb.tif\t8\nI\tc.tif\ta record of it exists\nW\te.pdf\tcut short\nW\te.pdf\tno pages\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ("E\td.tif\tunreadable\n", testing::internal::GetCapturedStderr());
  EXPECT_EQ((std::vector<unsigned>{1, 1, 1, 1}),
            (std::vector<unsigned>{outcomes.added, outcomes.updated, outcomes.ignored, outcomes.failed}));
}

// The cataloging threads report the files they fail on each at once, while
// the storing thread reports what it stored: every outcome is counted once,
// under its file's name.
TEST(CatalogerClient, TheListenerCountsTheOutcomesOfSeveralThreadsAtOnce) {
  constexpr int kThreads = 8, kFilesEach = 400;
  const long long source = 0;
  const _GUID run{};
  tCatalogingOutcomes outcomes;
  outcomes.byNameWanted = true;
  CCatalogerClientCatalogingListener printing(nullptr, &outcomes);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&printing, &source, &run, t] {
      for (int i = 0; i < kFilesEach; ++i) {
        const CXString name(("file-" + std::to_string(t) + "-" + std::to_string(i)).c_str());
        if (t % 2) {
          printing.assetFailed(source, run, unsigned(i), name, CXString("unreadable"));
        } else {
          printing.assetAdded(source, run, unsigned(i), name, i + 1);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  const unsigned each = kThreads / 2 * kFilesEach;
  EXPECT_EQ(each, outcomes.added);
  EXPECT_EQ(each, outcomes.failed);
  EXPECT_EQ(each, outcomes.failedFiles.size());
  EXPECT_EQ(size_t(2 * each), outcomes.byName.size());
}

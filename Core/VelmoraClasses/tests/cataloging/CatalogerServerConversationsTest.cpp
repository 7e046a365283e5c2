// The proxy's conversations against the scripted worker program: the frames
// each loop accepts in which order, the cataloging events of progress
// packs, the errors a conversation leaves its caller, what ends the worker
// and what the pool log says of it; and the requests that reach a worker
// without a catalog of their own (pixmaps and trigger actions).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CCatalogerServer.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "cataloging/IPCTestSupport.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "support/PackBytes.h"
#include "upkPack.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNotAllowed = 28;
constexpr unsigned kConversationFailed = 257;
constexpr unsigned kProtocolBroken = 260;
// The library's resource texts 260 and 262 as they read while the library
// is not started.
constexpr char kOutOfTurn[] = "*** 260 ***";
constexpr char kWorkerEnded[] = "*** 262 ***";

const _GUID kRunID = {0x5EED0001, 0x0002, 0x0003, {0, 1, 2, 3, 4, 5, 6, 7}};

typedef std::vector<unsigned char> tBytes;

// Records the events it is given, "started 0|added 2 one.tif 17".
class tRecordingListener : public CCatalogingListener {
 public:
  int catalogingStarted(const long long& source, const _GUID& run, tCatalogingPurpose purpose) override {
    return record(source, run, "started " + std::to_string(purpose));
  }
  int catalogingFinished(const long long& source, const _GUID& run, int32 cancelled) override {
    return record(source, run, "finished " + std::to_string(cancelled));
  }
  int countingAssets(const long long& source, const _GUID& run, unsigned total) override {
    return record(source, run, "counting " + std::to_string(total));
  }
  int assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                 int32 recordID) override {
    return record(source, run, "added " + std::to_string(count) + " " + utf8Of(name) + " " + std::to_string(recordID));
  }
  int assetUpdated(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                   int32 recordID) override {
    return record(source, run,
                  "updated " + std::to_string(count) + " " + utf8Of(name) + " " + std::to_string(recordID));
  }
  int assetIgnored(const long long& source, const _GUID& run, unsigned count, const CXString& name, const CXString& reason) override {
    return record(source, run, "ignored " + std::to_string(count) + " " + utf8Of(name));
  }
  int assetFailed(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                  const CXString& error) override {
    return record(source, run, "failed " + std::to_string(count) + " " + utf8Of(name) + " " + utf8Of(error));
  }

  std::string events;
  long long source = 0;

 private:
  int record(const long long& from, const _GUID& run, const std::string& event) {
    source = from;
    events += (events.empty() ? "" : "|") + event + (run == kRunID ? "" : " (other run)");
    return 1;
  }
};

// The payloads of the script's "file:" replies, in a folder of the test's
// own: progress packs of every event, an error pack of error 28 and an
// error list of two.
class tPayloads {
 public:
  tPayloads() {
    char name[] = "/tmp/VelmoraCatalogerServerXXXXXX";
    folder = mkdtemp(name) ? name : "";
    EXPECT_FALSE(folder.empty());
    progress("started", eventOf(0));
    tCatalogingProgress counting = eventOf(2);
    counting.total = 3;
    progress("counting", counting);
    progress("added", eventOf(3, 2, "one.tif", 17));
    progress("updated", eventOf(4, 1, "two.tif", 18));
    tCatalogingProgress failed = eventOf(6, 3, "three.tif");
    failed.message = "unreadable";
    progress("failed", failed);
    tCatalogingProgress finished = eventOf(1);
    finished.canceled = 1;
    progress("finished", finished);
    errorPack();
    errorList();
  }
  ~tPayloads() { std::filesystem::remove_all(folder); }

  // `script` with every "@<name>" replaced by the path of that payload.
  std::string script(const std::string& text) const {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
      if (text[at] != '@') {
        out += text[at];
        continue;
      }
      size_t end = text.find_first_of(" ", at);
      if (end == std::string::npos) end = text.size();
      out += folder + "/" + text.substr(at + 1, end - at - 1);
      at = end - 1;
    }
    return out;
  }

  std::string folder;

 private:
  void write(const std::string& name, const tBytes& bytes) {
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static tCatalogingProgress eventOf(int event, int processed = 0, const char* name = "", int recordID = -1) {
    tCatalogingProgress progress;
    progress.event = event;
    progress.processed = processed;
    progress.name = name;
    progress.recordID = recordID;
    return progress;
  }
  void progress(const std::string& name, const tCatalogingProgress& event) {
    unsigned char** pack = nullptr;
    ASSERT_EQ(1, CCatalogerChannel::buildProgressPack(event, &pack));
    {
      const CommHdlLock locked(pack);
      write(name, tBytes(*pack, *pack + ommGetHdlSize(pack)));
    }
    upkDispose(pack);
  }
  void errorPack() {
    uerNoError(int(kNotAllowed));
    CInterfacePtr<IOrvanErrorInfo> failure;
    ASSERT_GE(comGetFramework()->GetErrorInfo(&failure), 0);
    uerResetError();
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, uerCreatePackFromError(failure, &pack));
    write("error", bytesOf(pack));
  }
  void errorList() {
    uerBeginCollectingErrors();
    for (const char* label : {"one.tif", "two.tif"}) {
      uerNoError(int(kNotAllowed));
      CXString text(label);
      uerCollectLastError(&text);
    }
    CInterfacePtr<IOrvanErrorList> collected;
    ASSERT_EQ(1, uerGetCollectedErrors(&collected));
    uerEndCollectingErrors();
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, uerCreatePackFromCollectedErrors(collected, &pack));
    write("errors", bytesOf(pack));
  }
};

enum tLoop { kCatalogLoop, kUpdateLoop, kConvertLoop };

unsigned countErrors(IOrvanErrorList* errors) {
  unsigned count = 0;
  if (errors) errors->countErrors(&count);
  return count;
}

// The pool log with its switch on, for the reasons of ended workers.
struct tPoolLogOn : PrefsRegistry {
  tPoolLogOn() {
    setProduct("CatalogerServerConversationsTest");
    const char* key = nullptr;
    EXPECT_TRUE(CPrefs::getConfigInfo("LogVelmoraToolTermination", &key, nullptr, nullptr));
    EXPECT_EQ(1, CPrefs().setPrefInteger(key, 1));
  }
  tPoolLog log;
};

// The read time-out of the process, shortened for a test and given back.
struct tShortReadTimeout {
  tShortReadTimeout() : saved(CCatalogerChannel::g_ulReadTimeout), wasValid(CCatalogerChannel::g_bReadTimeoutValid) {
    EXPECT_EQ(1, CCatalogerChannel::setReadTimeout(1000));
  }
  ~tShortReadTimeout() {
    CCatalogerChannel::g_ulReadTimeout = saved;
    CCatalogerChannel::g_bReadTimeoutValid = wasValid;
  }
  const u32 saved;
  const bool wasValid;
};

}  // namespace

TEST(CatalogerServerConversations, EachLoopAcceptsItsFramesInTurnAndEndsAWorkerThatBreaksTheProtocol) {
  const tPayloads payloads;
  const tShortReadTimeout timeout;
  tTestClock clock;
  // Frames 2 kCataloging, 6 kConverting, 10 kUpdating, 11 kFinished,
  // 16 kProgressing, 17 kError.
  struct tCase {
    const char* name;
    tLoop loop;
    const char* replies;
    int result;
    unsigned error;
    // The message of error 257.
    const char* message;
    const char* events;
    unsigned collected;
    // The pool log's reason when the worker was ended, else "".
    const char* ended;
  } const cases[] = {
      {"catalog run", kCatalogLoop, "frame:2 file:16:@started file:16:@counting file:16:@added file:16:@failed "
       "file:16:@finished frame:11", 1, 0, "",
       "started 0|counting 3|added 2 one.tif 17|failed 3 three.tif unreadable|finished 1", 0, ""},
      {"catalog errors", kCatalogLoop, "frame:2 file:11:@errors", 1, 0, "", "", 2, ""},
      {"catalog error", kCatalogLoop, "frame:2 file:17:@error", 0, kNotAllowed, "", "", 0, ""},
      {"catalog refused", kCatalogLoop, "file:17:@error", 0, kNotAllowed, "", "", 0, ""},
      {"catalog empty error", kCatalogLoop, "frame:2 frame:17", 0, kProtocolBroken, "", "", 0, ""},
      {"catalog finished early", kCatalogLoop, "frame:11", 0, kConversationFailed, kOutOfTurn, "", 0,
       "unknown message from VelmoraTool"},
      {"catalog progress early", kCatalogLoop, "text:16:early frame:2", 0, kConversationFailed, "early", "", 0,
       "unknown message from VelmoraTool"},
      {"catalog text out of turn", kCatalogLoop, "text:6:the-worker-says-no", 0, kConversationFailed,
       "the-worker-says-no", "", 0, "unknown message from VelmoraTool"},
      {"catalog other running", kCatalogLoop, "frame:2 frame:6", 0, kConversationFailed, kOutOfTurn, "", 0,
       "unknown message from VelmoraTool"},
      {"catalog worker dies", kCatalogLoop, "frame:2 die", 0, kConversationFailed, kWorkerEnded, "", 0,
       "error readig message from VelmoraTool"},
      {"catalog worker stalls", kCatalogLoop, "frame:2 stall", 0, 263, "", "", 0,
       "error readig message from VelmoraTool"},
      {"update run", kUpdateLoop, "frame:10 file:16:@started file:16:@updated frame:11", 1, 0, "",
       "started 1|updated 1 two.tif 18", 0, ""},
      {"update finished at once", kUpdateLoop, "file:11:@errors", 1, 0, "", "", 2, ""},
      {"update progress early", kUpdateLoop, "file:16:@started", 0, kProtocolBroken, "", "", 0,
       "unknown message from VelmoraTool"},
      {"update other running", kUpdateLoop, "frame:10 frame:2", 0, kProtocolBroken, "", "", 0,
       "unknown message from VelmoraTool"},
      {"update error", kUpdateLoop, "frame:10 file:17:@error", 0, kNotAllowed, "", "", 0, ""},
      {"update worker stalls", kUpdateLoop, "frame:10 stall", 0, kConversationFailed, kOutOfTurn, "", 0,
       "error readig message from VelmoraTool"},
      {"update worker dies", kUpdateLoop, "frame:10 die", 0, kConversationFailed, kWorkerEnded, "", 0,
       "error readig message from VelmoraTool"},
      {"convert two texts", kConvertLoop, "frame:6 text:16:/first.tif text:16:/second.tif frame:11", 1, 0,
       "/second.tif", "", 0, ""},
      {"convert finished early", kConvertLoop, "frame:11", 0, kProtocolBroken, "", "", 0,
       "unknown message from VelmoraTool"},
      {"convert progress early", kConvertLoop, "text:16:/early.tif", 0, kProtocolBroken, "", "", 0,
       "unknown message from VelmoraTool"},
      {"convert other running", kConvertLoop, "frame:6 file:2:@error", 0, kNotAllowed, "", "", 0,
       "unknown message from VelmoraTool"},
      {"convert error", kConvertLoop, "frame:6 file:17:@error", 0, kNotAllowed, "", "", 0, ""},
      {"convert worker stalls", kConvertLoop, "frame:6 stall", 0, kConversationFailed, kOutOfTurn, "", 0,
       "error readig message from VelmoraTool"},
      {"convert worker dies", kConvertLoop, "frame:6 die", 0, kConversationFailed, kWorkerEnded, "", 0,
       "error readig message from VelmoraTool"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tPoolLogOn log;
    const std::string script = payloads.script(std::string("alive 0; unasked ") + c.replies);
    tScriptedProxy worker(script.c_str());
    ASSERT_EQ(1, worker.proxy->initialize(kTestWorkerTool));
    tRecordingListener listener;
    ASSERT_EQ(1, listener.registerTo(static_cast<CUpdateSourceBase*>(worker.proxy)));
    CInterfacePtr<IOrvanErrorList> errors;
    CXString text;
    // Only a stalled worker has its time-out waited out, and in haste.
    clock.hurried = std::string(c.replies).find("stall") != std::string::npos;
    const int result = c.loop == kCatalogLoop ? worker.proxy->catalogAssetLoop(kRunID, nullptr, CXString(), &errors)
                       : c.loop == kUpdateLoop ? worker.proxy->updateLoop(kRunID, &errors)
                                               : worker.proxy->convertAssetLoop(kConverting, &text);
    clock.hurried = false;
    EXPECT_EQ(c.result, result);
    if (c.error == kConversationFailed) {
      EXPECT_NE(std::string::npos, pendingErrorParam().find(c.message)) << pendingErrorParam();
    }
    EXPECT_EQ(c.error, takeError());
    if (c.loop == kConvertLoop && c.result) {
      EXPECT_EQ(c.message, utf8Of(text));
    }
    EXPECT_EQ(c.events, listener.events);
    if (!listener.events.empty()) {
      EXPECT_EQ(reinterpret_cast<long long>(worker.proxy), listener.source);
    }
    EXPECT_EQ(c.collected, countErrors(errors));
    // A worker that erred is still there for the next request; one that
    // broke the protocol or went silent is gone.
    EXPECT_EQ(c.ended[0] == '\0', worker.proxy->isAlive());
    const std::string logged = log.log.text();
    EXPECT_EQ(c.ended[0] == '\0' ? "" : std::string(": ") + c.ended + "\n",
              logged.empty() ? "" : logged.substr(logged.rfind(": ")));
    uerResetError();
  }
  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(0, zombieChildren());
}

TEST(CatalogerServerConversations, PixmapAndTriggerRequestsSendTheirPacksAndTheTriggerForgetsTheLogin) {
  const tWorkerScript script("alive 0; ack command frame:11");
  CInterfacePtr<CCatalogerServer> proxy;
  proxy = new CCatalogerServer;
  proxy->Release();
  ASSERT_EQ(1, proxy->initialize(kTestWorkerTool));

  CXString result;
  const _GUID pixmapKind = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 9}};
  ASSERT_EQ(1, proxy->getAssetPixmap(nullptr, CXString("/Volumes/Assets/one.tif"), CXString("/tmp"), pixmapKind,
                                     &result, 0, 0));
  EXPECT_EQ(std::to_string(kGetAssetPixmap), utf8Of(result));

  CInterfacePtr<IPack> trigger;
  ASSERT_EQ(1, CCatalogerChannel::buildPerformVJCTriggerActionPack(CXString("anna"), CXString("s3cret"),
                                                                   CXString("{C0FFEE00-0000-0000-0000-000000000001}"),
                                                                   nullptr, 4, nullptr, pixmapKind, nullptr, nullptr,
                                                                   &trigger));
  ASSERT_EQ(1, proxy->performVJCTriggerAction(trigger));
  EXPECT_TRUE(proxy->getLoginName().isEmpty());
  EXPECT_TRUE(proxy->getServerAddress().isEmpty());
  EXPECT_TRUE(proxy->getTableName().isEmpty());
  EXPECT_EQ(1, proxy->getCatalogIDs().isEmpty());
  EXPECT_EQ(1, proxy->hasAllCatalogs(CXString(), CStdSet<int>()));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(1, proxy->isAlive());
  EXPECT_EQ(1, proxy->terminate());
}

// The class library's start and stop. A started library is process-wide
// state for good, so every case that starts it runs in a child process of
// its own, with the recording connection-manager double
// (fixtures/ConnectionManagerDouble.cpp) registered under the manager's
// class ID, a registry file of its own and recording stand-ins of the
// process-wide caches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CObjectHeap.h"
#include "COrvanCOM.h"
#include "COrvanTarget.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "ConnectionManagerRecord.h"
#include "FieldIdentifiers.h"
#include "session/LibraryCaches.h"
#include "ModuleIdentity.h"
#include "PrefsTestSupport.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "ofiFiles.h"
#include "support/ProcessApplicationFolder.h"

namespace {

typedef std::vector<std::string> tEvents;

tEvents* g_events = nullptr;

void record(const char* event) {
  if (g_events) g_events->push_back(event);
}

const tLibraryCache kRecordingCaches[] = {
    {"query", [] { record("cache query"); }},
    {"names", [] { record("cache names"); }},
    {"old permissions", [] { record("cache old permissions"); }},
    {"modifying permissions", [] { record("cache modifying permissions"); }},
};
const std::span<const tLibraryCache> kRecordingCacheList(kRecordingCaches);

// An object of the library's kind "Asset" whose reset is recorded.
class CAssetProbe : public virtual CObjectHeap {
 public:
  explicit CAssetProbe(const char* label) : CObjectHeap("Asset"), m_label(label) {}
  void reset() override { record((std::string("reset ") + m_label).c_str()); }

 private:
  const char* m_label;
};

// The process's options store, whose last release is recorded.
class COptionsMgrDouble : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  void OnFinalRelease() override {
    record("options released");
    COrvanTarget::OnFinalRelease();
  }
  ORVAN_BEGIN_INTERFACE_PART(IOptionsMgr, IOptionsMgr)
  tResultCode loadOptionsPack(const CXString&, IPack**) override { return kcomNotImplemented; }
  tResultCode saveOptionsPack(const CXString&, IPack*) override { return kcomNotImplemented; }
  tResultCode loadUserOptions(IPack**) override { return kcomNotImplemented; }
  tResultCode saveUserLRUs(IPack*) override { return kcomNotImplemented; }
  tResultCode copyUserSet(int, const CXString&, const CXString&, int) override { return kcomNotImplemented; }
  tResultCode renameUserSet(int, const CXString&, const CXString&) override { return kcomNotImplemented; }
  tResultCode deleteUserSet(int, const CXString&) override { return kcomNotImplemented; }
  tResultCode newUserSetFromPack(int, const CXString&, int, IPack*) override { return kcomNotImplemented; }
  ORVAN_END_INTERFACE_PART(IOptionsMgr)
};

ORVAN_BEGIN_INTERFACE_MAP(COptionsMgrDouble, COrvanTarget)
ORVAN_INTERFACE_PART(COptionsMgrDouble, IID_IOptionsMgr, IOptionsMgr)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COptionsMgrDouble, IOptionsMgr)

IOptionsMgr* newOptionsMgr() {
  auto* const object = new COptionsMgrDouble;
  return static_cast<IOptionsMgr*>(object->GetInterface(IID_IOptionsMgr));
}

constexpr char kRecordingManager[] = "RecordingConnectionManager";
constexpr char kManagerWithoutUpdates[] = "ConnectionManagerWithoutUpdates";
constexpr char kCheckIntervalKey[] = "{3FED0DEB-D747-4352-A272-EEA28D501916}";

// What a child process needs to start the library: the application folder
// of the build, a registry and product of its own, the manager double of
// `module` (none for null) under the manager's class ID, and the recording
// caches. The events of the doubles and the caches go to `events`.
class LibraryProcess {
 public:
  explicit LibraryProcess(const char* module) {
    ofiInit(testProgramPath());
    setProduct("VelmoraClassesTest");
    libraryUseCaches(&kRecordingCacheList);
    g_events = &events;
    // The child starts with its parent's registry, where a case that ran
    // before may have registered another manager; the registry would keep
    // that one.
    EXPECT_EQ(1, comregUnregister(&CLSID_CConnectionManager));
    // Nor has the library started in this process, whatever a start in the
    // parent left behind.
    CVelmora::g_moduleSpec = osFileSpec();
    if (!module) return;
    const osFileSpec path((std::string(VELMORA_CLASSES_FIXTURE_DIR) + "/" + module + ".so").c_str());
    EXPECT_EQ(1, comregRegister(&path, &CLSID_CConnectionManager, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManagerRecord,
                                                               reinterpret_cast<void**>(&probe)));
    probe->recordInto(&events);
  }
  ~LibraryProcess() {
    if (probe) probe->recordInto(nullptr);
    g_events = nullptr;
    libraryUseCaches(nullptr);
  }
  LibraryProcess(const LibraryProcess&) = delete;
  LibraryProcess& operator=(const LibraryProcess&) = delete;

  // The events so far, which are then forgotten.
  tEvents take() {
    tEvents taken;
    taken.swap(events);
    return taken;
  }

  PrefsRegistry registry;
  tEvents events;
  IConnectionManagerRecord* probe = nullptr;
};

const tEvents kStarted = {"created", "init TCP 1 1 1 7", "register idle"};
const tEvents kCachesCleared = {"cache query", "cache names", "cache old permissions", "cache modifying permissions"};

tEvents operator+(tEvents a, const tEvents& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(VelmoraStart, StartsOnceAndStopsStepByStep) {
  inChildProcess([] {
    LibraryProcess process(kRecordingManager);
    CAssetProbe* const before = new CAssetProbe("before");
    ASSERT_EQ(1, CVelmora::initModule());
    EXPECT_EQ(1, CVelmora::g_bInited);
    EXPECT_EQ(getModuleDefaultLanguage(), CVelmora::g_LanguageID);
    EXPECT_EQ(testApplicationFolder() + "/lib/libVelmoraClasses.so", CVelmora::g_moduleSpec.getCharBuf());
    EXPECT_EQ(kStarted, process.take());
    ASSERT_EQ(1, CVelmora::initModule());
    EXPECT_EQ(tEvents{}, process.take());

    CAssetProbe* const after = new CAssetProbe("after");
    after->AddRef();
    CVelmora::g_pIOptionsMgr = newOptionsMgr();
    CVelmora::g_pIOptionsMgr->Release();
    ASSERT_EQ(1, CVelmora::exitModule());
    EXPECT_EQ(
        tEvents({"reset after", "options released", "unregister idle", "shutDown 5000", "released"}) + kCachesCleared,
        process.take());
    EXPECT_EQ(0, CVelmora::g_bInited);
    EXPECT_EQ(nullptr, static_cast<IConnectionManager*>(CVelmora::g_pIConnectionManager));
    EXPECT_EQ(nullptr, static_cast<IOptionsMgr*>(CVelmora::g_pIOptionsMgr));
    // The stop released the object made after the start once; the one made
    // before is left alone.
    after->Release();
    before->Release();
    EXPECT_EQ(tEvents{}, process.take());

    ASSERT_EQ(1, CVelmora::initModule());
    EXPECT_EQ(kStarted, process.take());
    CVelmora::exitModule();
  });
}

TEST(VelmoraStart, AStopBeforeAnyStartCallsNothing) {
  inChildProcess([] {
    LibraryProcess process(kRecordingManager);
    EXPECT_EQ(1, CVelmora::exitModule());
    EXPECT_EQ(tEvents{}, process.take());
  });
}

TEST(VelmoraStart, WithoutCheckIntervalNoIdleHandlerRegisters) {
  inChildProcess([] {
    LibraryProcess process(kRecordingManager);
    ASSERT_EQ(1, CPrefs().setPrefInteger(kCheckIntervalKey, 0));
    ASSERT_EQ(1, CVelmora::initModule());
    EXPECT_EQ(tEvents({"created", "init TCP 1 1 1 7"}), process.take());
    CVelmora::exitModule();
    EXPECT_EQ(tEvents({"shutDown 5000", "released"}) + kCachesCleared, process.take());
  });
}

struct tFailedStart {
  const char* module;
  tEvents events;
};

class VelmoraFailedStart : public ::testing::TestWithParam<tFailedStart> {};

TEST_P(VelmoraFailedStart, LeavesTheLibraryStoppedAndStartsOverNextTime) {
  const tFailedStart& c = GetParam();
  inChildProcess([&c] {
    LibraryProcess process(c.module);
    CVelmora::g_LanguageID = 0;
    EXPECT_EQ(0, CVelmora::initModule());
    EXPECT_EQ(0, CVelmora::g_bInited);
    EXPECT_EQ(getModuleDefaultLanguage(), CVelmora::g_LanguageID);
    EXPECT_TRUE(CVelmora::g_moduleSpec.isEmpty());
    EXPECT_EQ(c.events, process.take());
    // The next start releases what the failed one left and begins again.
    EXPECT_EQ(0, CVelmora::initModule());
    tEvents again = c.events;
    if (!again.empty()) again.insert(again.begin(), "released");
    EXPECT_EQ(again, process.take());
    EXPECT_EQ(1, CVelmora::exitModule());
  });
}

INSTANTIATE_TEST_SUITE_P(Managers, VelmoraFailedStart,
                         ::testing::Values(tFailedStart{nullptr, {}},
                                           tFailedStart{kManagerWithoutUpdates, {"created", "init TCP 1 1 1 7"}}));

TEST(VelmoraStart, TheServerHostKeepsItsManager) {
  inChildProcess([] {
    LibraryProcess process(kRecordingManager);
    IConnectionManager* host = nullptr;
    ASSERT_EQ(kcomSuccess, process.probe->QueryInterface(IID_IConnectionManager, reinterpret_cast<void**>(&host)));
    ASSERT_EQ(1, CVelmora::initModuleFromServer(host));
    EXPECT_EQ(tEvents{"register idle"}, process.take());
    EXPECT_EQ(host, static_cast<IConnectionManager*>(CVelmora::g_pIConnectionManager));
    EXPECT_EQ(1, CVelmora::initModuleFromServer(host));
    EXPECT_EQ(1, CVelmora::exitModuleFromServer());
    // Released, never shut down; the worker pool stays open.
    EXPECT_EQ(kCachesCleared, process.take());
    EXPECT_EQ(nullptr, static_cast<IConnectionManager*>(CVelmora::g_pIConnectionManager));
    EXPECT_EQ(1u, process.probe->registeredListeners());
    EXPECT_EQ(0, CVelmora::g_bInited);
    host->Release();
  });
}

// A pool of its own: the process's pool may hold the workers that other
// tests of this program started.
TEST(VelmoraStart, TheWorkerPoolIdlesOverNothing) {
  CCatalogerManager pool;
  int didWork = 7;
  EXPECT_EQ(kcomSuccess, pool.m_xINotifyIdle.doIdle(&didWork));
  EXPECT_EQ(0, didWork);
  CCatalogerServer* worker = nullptr;
  EXPECT_EQ(0, pool.getCataloger(&worker));
  EXPECT_EQ(nullptr, worker);
}

TEST(VelmoraTokens, AnswerTheLibrarysWords) {
  inChildProcess([] {
    ofiInit(testProgramPath());
    ASSERT_EQ(1, VelmoraClasses_init());
    ASSERT_EQ(1, xStringInit());
    const unsigned language = getModuleDefaultLanguage();
    CXString categories;
    categories.loadFieldNameRsrc(g_fidCategories, language);
    const struct {
      int token;
      std::string text;
    } cases[] = {
        {0, "contains"}, {15, "true"}, {16, "false"}, {17, "and"}, {18, "or"}, {19, categories.getCharBuf()},
    };
    for (const auto& c : cases) {
      CXString text;
      EXPECT_EQ(1, CVelmora::findToken(c.token, &text));
      EXPECT_STREQ(c.text.c_str(), text.getCharBuf()) << c.token;
    }
    for (const int token : {20, -1}) {
      CXString text("kept");
      EXPECT_EQ(0, CVelmora::findToken(token, &text));
      EXPECT_STREQ("kept", text.getCharBuf());
    }
    xStringExit();
  });
}

TEST(VelmoraMemory, AllocAndFreePair) {
  void* block = nullptr;
  ASSERT_EQ(1, CVelmora::VelmoraAlloc(&block, 64));
  ASSERT_NE(nullptr, block);
  static_cast<char*>(block)[63] = 1;
  EXPECT_EQ(1, CVelmora::VelmoraFree(block));
  EXPECT_EQ(1, CVelmora::VelmoraFree(nullptr));
}

}  // namespace

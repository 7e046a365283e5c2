// A cataloger's counts, events, abort state and error collection over a real
// local catalog, and the text that names an asset in the per-thread log.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CItem.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IOrvanErrorInfo.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "cataloging/CatalogingEventRecorder.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "uerErrors.h"

namespace {

constexpr _GUID kRun = {0x5EED0168, 0x0002, 0x0003, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}};

// A catalog of one record and a cataloger into it, its events recorded.
struct ProgressScope : OneItem {
  ProgressScope() {
    EXPECT_EQ(1, CCataloger::newObject(kRun, kCatalogingNewAssets, catalog, CXString(), CXString(), CXString(), 0,
                                       CStdSet<int>(), nullptr, &cataloger))
        << takeError();
    if (cataloger) {
      EXPECT_EQ(1, events.registerTo(static_cast<CUpdateSourceBase*>(cataloger)));
    }
    if (item) item->setStringValue(g_fidAssetName, CXString("sea.jpg"));
  }
  ~ProgressScope() {
    if (cataloger) events.unregisterFrom(static_cast<CUpdateSourceBase*>(cataloger));
    cataloger = nullptr;
  }

  std::vector<unsigned> counts() {
    std::vector<unsigned> all(6, 99);
    EXPECT_EQ(1, cataloger->getAssetCounts(&all[0], &all[1], &all[2], &all[3], &all[4], &all[5]));
    return all;
  }
  int recordID() {
    int catalogID = 0, id = 0;
    item->getID(&catalogID, &id);
    return id;
  }

  CInterfacePtr<CCataloger> cataloger;
  EventRecorder events{kRun};
};

// An access with a name, optionally in a container, counted on the stack.
class NamedAccess : public CAssetAccessStub {
 public:
  explicit NamedAccess(const char* name, IAssetAccess* container = nullptr) : m_name(name), m_container(container) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IAssetAccess) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }
  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString(m_name).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getContainer(IAssetAccess** container) override {
    *container = m_container;
    if (!m_container) return kcomFailure;
    m_container->AddRef();
    return kcomSuccess;
  }

 protected:
  const char* m_name;
  IAssetAccess* m_container;
  std::atomic<u32> m_count{1};
};

// A file of the POSIX file store.
class FileAccess : public NamedAccess, public IUnixFileAssetAccess {
 public:
  FileAccess(const char* name, const char* path) : NamedAccess(name), m_path(path) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnixFileAssetAccess) return NamedAccess::QueryInterface(iid, out);
    *out = static_cast<IUnixFileAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return NamedAccess::AddRef(); }
  u32 Release() override { return NamedAccess::Release(); }
  tResultCode getPathname(unsigned short** path) override {
    return CXString(m_path).getNewUString(path) ? kcomSuccess : kcomFailure;
  }
  tResultCode setPathname(unsigned short*) override { return kcomNotImplemented; }

 private:
  const char* m_path;
};

// An asset inside `host`, in a container chain of its own.
class InAssetAccess : public NamedAccess, public IAssetAccessInAsset {
 public:
  InAssetAccess(const char* name, IAssetAccess* container, IAssetAccess* host)
      : NamedAccess(name, container), m_host(host) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IAssetAccessInAsset) return NamedAccess::QueryInterface(iid, out);
    *out = static_cast<IAssetAccessInAsset*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return NamedAccess::AddRef(); }
  u32 Release() override { return NamedAccess::Release(); }
  tResultCode getHostAssetAccess(IAssetAccess** host) override {
    *host = m_host;
    if (!m_host) return kcomFailure;
    m_host->AddRef();
    return kcomSuccess;
  }

 private:
  IAssetAccess* m_host;
};

std::string pathToLog(IAssetAccess* access, const char* before = "") {
  CXString text(before);
  if (!getAssetPathToLog(access, &text)) return "<failed>";
  return utf8Of(text);
}

}  // namespace

// Each event counts its outcome and carries the counts read right after
// its own increment; started and finished count nothing.
TEST(CatalogerProgress, EventsCarryTheCountsOfTheirOwnIncrement) {
  inChildProcess([] {
    ProgressScope scope;
    ASSERT_TRUE(scope.cataloger && scope.item);
    const std::string id = std::to_string(scope.recordID());
    CXString setName("Default");
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingStarted, false, nullptr, nullptr, &setName));
    ASSERT_EQ(1, scope.cataloger->assetCounts().increaseCurrentAssetCount());
    NamedAccess photo("photo.tif");
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingAdded, false, nullptr, scope.item, nullptr));
    ASSERT_EQ(1, scope.cataloger->assetCounts().increaseCurrentAssetCount());
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingUpdated, false, nullptr, scope.item, nullptr));
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingIgnored, false, &photo, nullptr, nullptr));
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingFailed, false, &photo, nullptr, nullptr));
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(assetProcessingMethod(7), false, &photo, nullptr, nullptr));
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingFinished, false, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"started 0", "added 1 sea.jpg " + id, "updated 2 sea.jpg " + id,
                                        "ignored 2 photo.tif", "failed 2 photo.tif: ", "finished 0"}),
              scope.events.take());
    EXPECT_EQ((std::vector<unsigned>{0, 2, 1, 1, 1, 1}), scope.counts());
  });
}

// The first counting event goes out at once, further ones at most once a
// second, and a forced one always, with the total at that moment.
TEST(CatalogerProgress, CountingEventsAreThrottledUnlessForced) {
  inChildProcess([] {
    ProgressScope scope;
    ASSERT_TRUE(scope.cataloger);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(1, scope.cataloger->assetCounts().increaseTotalAssetCount());
      EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingCounting, false, nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingCounting, true, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"counting 1", "counting 3"}), scope.events.take());
    EXPECT_EQ((std::vector<unsigned>{3, 0, 0, 0, 0, 0}), scope.counts()) << "counting events count nothing";
  });
}

// A failed asset's event carries the name under which its error was
// collected and the error's message; ending the collection hands the list
// out.
TEST(CatalogerProgress, AFailureCarriesTheCollectedNameAndMessage) {
  inChildProcess([] {
    ProgressScope scope;
    ASSERT_TRUE(scope.cataloger);
    ASSERT_EQ(1, uerBeginCollectingErrors());
    CXString missing("/Volumes/Photos/sea.jpg");
    EXPECT_EQ(0, uerNoErrorParam(2008, &missing));
    CXString label("collected name");
    ASSERT_EQ(1, uerCollectLastError(&label));
    NamedAccess photo("photo.tif");
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingFailed, false, &photo, nullptr, nullptr));
    const std::vector<std::string> events = scope.events.take();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(0u, events[0].find("failed 0 collected name: ")) << events[0];
    EXPECT_NE(std::string::npos, events[0].find("/Volumes/Photos/sea.jpg")) << "the error's message";

    CInterfacePtr<IOrvanErrorList> errors;
    EXPECT_EQ(1, endCollectingErrors(&errors));
    ASSERT_TRUE(errors);
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, errors->countErrors(&count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0, uerIsCollectingErrors());
    EXPECT_EQ(1, uerBeginCollectingErrors());
    EXPECT_EQ(1, endCollectingErrors(nullptr)) << "without a list to hand out";
  });
}

// Aborting sets the flag once; a run without hooks is never canceled.
TEST(CatalogerProgress, AbortingActsOnceAndNoHookMeansNoCancel) {
  inChildProcess([] {
    ProgressScope scope;
    ASSERT_TRUE(scope.cataloger);
    int aborted = -1, canceled = -1;
    EXPECT_EQ(1, scope.cataloger->checkForBeingCanceled());
    ASSERT_EQ(1, scope.cataloger->hasAborted(&aborted));
    EXPECT_EQ(0, aborted);
    EXPECT_EQ(1, scope.cataloger->setAborted());
    EXPECT_EQ(1, scope.cataloger->setAborted());
    ASSERT_EQ(1, scope.cataloger->hasAborted(&aborted));
    ASSERT_EQ(1, scope.cataloger->hasUserCanceled(&canceled));
    EXPECT_EQ(1, aborted);
    EXPECT_EQ(0, canceled);
    EXPECT_EQ(1, scope.cataloger->fireCatalogingEvent(kAssetProcessingFinished, false, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"finished 0"}), scope.events.take());

    CAbortManager state;
    ASSERT_EQ(1, state.setUserCanceled());
    ASSERT_EQ(1, state.hasAborted(&aborted));
    ASSERT_EQ(1, state.hasUserCanceled(&canceled));
    EXPECT_EQ(1, aborted) << "a cancel ends the run as an abort does";
    EXPECT_EQ(1, canceled);

    CCatalogingProgress hooks;
    int answer = -1;
    tItemProcessingResult result = -1;
    EXPECT_EQ(1, hooks.isCanceled(1, &answer));
    EXPECT_EQ(1, hooks.processItem(1, scope.item, &result));
    EXPECT_EQ(0, answer);
    EXPECT_EQ(0, result);
  });
}

// Errors 1, 2017 and 3003 after a failed add end the run; other errors and
// a sound catalog do not.
TEST(CatalogerProgress, OnlyFatalErrorsOrAnUnusableCatalogAbort) {
  inChildProcess([] {
    ProgressScope scope;
    struct tCase {
      int error;
      int success;
      int expected;
    };
    for (const tCase& c : std::vector<tCase>{{1, 0, 1}, {2017, 0, 1}, {3003, 0, 1}, {2008, 0, 0}, {2017, 1, 0}}) {
      SCOPED_TRACE(c.error);
      uerNoError(c.error);
      EXPECT_EQ(c.expected, getAbortCataloging(c.success, nullptr));
      EXPECT_EQ(c.expected, getAbortCataloging(c.success, scope.catalog));
      uerResetError();
    }
    EXPECT_EQ(0, getAbortCataloging(1, scope.catalog));
  });
}

// A file names itself by its path; an asset inside a file by the file's
// path, "/", then its names up through its containers.
TEST(CatalogerProgress, AssetPathsForTheLog) {
  FileAccess file("book.indd", "/Volumes/Work/100% book.indd");
  NamedAccess spreads("Spreads"), free("Free");
  InAssetAccess page("Page 3", &spreads, &file), orphan("Orphan", nullptr, nullptr);
  EXPECT_EQ("/Volumes/Work/100% book.indd", pathToLog(&file));
  EXPECT_EQ("/Volumes/Work/100% book.indd/Spreads/Page 3", pathToLog(&page));
  EXPECT_EQ("Free", pathToLog(&free));
  EXPECT_EQ("log/Free", pathToLog(&free, "log"));
  EXPECT_EQ("<failed>", pathToLog(&orphan)) << "a host that cannot be reached";
  EXPECT_EQ(1, isFileAsset(&file));
  EXPECT_EQ(0, isFileAsset(&free));
}

// A catalog that reports itself damaged or not accessible ends the run
// also after a successful add; one whose state cannot be read does not.
TEST(CatalogerProgress, ADamagedOrInaccessibleCatalogEndsTheRun) {
  inChildProcess([] {
    DoubledCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    struct tCase {
      const char* name;
      std::map<std::string, int> answers;
      std::set<std::string> failing;
      int expected;
    };
    const std::vector<tCase> cases = {
        {"sound", {{"isAccessible", 1}}, {}, 0},
        {"damaged", {{"isAccessible", 1}, {"isDamaged", 1}}, {}, 1},
        {"not accessible", {{"isAccessible", 0}}, {}, 1},
        {"state unknown", {{"isAccessible", 0}}, {"isAccessible"}, 0},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      scope.client.answers = c.answers;
      scope.client.failing = c.failing;
      EXPECT_EQ(c.expected, getAbortCataloging(1, scope.catalog));
    }
  });
}

// The handler-backed managers: holding the installed handler, the list
// requests with and without one, and the forwarding of every other request
// (error 37 without a handler).

#include <gtest/gtest.h>

#include "CInterfacePtr.h"
#include "DBMirrorManager.h"
#include "FourCharCode.h"
#include "MailManager.h"
#include "ReportGeneratorManager.h"
#include "SchedulerManager.h"
#include "notifications/TriggerTestSupport.h"
#include "ValidatorManager.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// What every fake handler counts.
template <class Handler>
class CCountingHandler : public Handler {
 public:
  // The counts only record calls and nothing is deleted when they balance, so a handler can live
  // on a test's stack. It must be uninstalled before it goes out of scope, because the managers
  // are shared instances that outlive each test.
  void addRef() override { ++addRefs; }
  void release() override { ++releases; }
  void reserved1() override {}
  void reserved2() override {}

  // A list the handler fills: one item 'Mine'.
  int fillList(IPack** list) {
    // Counted before the pack is made, so a request whose pack creation fails still counts as a
    // call.
    ++listCalls;
    // The order matters: putLong dereferences *list, which is only usable once
    // createRecPackInstance has succeeded. The negated comFailed turns result codes into the
    // handlers' own convention of 1 for success and 0 for failure.
    return !comFailed(createRecPackInstance(list)) && !comFailed((*list)->putLong("Mine"_4cc, 1));
  }

  int addRefs = 0;
  int releases = 0;
  int listCalls = 0;
  // What the requests return, apart from the lists: fillList ignores it. Tests set it to 0 to see
  // how a handler's failure comes back through the manager.
  int answer = 1;
};

// The class requests, answered alike by every list handler.
template <class Handler>
class CListHandler : public CCountingHandler<Handler> {
 public:
  int getClassName(const _GUID&, CXString* name) override {
    *name = "Class";
    // The base class depends on the template parameter, so the member is only found through
    // this->. The name is filled in even when the answer is 0.
    return this->answer;
  }
  int getResourceData(const _GUID&, const CXString&, IPack** data) override {
    // The pack is created whatever the answer is, and && reduces any nonzero answer to 1.
    return !comFailed(createRecPackInstance(data)) && this->answer;
  }
};

class FakeSchedulerHandler : public CListHandler<CSchedulerHandler> {
 public:
  // The base is a concrete specialisation here, so fillList is found without this->, unlike the
  // members used inside CListHandler.
  int getActions(IPack** list) override { return fillList(list); }
};
class FakeReportGeneratorHandler : public CListHandler<CReportGeneratorHandler> {
 public:
  int getReportGenerators(IPack** list) override { return fillList(list); }
};
class FakeValidatorHandler : public CListHandler<CValidatorHandler> {
 public:
  int getValidators(IPack** list) override { return fillList(list); }
};

// Writes each mirroring request down as one line of text, so that a test can compare the arguments
// and the order of a whole sequence at once. The class requests and the list are not written down.
class FakeMirrorHandler : public CListHandler<CDBMirrorHandler> {
 public:
  int getMirrors(IPack** list) override { return fillList(list); }
  int startMirroring(const _GUID& id, const _GUID& module, IPack* configuration, int flag) override {
    // The pack is logged only as present (1) or null (0), since its address differs from run to
    // run. Catalog 7, module 8, a configuration and flag 1 give "start 7 8 1 1".
    calls.push_back("start " + std::to_string(id.Data1) + " " + std::to_string(module.Data1) + " " +
                    std::to_string(configuration != nullptr) + " " + std::to_string(flag));
    return answer;
  }
  int stopMirroring(const _GUID& id, int flag) override {
    calls.push_back("stop " + std::to_string(id.Data1) + " " + std::to_string(flag));
    return answer;
  }
  int getMirroringInfo(const _GUID&, IPack** info) override {
    calls.push_back("info");
    return !comFailed(createRecPackInstance(info)) && answer;
  }
  int addTableEntry(const _GUID&, tMirrorTableType kind, const CXString& name, int recordID, IPack*) override {
    // The kind is logged as its number, so the expected texts also pin the values of the
    // enumeration: kMirrorRecord with record 42 gives "add 2 AssetRecords 42".
    calls.push_back("add " + std::to_string(kind) + " " + name.getCharBuf() + " " + std::to_string(recordID));
    return answer;
  }
  int updateTableEntry(const _GUID&, tMirrorTableType kind, const CXString& name, int recordID, IPack*) override {
    calls.push_back("update " + std::to_string(kind) + " " + name.getCharBuf() + " " + std::to_string(recordID));
    return answer;
  }
  int deleteTableEntry(const _GUID&, tMirrorTableType kind, const CXString& name, int recordID) override {
    calls.push_back("delete " + std::to_string(kind) + " " + name.getCharBuf() + " " + std::to_string(recordID));
    return answer;
  }
  int prepareMirroringFinished(const _GUID&, int succeeded) override {
    calls.push_back("finished " + std::to_string(succeeded));
    return answer;
  }
  int rebuild(const _GUID&, IPack*, IDBRebuild*) override {
    calls.push_back("rebuild");
    return answer;
  }
  std::vector<std::string> calls;
};

class FakeMailHandler : public CCountingHandler<CMailManagerHandler> {
 public:
// Expands to one override per entry of the operation list. The parameters arrive with their
// parentheses and are pasted in as they are, and #name makes the logged text the method's own
// name. The arguments go unused, but the macro must accept them because the list passes three
// values per entry.
#define FAKE_MAIL_OPERATION(name, parameters, arguments) \
  int name parameters override {                         \
    calls.push_back(#name);                              \
    return answer;                                       \
  }
  MAIL_MANAGER_OPERATIONS(FAKE_MAIL_OPERATION)
#undef FAKE_MAIL_OPERATION
  std::vector<std::string> calls;
};

// How a test reaches one manager with its fake handler.
template <class Manager, class Handler, auto Install, auto Uninstall>
struct tManagerAccess {
  // Lets a typed test declare the fake that belongs to the manager under test.
  typedef Handler tHandler;
  // The member function is a template argument, so differently named install methods share one
  // call. The parentheses around the ->* expression are required, because a function call binds
  // more tightly than ->*.
  static int install(Handler* handler) { return (Manager::getInstance()->*Install)(handler); }
  static int uninstall(Handler* handler) { return (Manager::getInstance()->*Uninstall)(handler); }
};

// Adds the list request to an access type. The function is a template argument because each
// manager names its list method differently.
template <class Access, int (*List)(IPack*, IPack**)>
struct tListManager : Access {
  static int list(IPack* request, IPack** out) { return List(request, out); }
};

int schedulerList(IPack* request, IPack** out) { return CSchedulerManager::getInstance()->getActions(request, out); }
int reportList(IPack* request, IPack** out) {
  return CReportGeneratorManager::getInstance()->getReportGenerators(request, out);
}
int validatorList(IPack* request, IPack** out) { return CValidatorManager::getInstance()->getValidators(request, out); }
int mirrorList(IPack* request, IPack** out) { return CDBMirrorManager::getInstance()->getMirrors(request, out); }

typedef tManagerAccess<CSchedulerManager, FakeSchedulerHandler, &CSchedulerManager::installSchedulerHandler,
                       &CSchedulerManager::uninstallSchedulerHandler>
    tScheduler;
typedef tManagerAccess<CReportGeneratorManager, FakeReportGeneratorHandler,
                       &CReportGeneratorManager::installReportGeneratorHandler,
                       &CReportGeneratorManager::uninstallReportGeneratorHandler>
    tReportGenerator;
typedef tManagerAccess<CValidatorManager, FakeValidatorHandler, &CValidatorManager::installValidatorHandler,
                       &CValidatorManager::uninstallValidatorHandler>
    tValidator;
typedef tManagerAccess<CDBMirrorManager, FakeMirrorHandler, &CDBMirrorManager::installDBMirrorHandler,
                       &CDBMirrorManager::uninstallDBMirrorHandler>
    tMirror;
// Has no list function, so it takes part in the holding tests but not in the list tests.
typedef tManagerAccess<CMailManager, FakeMailHandler, &CMailManager::installMailManagerHandler,
                       &CMailManager::uninstallMailManagerHandler>
    tMail;

// Reads the pending error and clears it, so the next check sees only what happened after this one.
// The result is 0 when no error is pending.
unsigned takeError() {
  unsigned number = 0;
  uerGetError(&number);
  uerResetError();
  return number;
}

template <class Access>
class ManagerHoldingTest : public ::testing::Test {};
typedef ::testing::Types<tScheduler, tReportGenerator, tValidator, tMirror, tMail> tAllManagers;
TYPED_TEST_SUITE(ManagerHoldingTest, tAllManagers);

TYPED_TEST(ManagerHoldingTest, InstallingTwiceHoldsOneReferenceAndOnlyTheInstalledOneIsUninstalled) {
  typename TypeParam::tHandler first, second;
  EXPECT_EQ(1, TypeParam::install(&first));
  EXPECT_EQ(1, TypeParam::install(&first));
  // The second install takes a new reference and gives the old one back: two addRefs less one
  // release leaves one held.
  EXPECT_EQ(2, first.addRefs);
  EXPECT_EQ(1, first.releases);
  // Uninstalling a handler that is not installed reports success, yet the installed one keeps its
  // reference.
  EXPECT_EQ(1, TypeParam::uninstall(&second)) << "not installed";
  EXPECT_EQ(1, first.releases);
  EXPECT_EQ(1, TypeParam::install(&second));
  // Replacing the handler gives back the last reference on the first one, so its counts now
  // balance at two each.
  EXPECT_EQ(2, first.releases);
  EXPECT_EQ(1, TypeParam::uninstall(&first));
  EXPECT_EQ(0, second.releases);
  // A null handler is turned down without disturbing the installed one, so null cannot be used to
  // uninstall.
  EXPECT_EQ(0, TypeParam::install(nullptr)) << "refused";
  EXPECT_EQ(0, second.releases);
  // Besides checking the last release, this leaves the shared manager empty for the tests that
  // follow.
  EXPECT_EQ(1, TypeParam::uninstall(&second));
  EXPECT_EQ(1, second.releases);
}

template <class Manager>
class ListManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { uerResetError(); }
};
typedef ::testing::Types<tListManager<tScheduler, schedulerList>, tListManager<tReportGenerator, reportList>,
                         tListManager<tValidator, validatorList>, tListManager<tMirror, mirrorList>>
    tListManagers;
TYPED_TEST_SUITE(ListManagerTest, tListManagers);

TYPED_TEST(ListManagerTest, ListsWithAndWithoutAHandler) {
  CInterfacePtr<IPack> request = newRecordPack(), empty, filled;
  ASSERT_EQ(1, TypeParam::list(request, &empty));
  // Both start at values the checks below would reject, so an output that was never written cannot
  // pass.
  unsigned type = 0, count = 1;
  ASSERT_EQ(kcomSuccess, empty->getType(&type));
  ASSERT_EQ(kcomSuccess, empty->countItems(&count));
  // Having no handler is no error for a list request: it succeeds with an empty pack of type
  // 'list'.
  EXPECT_EQ("list"_4cc, type);
  EXPECT_EQ(0u, count);

  typename TypeParam::tHandler handler;
  TypeParam::install(&handler);
  ASSERT_EQ(1, TypeParam::list(nullptr, &filled)) << "the request is not passed on";
  int mine = 0;
  EXPECT_EQ(kcomSuccess, filled->getLong("Mine"_4cc, &mine));
  EXPECT_EQ(1, handler.listCalls);
  TypeParam::uninstall(&handler);
}

class ForwardingTest : public ::testing::Test {
 protected:
  void TearDown() override { uerResetError(); }
};

TEST_F(ForwardingTest, ClassRequestsNeedAHandler) {
  // The managers share their class requests: one of them stands for all.
  CInterfacePtr<IPack> request = newRecordPack(), classData = newRecordPack(), reply;
  // The class data is a pack of its own, nested in the request under 'CLDt', with the class's GUID
  // under 'CLUI'.
  ASSERT_EQ(kcomSuccess, classData->putGUID("CLUI"_4cc, actionWithMarker(3)));
  ASSERT_EQ(kcomSuccess, request->putPack("CLDt"_4cc, classData));
  CValidatorManager& manager = *CValidatorManager::getInstance();
  EXPECT_EQ(0, manager.getClassName(request, &reply));
  EXPECT_EQ(37u, takeError());
  FakeValidatorHandler handler;
  manager.installValidatorHandler(&handler);
  ASSERT_EQ(1, manager.getClassName(request, &reply));
  CXString name;
  ASSERT_EQ(kcomSuccess, reply->getString("CLAN"_4cc, &name));
  EXPECT_STREQ("Class", name.getCharBuf());
  handler.answer = 0;
  EXPECT_EQ(0, manager.getResourceData(request, &reply)) << "no 'CLAN' in the request";
  manager.uninstallValidatorHandler(&handler);
}

TEST_F(ForwardingTest, MirroringRequestsReachTheHandlerWithTheirArguments) {
  CDBMirrorManager& manager = *CDBMirrorManager::getInstance();
  const _GUID catalog = actionWithMarker(7), module = actionWithMarker(8);
  CInterfacePtr<IPack> configuration = newRecordPack(), info;
  EXPECT_EQ(0, manager.startMirroring(catalog, module, configuration, 1));
  // Taking the error here also clears it, which the later check for 0 after the failing stop
  // relies on.
  EXPECT_EQ(37u, takeError());

  FakeMirrorHandler handler;
  manager.installDBMirrorHandler(&handler);
  EXPECT_EQ(1, manager.startMirroring(catalog, module, configuration, 1));
  EXPECT_EQ(1, manager.addTableEntry(catalog, kMirrorRecord, CXString("AssetRecords"), 42, configuration));
  EXPECT_EQ(1, manager.updateTableEntry(catalog, kMirrorMiscTableEntry, CXString("Prefs"), 0, configuration));
  EXPECT_EQ(1, manager.deleteTableEntry(catalog, kMirrorMasterTableEntry, CXString("Notes"), 0));
  EXPECT_EQ(1, manager.getMirroringInfo(catalog, &info));
  EXPECT_EQ(1, manager.prepareMirroringFinished(catalog, 1));
  EXPECT_EQ(1, manager.rebuild(catalog, configuration, nullptr));
  // Switched only after seven successful requests, so the one call that follows is the one that
  // fails.
  handler.answer = 0;
  EXPECT_EQ(0, manager.stopMirroring(catalog, 0)) << "the handler's failure is the result";
  EXPECT_EQ(0u, takeError()) << "and no error of the manager's";
  // The refused start made before the handler was installed is absent, and the failed stop is
  // present: the handler was reached and its 0 passed back. The 7 and 8 are the markers given to
  // actionWithMarker, read from Data1.
  EXPECT_EQ((std::vector<std::string>{"start 7 8 1 1", "add 2 AssetRecords 42", "update 1 Prefs 0", "delete 0 Notes 0",
                                      "info", "finished 1", "rebuild", "stop 7 0"}),
            handler.calls);
  manager.uninstallDBMirrorHandler(&handler);
}

TEST_F(ForwardingTest, MailRequestsNeedAHandler) {
  CMailManager& manager = *CMailManager::getInstance();
  CInterfacePtr<IPack> message = newRecordPack(), out;
  EXPECT_EQ(0, manager.getConfigurations(&out));
  EXPECT_EQ(37u, takeError());

  FakeMailHandler handler;
  manager.installMailManagerHandler(&handler);
  EXPECT_EQ(1, manager.getConfigurations(&out));
  EXPECT_EQ(1, manager.setConfigurations(message));
  EXPECT_EQ(1, manager.testConfiguration(message));
  EXPECT_EQ(1, manager.sendMessage(message, &out));
  EXPECT_EQ(1, manager.sendMessageAsset(message));
  EXPECT_EQ(1, manager.sendMessageFinished(message));
  EXPECT_EQ(1, manager.sendNotificationMessage(message));
  EXPECT_EQ(1, manager.deleteMessages(message));
  handler.answer = 0;
  EXPECT_EQ(0, manager.getQueueInformation(&out));
  // Nine entries for ten requests, as the first getConfigurations came before the handler was
  // installed. Only names and order are compared, because the mail fake does not log its
  // arguments.
  EXPECT_EQ((std::vector<std::string>{"getConfigurations", "setConfigurations", "testConfiguration", "sendMessage",
                                      "sendMessageAsset", "sendMessageFinished", "sendNotificationMessage",
                                      "deleteMessages", "getQueueInformation"}),
            handler.calls);
  manager.uninstallMailManagerHandler(&handler);
}

}  // namespace

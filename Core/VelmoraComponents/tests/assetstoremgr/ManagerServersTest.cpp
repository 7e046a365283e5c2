// The server objects of the asset-store manager's module list and of the
// filter manager's format list, made by class ID from the built module and
// bound to the manager of a set over the test plug-ins
// (AssetStoreTestPlugIns.h) and the test filters (FilterMgrTestFilters.h):
// their answers against the manager's own, the administrator's changes
// and another user's refusal, and their end when the peer goes. The users
// are the user-information double, whose logged-in flag is the
// administrator's.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "AssetStoreTestPlugIns.h"
#include "COrvanCOM.h"
#include "CRegistry.h"
#include "FilterMgrTestFilters.h"
#include "FourCharCode.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "ISetBaseObject.h"
#include "IUserInfo.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetstoremgr/AssetStoreMgrServer.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "assetstoremgr/FilterMgrServer.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "ofiFiles.h"
#include "uStringUtils.h"

namespace {

// Only the pending error read by takeError() has this number. The refused call itself returns
// plain kcomFailure, so the refusal tests check both.
constexpr tResultCode kPermissionError = 27;

// A request or reply item to put: a Long, a Bool or a GUID.
struct tItem {
  // The flags choose how the item is put: isGUID is looked at first, then isBool, and with neither
  // set the value goes in as a Long. For a GUID item `value` is ignored.
  u32 key;
  int value;
  _GUID guid = NULL_GUID;
  bool isGUID = false;
  bool isBool = false;
};
tItem longItem(u32 key, int value) { return {key, value}; }
// The braces fill the members by position, so a new or moved member of tItem changes what these
// three helpers build.
tItem boolItem(u32 key, int value) { return {key, value, NULL_GUID, false, true}; }
tItem guidItem(u32 key, const _GUID& guid) { return {key, 0, guid, true}; }

// Puts the items in the order given. An empty list still gives a pack, so requestOf({}) tests a
// request whose items are missing, which is not the same as the null request that call() sends by
// default.
CInterfacePtr<IPack> requestOf(const std::vector<tItem>& items) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  for (const tItem& item : items) {
    if (item.isGUID)
      pack->putGUID(item.key, item.guid);
    else if (item.isBool)
      pack->putBool(item.key, item.value);
    else
      pack->putLong(item.key, item.value);
  }
  return pack;
}

// Takes over the string: the text is copied to UTF-8 before the units are disposed of, so the
// caller's pointer must not be used afterwards. A null string reads as "(null)", which shows up in
// a failed comparison.
std::string taken(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : std::string("(null)");
  uStringDispose(units);
  return text;
}

CInterfacePtr<IUserInfo> userOf(int administrator) {
  CInterfacePtr<IUserInfo> user;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so only compiles in a void
  // function. The other helpers here that return something are held to the same rule.
  EXPECT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)));
  if (user) user->setLoggedIn(administrator);
  return user;
}

// One message to a server object, as the transport hands it over.
struct tAnswer {
  tResultCode result;
  // Both pointers start empty for each call, so the tests can tell that a handler gave out no
  // reply or object by finding them still null.
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IUnknown> newObject;
};

// Hands the sink no caller target (the fourth argument) and returns its result code unchecked,
// since many tests expect a failure. Without `request` the handler gets a null pack.
tAnswer call(IMessageSink* sink, IUserInfo* user, u32 code, IPack* request = nullptr) {
  tAnswer answer;
  answer.result = sink->handleMessage(user, code, request, nullptr, &answer.reply, &answer.newObject);
  return answer;
}

// A server object of `classID` from the module, bound to `object`.
CInterfacePtr<IMessageSink> serverOf(const _GUID& classID, IUnknown* object) {
  CInterfacePtr<IMessageSink> sink;
  EXPECT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(classID, IID_IMessageSink, reinterpret_cast<void**>(&sink)));
  // The same object is reached through a second interface to be given its manager. This has to
  // come before the first message, and `binding` lets go of its reference on return while `sink`
  // keeps the object alive.
  CInterfacePtr<ISetBaseObject> binding;
  EXPECT_TRUE(interfaceOf(static_cast<IMessageSink*>(sink), IID_ISetBaseObject, &binding));
  if (binding) {
    EXPECT_EQ(kcomSuccess, binding->setSingleObject(object));
  }
  return sink;
}

// The filter manager is a further interface of the asset-store manager's own object. The result is
// null for a null manager or a missing interface, which is why the tests assert it before use.
CInterfacePtr<IFilterMgr> filterMgrOf(IAssetStoreMgr* manager) {
  CInterfacePtr<IFilterMgr> filters;
  if (manager) manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters));
  return filters;
}

int activeAs(IAssetStoreMgr* manager, const _GUID& module, tASMModuleType type) {
  // Starts at -1, which is neither answer, so a call that leaves the value alone cannot pass for
  // active or inactive.
  int active = -1;
  EXPECT_EQ(kcomSuccess, manager->isModuleActive(module, type, &active));
  return active;
}

// The module-list calls that reach a manager, in order: counts and
// questions go on to `real`, switches are recorded and succeed.
class RecordingManager final : public CAssetStoreMgrStub {
 public:
  // `real` is borrowed without a reference, so the manager passed in must outlive this object.
  explicit RecordingManager(IAssetStoreMgr* real) : m_real(real) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IAssetStoreMgr) return kcomNoInterface;
    *out = static_cast<IAssetStoreMgr*>(this);
    return kcomSuccess;
  }
  // Lives on the test's stack.
  u32 AddRef() override { return 2; }
  // The counts are constants and nothing is deleted, so a server bound to this object does not
  // keep it alive. It has to be declared before that server, so that it is destroyed after it.
  u32 Release() override { return 1; }
  tResultCode countModules(unsigned* count) override {
    calls.push_back("countModules");
    return m_real->countModules(count);
  }
  tResultCode setModuleActive(const _GUID&, tASMModuleType type, int active) override {
    // The text is the type followed by the new state, so switching type 3 on gives
    // "setModuleActive 3 1". The module's GUID is not recorded.
    calls.push_back("setModuleActive " + std::to_string(type) + " " + std::to_string(active));
    return kcomSuccess;
  }

  std::vector<std::string> calls;

 private:
  IAssetStoreMgr* m_real;
};

class ManagerServers : public AssetStoreMgrTest {
 protected:
  // Set in the constructor, which GoogleTest runs before SetUp and the test body, so the list is
  // in place before a test opens its session.
  ManagerServers() { m_filterModules = {FILTER_MGR_TEST_FILTERS_MODULE}; }
};

}  // namespace

TEST_F(ManagerServers, TheModuleListServerAnswersWhatTheManagerGives) {
  withSession({{"Photos", {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    ASSERT_TRUE(manager);
    const CInterfacePtr<IMessageSink> server = serverOf(CLSID_AssetStoreMgrServer, manager);
    ASSERT_TRUE(server);
    // A user without administrator rights is enough for all the questions in this test.
    const CInterfacePtr<IUserInfo> reader = userOf(0);

    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, manager->countModules(&count));
    tAnswer counted = call(server, reader, "cMod"_4cc);
    ASSERT_EQ(kcomSuccess, counted.result);
    int served = -1;
    ASSERT_EQ(kcomSuccess, counted.reply->getLong("nMod"_4cc, &served));
    EXPECT_EQ(int(count), served);
    // The valid indexes run from 0 to count - 1. Each is asked of the manager and of the server,
    // so both the modules and their order must agree, and the request after the loop uses `count`
    // itself, the first index past the end.
    for (unsigned i = 0; i < count; ++i) {
      _GUID expected = NULL_GUID, module = NULL_GUID;
      ASSERT_EQ(kcomSuccess, manager->getIndModuleClassID(i, &expected));
      tAnswer named = call(server, reader, "gMID"_4cc, requestOf({longItem("xMod"_4cc, int(i))}));
      ASSERT_EQ(kcomSuccess, named.result);
      ASSERT_EQ(kcomSuccess, named.reply->getGUID("ASID"_4cc, &module));
      EXPECT_EQ(expected, module) << i;
    }
    tAnswer past = call(server, reader, "gMID"_4cc, requestOf({longItem("xMod"_4cc, int(count))}));
    EXPECT_EQ(kcomFailure, past.result);
    EXPECT_FALSE(past.reply);
    // The number is not checked here. Taking the error keeps it from being mistaken for the one a
    // later check expects.
    takeError();

    // 'MTyp' left out asks about the module as an asset store.
    const struct {
      _GUID module;
      // A list rather than a single item, so that the first case can leave 'MTyp' out altogether.
      std::vector<tItem> type;
      // The type the manager itself is asked about for the comparison. In the first case it stands
      // in for the item the request lacks.
      tASMModuleType asked;
    } questions[] = {{kTestStore, {}, kASMAssetStore},
                     {kTestProcessor, {longItem("MTyp"_4cc, kASMAssetProcessor)}, kASMAssetProcessor},
                     {kTestBridge, {longItem("MTyp"_4cc, kASMMetadataBridge)}, kASMMetadataBridge}};
    for (const auto& question : questions) {
      std::vector<tItem> items = question.type;
      items.push_back(guidItem("ASID"_4cc, question.module));
      tAnswer asked = call(server, reader, "gAct"_4cc, requestOf(items));
      ASSERT_EQ(kcomSuccess, asked.result);
      int active = -1;
      ASSERT_EQ(kcomSuccess, asked.reply->getBool("mAct"_4cc, &active));
      EXPECT_EQ(activeAs(manager, question.module, question.asked), active);
    }
    // With no 'ASID' there is no module to ask about, so the request fails even though its pack
    // exists.
    EXPECT_EQ(kcomFailure, call(server, reader, "gAct"_4cc, requestOf({})).result);
    takeError();
    EXPECT_EQ(kcomFailure, call(server, reader, "what"_4cc).result);
    EXPECT_EQ(6u, takeError());
  });
}

TEST_F(ManagerServers, OnlyAnAdministratorSwitchesAModuleAndNothingReachesAManagerAfterThePeerHasGone) {
  withSession({{"Photos", {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    ASSERT_TRUE(manager);
    // This manager switches modules per set only and refuses.
    const CInterfacePtr<IPack> switchOff = requestOf({guidItem("ASID"_4cc, kTestStore), boolItem("mAct"_4cc, 0)});
    // An administrator asks, so the failure is the manager's own answer passed on, not a refusal
    // for want of rights. The server object is a temporary and is released at the end of this
    // statement.
    tAnswer answer = call(serverOf(CLSID_AssetStoreMgrServer, manager), userOf(1), "sAct"_4cc, switchOff);
    EXPECT_EQ(kcomFailure, answer.result);
    EXPECT_FALSE(answer.reply);

    // Declared before `server`, which is bound to its address, so the server is destroyed first.
    RecordingManager recorder(manager);
    const CInterfacePtr<IMessageSink> server = serverOf(CLSID_AssetStoreMgrServer, &recorder);
    ASSERT_TRUE(server);
    answer = call(server, userOf(0), "sAct"_4cc, switchOff);
    EXPECT_EQ(kcomFailure, answer.result);
    EXPECT_EQ(unsigned(kPermissionError), takeError());
    // The empty list shows that the server refuses the user before it calls the manager at all.
    EXPECT_EQ(std::vector<std::string>{}, recorder.calls);

    // 'MTyp' left out switches the module as an asset store; a success
    // hands out no reply either.
    answer = call(server, userOf(1), "sAct"_4cc, switchOff);
    EXPECT_EQ(kcomSuccess, answer.result);
    EXPECT_FALSE(answer.reply);
    answer = call(server, userOf(1), "sAct"_4cc,
                  requestOf({guidItem("ASID"_4cc, kTestBridge), boolItem("mAct"_4cc, 1), longItem("MTyp"_4cc, 3)}));
    EXPECT_EQ(kcomSuccess, answer.result);
    // The first switch had no 'MTyp' and arrives as type 1 with state 0. The second names type 3
    // with state 1. The list also proves that the refused call between them and the start left
    // nothing behind.
    EXPECT_EQ((std::vector<std::string>{"setModuleActive 1 0", "setModuleActive 3 1"}), recorder.calls);

    recorder.calls.clear();
    // The peer-gone message comes without a user, so the handler has to deal with it before it
    // looks at the user's rights.
    EXPECT_EQ(kmsgFinished, call(server, nullptr, kmsgPeerGone).result);
    // Asked by an administrator, and with a message the module-list server otherwise answers, so
    // only the departed peer can explain the missing reply and the empty record.
    answer = call(server, userOf(1), "cMod"_4cc);
    EXPECT_EQ(kmsgFinished, answer.result);
    EXPECT_FALSE(answer.reply);
    EXPECT_EQ(std::vector<std::string>{}, recorder.calls);
  });
}

TEST_F(ManagerServers, TheFormatListServerCountsAndHandsOutEntries) {
  withSession({{"Photos", {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(s.manager("Photos"));
    ASSERT_TRUE(filters);
    const CInterfacePtr<IMessageSink> server = serverOf(CLSID_FilterMgrServer, filters);
    ASSERT_TRUE(server);
    const CInterfacePtr<IUserInfo> reader = userOf(0);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, filters->countFormatEntries(&count));
    // The code below asks for entry count - 1. With no entries that unsigned value would wrap
    // round to a huge index.
    ASSERT_LT(0u, count);
    tAnswer counted = call(server, reader, "cFoE"_4cc);
    ASSERT_EQ(kcomSuccess, counted.result);
    int served = -1;
    ASSERT_EQ(kcomSuccess, counted.reply->getLong("nFoE"_4cc, &served));
    EXPECT_EQ(int(count), served);

    tAnswer past = call(server, reader, "gFoE"_4cc, requestOf({longItem("xFoE"_4cc, int(count))}));
    EXPECT_EQ(kcomFailure, past.result);
    // An entry comes back as a new object and not in the reply pack, so this is the pointer that
    // must stay empty on failure.
    EXPECT_FALSE(past.newObject);
    takeError();

    // The entry's description in language 7, in the order of the items.
    CInterfacePtr<IFormatEntry> entry;
    ASSERT_EQ(kcomSuccess, filters->getIndFormatEntry(count - 1, &entry));
    tAnswer handedOut = call(server, reader, "gFoE"_4cc, requestOf({longItem("xFoE"_4cc, int(count - 1))}));
    ASSERT_EQ(kcomSuccess, handedOut.result);
    // The object handed out is itself a message sink. The later calls go to it directly, without
    // passing through the list's server.
    CInterfacePtr<IMessageSink> entryServer;
    ASSERT_TRUE(interfaceOf(handedOut.newObject, IID_IMessageSink, &entryServer));
    tAnswer described = call(entryServer, reader, "Info"_4cc, requestOf({longItem("Lang"_4cc, 7)}));
    ASSERT_EQ(kcomSuccess, described.result);
    // keyTextOf gives the keys in pack order, so one comparison catches a missing, an extra or a
    // moved item.
    EXPECT_EQ("FiID Fomt Filt Actv Indx FlIx dExt dTyp", keyTextOf(described.reply));
    // One pointer serves three getters in turn. Each string goes through taken() before the next
    // call overwrites the pointer, or it would leak.
    unsigned short* units = nullptr;
    CXString text;
    ASSERT_EQ(kcomSuccess, entry->getUIName(7, &units));
    const std::string formatName = taken(units);
    // The name carries the language number, so this shows that language 7 reached the filter and
    // that the comparison below is not between two names in some default language.
    EXPECT_NE(std::string::npos, formatName.find(" L7 #")) << formatName;
    ASSERT_EQ(kcomSuccess, described.reply->getString("Fomt"_4cc, &text));
    EXPECT_EQ(formatName, text.getUTF8String());
    ASSERT_EQ(kcomSuccess, entry->getFilterName(7, &units));
    ASSERT_EQ(kcomSuccess, described.reply->getString("Filt"_4cc, &text));
    EXPECT_EQ(taken(units), text.getUTF8String());
    ASSERT_EQ(kcomSuccess, entry->getDefaultExtension(&units));
    ASSERT_EQ(kcomSuccess, described.reply->getString("dExt"_4cc, &text));
    EXPECT_EQ(taken(units), text.getUTF8String());
    _GUID filter = NULL_GUID;
    ASSERT_EQ(kcomSuccess, described.reply->getGUID("FiID"_4cc, &filter));
    _GUID expectedFilter = NULL_GUID;
    ASSERT_EQ(kcomSuccess, entry->getFilterClassID(&expectedFilter));
    EXPECT_EQ(expectedFilter, filter);
    int index = -1;
    unsigned expectedIndex = 0;
    ASSERT_EQ(kcomSuccess, described.reply->getLong("Indx"_4cc, &index));
    ASSERT_EQ(kcomSuccess, entry->getIndex(&expectedIndex));
    EXPECT_EQ(int(expectedIndex), index);
    // The language is required: the same message without 'Lang' fails.
    EXPECT_EQ(kcomFailure, call(entryServer, reader, "Info"_4cc, requestOf({})).result);
    takeError();

    // This filter manager moves no entry.
    EXPECT_EQ(kcomFailure,
              call(server, reader, "Move"_4cc, requestOf({longItem("from"_4cc, 0), longItem("tooo"_4cc, 1)})).result);
    takeError();
    // Both messages succeed for the plain reader and without a request pack, unlike 'Updt', which
    // the next test shows to need an administrator.
    EXPECT_EQ(kcomSuccess, call(server, reader, "lFoL"_4cc).result);
    EXPECT_EQ(kcomSuccess, call(server, reader, "sFoL"_4cc).result);
    EXPECT_EQ(kcomFailure, call(entryServer, reader, "what"_4cc).result);
    EXPECT_EQ(6u, takeError());
  });
}

TEST_F(ManagerServers, OnlyAnAdministratorSwitchesAFormatOrRebuildsTheList) {
  // The last saved record is a format its filter no longer declares.
  const std::vector<tSavedFormat> saved = {{kMagicFilter, "Magic", "mgc", "MAGC", 1},
                                           {kMagicFilter, "Old magic", "old", "OLDM", 0}};
  withSession({{"Photos", {}, {}, {}, saved, 0}}, false, [](tSession& s) {
    const CInterfacePtr<IFilterMgr> filters = filterMgrOf(s.manager("Photos"));
    ASSERT_TRUE(filters);
    const CInterfacePtr<IMessageSink> server = serverOf(CLSID_FilterMgrServer, filters);
    const CInterfacePtr<IUserInfo> reader = userOf(0);
    const CInterfacePtr<IUserInfo> administrator = userOf(1);
    // Asks the manager anew each time, so after a rebuild it returns the entry now at that index.
    auto entryAt = [&](unsigned index) {
      CInterfacePtr<IFormatEntry> entry;
      EXPECT_EQ(kcomSuccess, filters->getIndFormatEntry(index, &entry));
      return entry;
    };
    // The entry's server is always fetched as the plain reader. Rights are judged by the user of
    // each message sent to it, not by the user who obtained it.
    auto serverOfEntry = [&](unsigned index) {
      tAnswer handedOut = call(server, reader, "gFoE"_4cc, requestOf({longItem("xFoE"_4cc, int(index))}));
      CInterfacePtr<IMessageSink> sink;
      EXPECT_TRUE(interfaceOf(handedOut.newObject, IID_IMessageSink, &sink));
      return sink;
    };
    auto activeOnly = [](IFormatEntry* entry) {
      CInterfacePtr<IFormatEntry2> entry2;
      int active = -1;
      EXPECT_EQ(kcomSuccess, entry->QueryInterface(IID_IFormatEntry2, reinterpret_cast<void**>(&entry2)));
      if (entry2) entry2->getActiveOnly(&active);
      return active;
    };
    // Both entries stay referenced to the end of the test. For `magic` this matters to the last
    // comparison: its memory cannot be reused, so a different address really means a different
    // entry.
    const CInterfacePtr<IFormatEntry> magic = entryAt(0);
    const CInterfacePtr<IFormatEntry> old = entryAt(1);
    // The two starting flags are those of the saved records, 1 for "Magic" and 0 for "Old magic".
    ASSERT_EQ(1, activeOnly(magic));
    ASSERT_EQ(0, activeOnly(old));

    tAnswer refused = call(serverOfEntry(0), reader, "sAct"_4cc, requestOf({boolItem("Actv"_4cc, 0)}));
    EXPECT_EQ(kcomFailure, refused.result);
    EXPECT_EQ(unsigned(kPermissionError), takeError());
    EXPECT_EQ(1, activeOnly(magic));
    tAnswer switched = call(serverOfEntry(0), administrator, "sAct"_4cc, requestOf({boolItem("Actv"_4cc, 0)}));
    EXPECT_EQ(kcomSuccess, switched.result);
    EXPECT_FALSE(switched.reply);
    // Read through the entry fetched before the switch, which shows that the server changes the
    // manager's own entry and not a copy.
    EXPECT_EQ(0, activeOnly(magic));
    // An unavailable format keeps its flag.
    EXPECT_EQ(kcomSuccess,
              call(serverOfEntry(1), administrator, "sAct"_4cc, requestOf({boolItem("Actv"_4cc, 1)})).result);
    takeError();
    // The switch reported success and yet the flag is still 0, so a successful result does not
    // prove that the state changed.
    EXPECT_EQ(0, activeOnly(old));

    // A rebuilt list holds new entries.
    EXPECT_EQ(kcomFailure, call(server, reader, "Updt"_4cc).result);
    EXPECT_EQ(unsigned(kPermissionError), takeError());
    // The refused rebuild left the list alone: the manager still hands out the very same object.
    EXPECT_EQ(static_cast<IFormatEntry*>(magic), static_cast<IFormatEntry*>(entryAt(0)));
    EXPECT_EQ(kcomSuccess, call(server, administrator, "Updt"_4cc).result);
    EXPECT_NE(static_cast<IFormatEntry*>(magic), static_cast<IFormatEntry*>(entryAt(0)));
  });
}

TEST_F(ManagerServers, TheFilterManagerServerIsRegisteredForAnyThread) {
  withSession({}, false, [](tSession&) {
    // The module's registration as a started host runs it, into a
    // registry file of the test's.
    char folder[] = "/tmp/velmora-threading-XXXXXX";
    // mkdtemp writes the unique name over the X's, so `folder` has to be a writable array and not
    // a pointer to a literal.
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string registry = std::string(folder) + "/registry";
    // The registry path is switched before the registration runs, so that its entries land in the
    // test's own file.
    regUsePath(registry.c_str());
    ASSERT_EQ(1, ofiInit((std::string(folder) + "/bin/VelmoraServer").c_str()));
    // RTLD_NOLOAD loads nothing: it returns a handle only if the module is already in the process,
    // and null otherwise.
    void* const module = dlopen(VELMORACOMPONENTS_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, module);
    const auto registerServer = reinterpret_cast<tResultCode (*)()>(dlsym(module, "DllRegisterServer"));
    ASSERT_NE(nullptr, registerServer);
    EXPECT_EQ(kcomSuccess, registerServer());
    // Gives back the reference that the dlopen above took.
    dlclose(module);

    const std::string key = "CLSID\\" + CXString(CLSID_FilterMgrServer).getUTF8String() + "\\InprocServer32";
    char model[16] = {};
    // The array is zeroed and one byte is held back from the size, so whatever up to 15 characters
    // come back, the text ends in a zero.
    ASSERT_EQ(1, CRegistry().getValue(kRegistryRootClasses, key.c_str(), "ThreadingModel", model, sizeof model - 1));
    EXPECT_EQ(std::string("Both"), model);
    // The path is reset before the folder goes and while `registry`, whose characters were passed
    // in, still exists.
    regUsePath(nullptr);
    std::filesystem::remove_all(folder);
  });
}

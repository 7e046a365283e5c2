// The user context of a session: the local user who may do everything, the
// remote user whose server context answers, and the static tests with their
// error modes. Each case starts the library in a child process.

#include <gtest/gtest.h>

#include <functional>

#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "COrvanCOM.h"
#include "ChildProcess.h"
#include "IOrvanErrorInfo.h"
#include "session/SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "osuSystem.h"
#include "uisString.h"

namespace {

// These are the error numbers the tests expect from the library: 2 when a static test gets a null
// object or no name, 22 when a remote refusal is recorded, and 54 when a local context is asked
// for user-record fields or a reset one for its roles.
constexpr unsigned kBadArgument = 2;
constexpr unsigned kNotGranted = 22;
constexpr unsigned kMissingMember = 54;
constexpr unsigned kSetKind = 0x4D44544C;  // 'MDTL'

// Library objects whose own operations are not needed: a local context
// answers without asking them.
class CatalogStub : public CCatalog {
 public:
  // CObjectHeap can be named here, although CCatalog is the direct base, only because it is a
  // virtual base. The most derived class has to construct it, so each stub passes the class name
  // itself and whatever CCatalog would pass is ignored.
  CatalogStub() : CObjectHeap("Catalog") {}
  void reset() override {}
};
class ItemStub : public CItem {
 public:
  ItemStub() : CObjectHeap("Item") {}
  void reset() override {}
};
// A category is also a CItem, which lets the local test pass this stub through the item overload.
class CategoryStub : public CCategoryItem {
 public:
  CategoryStub() : CObjectHeap("Item") {}
  void reset() override {}
};
class CollectionStub : public CItemCollection {
 public:
  CollectionStub() : CObjectHeap("ItemCollection") {}
  void reset() override {}
};

// An object-heap stub held for the length of a test.
template <class Stub>
struct Held {
  // The holder takes over the reference the new object starts with: it adds none and gives back
  // one in the destructor. A copy would release the same object twice, hence the deleted copy
  // operations.
  Held() : object(new Stub) {}
  ~Held() { object->Release(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Stub* object;
};

CInterfacePtr<CUserContext> contextOf(CVelmoraSession* session) {
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns one. A failed call is reported and the pointer is returned anyway, so
  // callers that go on to use it assert on it first.
  CInterfacePtr<CUserContext> context;
  EXPECT_EQ(1, session->getUserContext(&context));
  return context;
}

// The permission tests that need no catalog object to answer remotely.
std::vector<std::pair<const char*, std::function<int(CUserContext*, const CXString&)>>> namedPermissionTests() {
  // Each entry hides the argument order of its form, so one loop can put the same permission to
  // all four. The role form takes the catalog first and the permission second; since both are
  // CXString, swapping them would still compile. The remote test compares the recorded questions
  // in the order of this list, so a new or moved entry changes its expected vector too.
  return {
      {"catalog name", [](CUserContext* c, const CXString& p) { return c->hasPermission(p, CXString("Photos")); }},
      {"table name",
       [](CUserContext* c, const CXString& p) { return c->hasPermission(p, CXString("Assets"), CXString("Photos")); }},
      {"in role", [](CUserContext* c, const CXString& p) { return c->hasPermissionInRole(CXString("Photos"), p); }},
      {"server", [](CUserContext* c, const CXString& p) { return c->hasServerPermission(p); }},
  };
}

TEST(UserContext, LocalUserMayDoEverythingAndHasNoRecord) {
  inChildProcess([] {
    StartedLibrary library;
    CInterfacePtr<CVelmoraSession> session;
    // ASSERT leaves only the lambda, so the library declared above is still stopped by its
    // destructor. The session, the context and the stubs are declared after the library so that
    // they are released before it stops.
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
    CInterfacePtr<CUserContext> context = contextOf(session);
    ASSERT_TRUE(context);
    Held<CatalogStub> catalog;
    Held<ItemStub> item;
    Held<CategoryStub> category;
    Held<CollectionStub> collection;
    const CXString permission("$DeleteItem");

    for (const auto& [label, test] : namedPermissionTests()) EXPECT_EQ(1, test(context, permission)) << label;
    EXPECT_EQ(1, context->hasPermission(permission, catalog.object));
    EXPECT_EQ(1, context->hasPermission(permission, CXString("Assets"), catalog.object));
    EXPECT_EQ(1, context->hasPermission(permission, collection.object));
    EXPECT_EQ(1, context->hasPermission(permission, item.object));
    // Through the item form a category gets every permission locally.
    EXPECT_EQ(1, context->hasPermission(permission, static_cast<CItem*>(category.object)));
    // Checked once after all the grants: none of them may leave an error behind while answering 1.
    EXPECT_EQ(0, takeError());

    // The flag starts at -1, a value neither answer uses, so a call that reports success without
    // writing its result is noticed.
    int flag = -1;
    EXPECT_EQ(1, context->isAdmin(&flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(1, context->isGuest(&flag));
    EXPECT_EQ(0, flag);
    CStdSet<CXString> names;
    // The set is filled before each of the three calls. An empty set afterwards shows that the
    // call cleared it, where a call that merely left it alone would still hold "left over".
    names.add(CXString("left over"));
    EXPECT_EQ(1, context->getAllPermissions(catalog.object, &names));
    EXPECT_EQ(1, names.isEmpty());
    names.add(CXString("left over"));
    EXPECT_EQ(1, context->getAllServerPermissions(&names));
    EXPECT_EQ(1, names.isEmpty());
    names.add(CXString("left over"));
    EXPECT_EQ(1, context->getRoleUIDs(&names));
    EXPECT_EQ(1, names.isEmpty());
    CXString login;
    EXPECT_EQ(1, context->getLoginName(&login));
    EXPECT_EQ(utf8Of(osuGetUserName()), utf8Of(login));
    // An administrator may use a set that does not exist.
    EXPECT_EQ(1, context->canAccessSet(CXString("Photos"), kSetKind, CXString("No such set")));

    // The local user has no record, so the eight calls below must fail whatever field is named.
    // The type of the output variable picks the getFieldValue overload, which is why each needs
    // its own lambda; the variables stay uninitialised because only the return value and the error
    // are looked at.
    const _GUID field = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    const std::pair<const char*, std::function<int()>> recordFields[] = {
        {"type",
         [&] {
           unsigned v;
           return context->getFieldType(field, &v);
         }},
        {"text",
         [&] {
           CXString v;
           return context->getFieldValue(field, 1u, &v);
         }},
        {"int",
         [&] {
           int v;
           return context->getFieldValue(field, &v);
         }},
        {"unsigned",
         [&] {
           unsigned v;
           return context->getFieldValue(field, &v);
         }},
        {"double",
         [&] {
           double v;
           return context->getFieldValue(field, &v);
         }},
        {"byte",
         [&] {
           unsigned char v;
           return context->getFieldValue(field, &v);
         }},
        {"name",
         [&] {
           CXString v;
           return context->getFieldName(field, 1u, &v);
         }},
        {"find",
         [&] {
           _GUID v;
           return context->findFieldByName(CXString("Email"), &v);
         }},
    };
    for (const auto& [label, call] : recordFields) {
      EXPECT_EQ(0, call()) << label;
      // The error is taken inside the loop, so one call's error cannot pass for the next one's.
      EXPECT_EQ(kMissingMember, takeError()) << label;
    }

    // Once reset, the context refuses even a local user.
    context->reset();
    // The same questions were answered with 1 at the top of the test. The reset has to stay last,
    // as the context grants nothing after it.
    for (const auto& [label, test] : namedPermissionTests()) EXPECT_EQ(0, test(context, permission)) << label;
    EXPECT_EQ(0, context->getRoleUIDs(&names));
    EXPECT_EQ(kMissingMember, takeError());
  });
}

TEST(UserContext, RemoteUserIsAnsweredByTheServerContext) {
  inChildProcess([] {
    StartedLibrary library;
    RecordingUserInfo userInfo;
    userInfo.loginName = "info-login";
    // The session works over these stack doubles, so they are declared before it: locals are
    // destroyed in reverse order, and the session and its context go first.
    ServerDouble server;
    // Only one of the two permissions asked below is granted, so every form has to produce both a
    // yes and a no from the server's answer.
    server.context.granted = {"$ModifyItem"};
    server.context.roles = {"R:{0}:Editors"};
    // The flags value 0x2 makes the user a guest but not an administrator, as the isAdmin and
    // isGuest checks below expect.
    server.context.flags = 0x2;
    server.context.sets = {"Press", "Web"};
    CInterfacePtr<CVelmoraSession> session = remoteSession(&userInfo, &server);
    ASSERT_TRUE(session);
    CInterfacePtr<CUserContext> context = contextOf(session);
    ASSERT_TRUE(context);

    for (const auto& [label, test] : namedPermissionTests()) {
      EXPECT_EQ(1, test(context, CXString("$ModifyItem"))) << label;
      EXPECT_EQ(0, test(context, CXString("$DeleteItem"))) << label;
    }
    // Four forms with two permissions each give exactly eight questions, so comparing the whole
    // vector also catches a question that is repeated, skipped or answered without the server. The
    // extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{"$ModifyItem@Photos", "$DeleteItem@Photos", "$ModifyItem@Assets@Photos",
                                        "$DeleteItem@Assets@Photos", "role $ModifyItem@Photos",
                                        "role $DeleteItem@Photos", "server $ModifyItem", "server $DeleteItem"}),
              server.context.asked);
    EXPECT_EQ(0, takeError()) << "a refusal records nothing of its own";

    CXString login;
    EXPECT_EQ(1, context->getLoginName(&login));
    EXPECT_EQ("clerk", utf8Of(login)) << "the server's login name replaces the user information's";
    int flag = -1;
    EXPECT_EQ(1, context->isAdmin(&flag));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(1, context->isGuest(&flag));
    EXPECT_EQ(1, flag);
    CStdSet<CXString> names;
    EXPECT_EQ(1, context->getRoleUIDs(&names));
    EXPECT_EQ(1, names.contains(CXString("R:{0}:Editors")));
    EXPECT_EQ(1u, names.size());
    CXString uid;
    EXPECT_EQ(1, context->getUniqueUserID(&uid));
    EXPECT_EQ(server.context.uid, utf8Of(uid));
    unsigned type = 0;
    EXPECT_EQ(1, context->getFieldType(_GUID{}, &type));
    EXPECT_EQ(3u, type);

    // Without this, front() below would still be "$ModifyItem@Photos" from the permission loop.
    server.context.asked.clear();
    // This user is no administrator, so the sets the server offers decide: "Web" is among them and
    // "Archive" is not. The kind goes into the recorded question in decimal, so 0x4D44544C appears
    // as 1296323660.
    EXPECT_EQ(1, context->canAccessSet(CXString("Photos"), kSetKind, CXString("Web")));
    EXPECT_EQ(0, context->canAccessSet(CXString("Photos"), kSetKind, CXString("Archive")));
    EXPECT_EQ(std::string("sets ") + std::to_string(kSetKind) + "@Photos 11", server.context.asked.front());
  });
}

TEST(UserContext, RemoteLoginNameAndAdministratorComeFromTheLogin) {
  inChildProcess([] {
    StartedLibrary library;
    RecordingUserInfo userInfo;
    userInfo.loginName = "info-login";
    // The server context keeps its default flags of 0, so the administrator answer below can only
    // come from the user information.
    userInfo.administrator = 1;
    ServerDouble server;
    // With no login name from the server, the one in the user information is expected to stand.
    server.context.login = nullptr;
    CInterfacePtr<CVelmoraSession> session = remoteSession(&userInfo, &server);
    ASSERT_TRUE(session);
    CInterfacePtr<CUserContext> context = contextOf(session);
    CXString login;
    EXPECT_EQ(1, context->getLoginName(&login));
    EXPECT_EQ("info-login", utf8Of(login));
    int admin = 0;
    EXPECT_EQ(1, context->isAdmin(&admin));
    EXPECT_EQ(1, admin);
    // The server double offers no sets at all here; access is granted because the user is an
    // administrator.
    EXPECT_EQ(1, context->canAccessSet(CXString("Photos"), kSetKind, CXString("No such set")));
  });
}

TEST(UserContext, StaticTestsRefuseBadArgumentsInBothModes) {
  inChildProcess([] {
    StartedLibrary library;
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
    const CXString permission("$ModifyItem");
    const CXString none;
    // Each case spoils one argument and keeps the others usable, so the refusal can be put down to
    // that argument. The casts on nullptr choose the overload under test, and the trailing "" and
    // 0 are the caller's file and line.
    const std::pair<const char*, std::function<int(tHasPermissionErrorMode)>> cases[] = {
        {"server, no session",
         [&](tHasPermissionErrorMode m) { return CUserContext::hasServerPermission(nullptr, permission, m, "", 0); }},
        {"server, no name",
         [&](tHasPermissionErrorMode m) { return CUserContext::hasServerPermission(session, none, m, "", 0); }},
        {"catalog",
         [&](tHasPermissionErrorMode m) {
           return CUserContext::hasPermission(static_cast<CCatalog*>(nullptr), permission, m, "", 0);
         }},
        {"table",
         [&](tHasPermissionErrorMode m) {
           return CUserContext::hasPermission(static_cast<CCatalog*>(nullptr), permission, CXString("Assets"), m, "",
                                              0);
         }},
        {"item",
         [&](tHasPermissionErrorMode m) {
           return CUserContext::hasPermission(static_cast<CItem*>(nullptr), permission, m, "", 0);
         }},
        {"collection",
         [&](tHasPermissionErrorMode m) {
           return CUserContext::hasPermission(static_cast<CItemCollection*>(nullptr), permission, m, "", 0);
         }},
        {"sets over several catalogs",
         [&](tHasPermissionErrorMode m) {
           return CUserContext::canAccessSet(static_cast<CMultiItemCollection*>(nullptr), kSetKind, CXString("Web"), m,
                                             "", 0);
         }},
    };
    // Silent mode does not cover bad arguments in these tests: all seven cases must record error 2
    // in both modes.
    for (const auto mode : {kHasPermissionSilent, kHasPermissionRecord}) {
      for (const auto& [label, test] : cases) {
        EXPECT_EQ(0, test(mode)) << label << " in mode " << mode;
        EXPECT_EQ(kBadArgument, takeError()) << label << " in mode " << mode;
      }
    }
    // The catalog set-access test alone stays silent in mode 0.
    Held<CatalogStub> catalog;
    // First the name is missing on a live catalog, then the catalog is missing with a good name.
    // Both are refused with 0 and no error, and the last call shows that record mode does report
    // the missing name. The zero checks rely on takeError having cleared the errors of the loop
    // above.
    EXPECT_EQ(0, CUserContext::canAccessSet(catalog.object, kSetKind, none, kHasPermissionSilent, "", 0));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0, CUserContext::canAccessSet(static_cast<CCatalog*>(nullptr), kSetKind, CXString("Web"),
                                            kHasPermissionSilent, "", 0));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0, CUserContext::canAccessSet(catalog.object, kSetKind, none, kHasPermissionRecord, "", 0));
    EXPECT_EQ(kBadArgument, takeError());
  });
}

TEST(UserContext, StaticServerTestPassesLocalAndRecordsARemoteRefusalWithTheCaller) {
  inChildProcess([] {
    StartedLibrary library;
    CInterfacePtr<CVelmoraSession> local;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&local));
    // A local session passes even a made-up permission name, and does so in record mode.
    EXPECT_EQ(1, CUserContext::hasServerPermission(local, CXString("$Anything"), kHasPermissionRecord, "", 0));

    RecordingUserInfo userInfo;
    ServerDouble server;
    server.context.granted = {"$ManageUsers"};
    CInterfacePtr<CVelmoraSession> remote = remoteSession(&userInfo, &server);
    ASSERT_TRUE(remote);
    // Discards anything left from setting up the session, so that the zero expected below speaks
    // only for the two calls in between.
    takeError();
    EXPECT_EQ(1, CUserContext::hasServerPermission(remote, CXString("$ManageUsers"), kHasPermissionRecord, "", 0));
    EXPECT_EQ(0, CUserContext::hasServerPermission(remote, CXString("$Backup"), kHasPermissionSilent, "", 0));
    EXPECT_EQ(0u, takeError());

    // The same permission was just refused silently, so the mode and the caller's position are all
    // that differ. The error must carry number 22, the permission name as its parameter, and the
    // file and line passed in.
    EXPECT_EQ(0,
              CUserContext::hasServerPermission(remote, CXString("$Backup"), kHasPermissionRecord, "Caller.cpp", 42));
    CInterfacePtr<IOrvanErrorInfo> error;
    // The error object is read directly because takeError is compared only with a number, while
    // this test also needs the parameter, file and line.
    ASSERT_EQ(kcomSuccess, comGetFramework()->GetErrorInfo(&error));
    ASSERT_TRUE(error);
    unsigned number = 0;
    unsigned line = 0;
    uisString255 param = {};
    uisString255 file = {};
    EXPECT_EQ(kcomSuccess, error->getNumber(&number));
    EXPECT_EQ(kNotGranted, number);
    EXPECT_EQ(kcomSuccess, error->getMessageParam(&param, sizeof param));
    EXPECT_EQ("$Backup", utf8Of(CXString(&param)));
    EXPECT_EQ(kcomSuccess, error->getFileName(&file, sizeof file));
    EXPECT_EQ("Caller.cpp", utf8Of(CXString(&file)));
    EXPECT_EQ(kcomSuccess, error->getLineNumber(&line));
    EXPECT_EQ(42u, line);
    // The error was not collected with takeError here, so it is reset explicitly before the test
    // ends.
    uerResetError();
  });
}

}  // namespace

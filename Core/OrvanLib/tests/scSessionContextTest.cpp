// The session context: the current context of each thread, the questions
// asked of it, the objects it keeps for a session, and user unique IDs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "ISessionContext.h"
#include "PrefsTestSupport.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "osuSystem.h"
#include "scSessionContext.h"

namespace {

constexpr char kUIDPrefix[] = "U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:";

ISessionContext* newContext(IUserInfo* user) {
  void* made = nullptr;
  EXPECT_EQ(1, scCreateSessionContext(user, &made));
  return static_cast<ISessionContext*>(made);
}

std::string uidOf(IUserContext* user) {
  CXString uid;
  if (!scGetUserUID(user, &uid)) return "<failed>";
  return utf8Of(uid);
}

// Every test leaves its thread without a current context and the process
// without product information.
class SessionContext : public ::testing::Test {
 protected:
  ~SessionContext() override {
    scSetCurrentSessionContext(nullptr);
    forgetProduct();
  }
};

TEST_F(SessionContext, UserIDsPutTheNameAfterTheNamespace) {
  for (const char* name : {"jdoe", "", "Ärger im Büro", ".__VelmoraServer"}) {
    const CXString given(name);
    CXString uid;
    ASSERT_EQ(1, scGetUserUIDByName(&given, &uid));
    EXPECT_EQ(std::string(kUIDPrefix) + name, utf8Of(uid));
  }
}

TEST_F(SessionContext, WithoutASessionAServerWorksAsItsPseudoUser) {
  setProduct("Server", /*server=*/true);
  EXPECT_EQ("U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:.__VelmoraServer", uidOf(nullptr));

  tProductInfo info = {};
  std::strcpy(info.productName, "Worker");
  info.isServerSide = 1;
  updSetInfo(&info);
  EXPECT_EQ(std::string(kUIDPrefix) + kscServerUserName, uidOf(nullptr));
}

TEST_F(SessionContext, WithoutASessionOrProductTheLoginNameIsTheUser) {
  // A client product is no server either.
  for (const bool client : {false, true}) {
    if (client) setProduct("Client");
    // The colon alone when the system knows no login name.
    EXPECT_EQ(kUIDPrefix + utf8Of(osuGetUserName()), uidOf(nullptr));
  }
}

TEST_F(SessionContext, TheSessionsUserContextGivesTheID) {
  FakeUserContext given("U:given"), attached("U:attached");
  FakeUserInfo user;
  EXPECT_EQ("U:given", uidOf(&given));

  ISessionContext* const context = newContext(&user);
  scSetCurrentSessionContext(context);
  // User information without a context: no ID, not even the server's.
  setProduct("Server", true);
  EXPECT_EQ("<failed>", uidOf(nullptr));
  user.setIUserContext(&attached);
  EXPECT_EQ("U:attached", uidOf(nullptr));
  EXPECT_EQ("U:given", uidOf(&given));
  EXPECT_EQ(0u, attached.held());

  // A context without user information counts as no session.
  ISessionContext* const empty = newContext(nullptr);
  scSetCurrentSessionContext(empty);
  EXPECT_EQ(std::string(kUIDPrefix) + kscServerUserName, uidOf(nullptr));
  EXPECT_EQ(0u, takeError());
  scSetCurrentSessionContext(nullptr);
  empty->Release();
  context->Release();
  EXPECT_EQ(0u, user.held());
}

TEST_F(SessionContext, TheClientVersionComesFromTheCurrentUser) {
  EXPECT_EQ(0x00080502u, scGetCurrentClientVersion());

  FakeUserInfo user;
  user.version = 0x00090104;
  ISessionContext* const context = newContext(&user);
  scSetCurrentSessionContext(context);
  EXPECT_EQ(0x00090104u, scGetCurrentClientVersion());
  user.tellsVersion = false;
  EXPECT_EQ(0x00080502u, scGetCurrentClientVersion());

  ISessionContext* const empty = newContext(nullptr);
  scSetCurrentSessionContext(empty);
  EXPECT_EQ(0x00080502u, scGetCurrentClientVersion());
  EXPECT_EQ(0u, takeError());

  // Another thread has no session of its own.
  user.tellsVersion = true;
  scSetCurrentSessionContext(context);
  unsigned elsewhere = 0;
  std::thread([&] { elsewhere = scGetCurrentClientVersion(); }).join();
  EXPECT_EQ(0x00080502u, elsewhere);
  EXPECT_EQ(0x00090104u, scGetCurrentClientVersion());

  scSetCurrentSessionContext(nullptr);
  empty->Release();
  context->Release();
}

TEST_F(SessionContext, TheThreadHoldsOneReferenceToItsContext) {
  FakeUserInfo user;
  ISessionContext* const context = newContext(&user);
  ISessionContext* out = nullptr;
  EXPECT_EQ(0, scGetCurrentSessionContext(&out));
  EXPECT_EQ(nullptr, out);

  scSetCurrentSessionContext(context);
  scSetCurrentSessionContext(context);
  // The creator's reference, the thread's, and the one handed out now.
  ASSERT_EQ(1, scGetCurrentSessionContext(&out));
  EXPECT_EQ(context, out);
  EXPECT_EQ(3u, out->AddRef() - 1);
  out->Release();
  out->Release();

  IUserInfo* current = nullptr;
  ASSERT_EQ(1, scGetCurrentUserInfo(&current));
  EXPECT_EQ(&user, current);
  current->Release();

  scSetCurrentSessionContext(nullptr);
  EXPECT_EQ(0, scGetCurrentSessionContext(&out));
  EXPECT_EQ(0, scGetCurrentUserInfo(&current));
  EXPECT_EQ(0u, takeError());
  // Only the creator's reference is left: its release frees the context,
  // which lets go of the user.
  EXPECT_EQ(1u, user.held());
  EXPECT_EQ(0u, context->Release());
  EXPECT_EQ(0u, user.held());
}

// A served request marks its thread, the server acting for itself takes the
// user and the mark away, and each scope gives back what it found.
TEST_F(SessionContext, AServedRequestMarksItsThreadAndTheServerActingForItselfDoesNot) {
  FakeUserInfo user;
  ISessionContext* const context = newContext(&user);
  EXPECT_EQ(0, scIsServingRequest());
  {
    const CscServedRequest served;
    scSetCurrentSessionContext(context);
    EXPECT_EQ(1, scIsServingRequest());
    {
      const CscActingAsServer server;
      EXPECT_EQ(0, scIsServingRequest());
      IUserInfo* current = nullptr;
      EXPECT_EQ(0, scGetCurrentUserInfo(&current));
      {
        const CscServedRequest nested;
        EXPECT_EQ(1, scIsServingRequest());
      }
      EXPECT_EQ(0, scIsServingRequest());
      // Another thread is not marked by this one's request.
      int elsewhere = -1;
      std::thread([&] { elsewhere = scIsServingRequest(); }).join();
      EXPECT_EQ(0, elsewhere);
    }
    EXPECT_EQ(1, scIsServingRequest());
    ISessionContext* back = nullptr;
    ASSERT_EQ(1, scGetCurrentSessionContext(&back));
    EXPECT_EQ(context, back);
    back->Release();
  }
  EXPECT_EQ(0, scIsServingRequest());
  scSetCurrentSessionContext(nullptr);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0u, context->Release());
}

TEST_F(SessionContext, AContextWithoutUserReportsError8000) {
  ISessionContext* const context = newContext(nullptr);
  IUserInfo* user = nullptr;
  IUserContext* userContext = nullptr;
  EXPECT_EQ(kcomFailure, context->getUserInfo(&user));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(kcomFailure, context->getUserContext(&userContext));
  EXPECT_EQ(8000u, takeError());

  scSetCurrentSessionContext(context);
  EXPECT_EQ(0, scGetCurrentUserInfo(&user));
  EXPECT_EQ(8000u, takeError());
  scSetCurrentSessionContext(nullptr);
  context->Release();
}

TEST_F(SessionContext, TheUserContextIsTheOneAttachedToTheUser) {
  FakeUserInfo user;
  FakeUserContext attached("U:x");
  ISessionContext* const context = newContext(&user);
  IUserContext* out = nullptr;
  EXPECT_EQ(kcomFailure, context->getUserContext(&out));
  user.setIUserContext(&attached);
  ASSERT_EQ(kcomSuccess, context->getUserContext(&out));
  EXPECT_EQ(&attached, out);
  out->Release();
  context->Release();
}

// What a temporary-file maker made, and how often it was asked.
CTestUnknown* g_tempFile = nullptr;
int g_tempFileCalls = 0;

int makeTempFile(IUnknown** out) {
  ++g_tempFileCalls;
  *out = g_tempFile;
  (*out)->AddRef();
  return 1;
}

int failToMakeTempFile(IUnknown** out) {
  ++g_tempFileCalls;
  *out = nullptr;
  return 0;
}

TEST_F(SessionContext, TheTemporaryFileIsMadeOnceAndShared) {
  CTestUnknown file;
  g_tempFile = &file;
  g_tempFileCalls = 0;
  ISessionContext* const context = newContext(nullptr);

  EXPECT_EQ(kcomSuccess, context->getTempFile(makeTempFile, nullptr));
  EXPECT_EQ(0, g_tempFileCalls);
  IUnknown* first = nullptr;
  EXPECT_EQ(kcomFailure, context->getTempFile(failToMakeTempFile, &first));
  EXPECT_EQ(nullptr, first);
  IUnknown* second = nullptr;
  ASSERT_EQ(kcomSuccess, context->getTempFile(makeTempFile, &first));
  ASSERT_EQ(kcomSuccess, context->getTempFile(makeTempFile, &second));
  EXPECT_EQ(2, g_tempFileCalls);  // the failed maker, then one success
  EXPECT_EQ(&file, first);
  EXPECT_EQ(first, second);
  first->Release();
  second->Release();
  EXPECT_EQ(1u, file.held());
  context->Release();
  EXPECT_EQ(0u, file.held());
}

TEST_F(SessionContext, TheCatalogManagerServerIsHeldUntilReplaced) {
  CTestUnknown server;
  ISessionContext* const context = newContext(nullptr);
  IUnknown* out = &server;
  EXPECT_EQ(kcomSuccess, context->getDBManagerServer(&out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(kcomSuccess, context->getDBManagerServer(nullptr));

  EXPECT_EQ(kcomSuccess, context->setDBManagerServer(&server));
  ASSERT_EQ(kcomSuccess, context->getDBManagerServer(&out));
  EXPECT_EQ(&server, out);
  out->Release();
  EXPECT_EQ(1u, server.held());
  EXPECT_EQ(kcomSuccess, context->setDBManagerServer(nullptr));
  EXPECT_EQ(0u, server.held());
  context->setDBManagerServer(&server);
  context->Release();
  EXPECT_EQ(0u, server.held());
}

TEST_F(SessionContext, CollectionsAreKeptAndClosedWithTheContext) {
  FakeCollection first, replaced, replacement;
  CTestUnknown other;  // no collection: released, not closed
  ISessionContext* const context = newContext(nullptr);
  // Each put hands over the caller's reference.
  for (auto [key, object] : {std::pair<int, IUnknown*>{1, &first}, {2, &replaced}, {2, &replacement}, {3, &other}}) {
    object->AddRef();
    EXPECT_EQ(kcomSuccess, context->putAllAccessibleCategoriesCollection(key, object));
  }
  EXPECT_EQ(0u, replaced.held());
  EXPECT_EQ(0, replaced.closed);

  IUnknown* out = &other;
  EXPECT_EQ(kcomSuccess, context->getAllAccessibleCategoriesCollection(2, &out));
  EXPECT_EQ(&replacement, out);
  EXPECT_EQ(kcomSuccess, context->getAllAccessibleCategoriesCollection(7, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(1u, replacement.held());  // no reference was handed out

  context->Release();
  EXPECT_EQ(1, first.closed);
  EXPECT_EQ(1, replacement.closed);
  EXPECT_EQ(0u, first.held());
  EXPECT_EQ(0u, replacement.held());
  EXPECT_EQ(0u, other.held());
}

}  // namespace

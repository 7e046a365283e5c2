// Client sessions: the local session of the process, remote sessions over a
// server double, their members, reset and destruction. Every case starts
// the library, which stays started for good, so each runs in a child
// process of its own.

#include <gtest/gtest.h>

#include <thread>

#include "CObjectHeap.h"
#include "COrvanCOM.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "IOrvanErrorInfo.h"
#include "session/SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "osuSystem.h"

namespace {

// The error numbers these cases expect takeError() to give after a call that returned 0; checking
// the number tells the expected refusal from a failure for another reason.
constexpr unsigned kNotStarted = 37;
constexpr unsigned kMissingMember = 54;
constexpr unsigned kNotInitialised = 45251;

// No StartedLibrary is made here, so initModule has not run when newObject is called.
TEST(VelmoraSession, NewObjectBeforeTheLibraryStartsFails) {
  inChildProcess([] {
    CVelmoraSession* session = nullptr;
    EXPECT_EQ(0, CVelmoraSession::newObject(0, nullptr, nullptr, &session));
    EXPECT_EQ(nullptr, session);
    EXPECT_EQ(kNotStarted, takeError());
  });
}

// Counts live heap objects to show who owns the session: a caller owns one reference per
// successful get, and the process owns one more until releaseLocalVelmoraSession().
TEST(VelmoraSession, LocalSessionIsOneForEveryCallerWithAReferenceEach) {
  inChildProcess([] {
    StartedLibrary library;
    // Taken after the library has started, so that objects made by the start itself are not
    // counted as the session's.
    const int before = CObjectHeap::countObjects();
    CVelmoraSession* sessions[4] = {};
    // Two first calls at once make one session between them.
    std::thread first([&] { EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&sessions[0])); });
    std::thread second([&] { EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&sessions[1])); });
    // Both threads write into the array, so they must have ended before it is read.
    first.join();
    second.join();
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&sessions[2]));
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&sessions[3]));
    for (CVelmoraSession* session : sessions) EXPECT_EQ(sessions[0], session);
    // The session and its user context.
    EXPECT_EQ(before + 2, CObjectHeap::countObjects());

    // Four gets, four releases: the count staying at before + 2 shows that the callers' references
    // were not the last ones.
    for (CVelmoraSession* session : sessions) session->Release();
    EXPECT_EQ(before + 2, CObjectHeap::countObjects()) << "the process's own reference keeps it";
    CVelmoraSession::releaseLocalVelmoraSession();
    EXPECT_EQ(before, CObjectHeap::countObjects());
    EXPECT_EQ(1u, library.localOptions.held()) << "only the process-wide store's own";
  });
}

TEST(VelmoraSession, LocalSessionWorksForTheOperatingSystemUser) {
  inChildProcess([] {
    StartedLibrary library;
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));

    CInterfacePtr<IUserInfo> userInfo;
    ASSERT_EQ(1, session->getIUserInfo(&userInfo));
    CXString name;
    CXString login;
    ASSERT_EQ(kcomSuccess, userInfo->getName(&name));
    ASSERT_EQ(kcomSuccess, userInfo->getLoginName(&login));
    // Without this check the two comparisons below would also pass if all the names were empty.
    EXPECT_FALSE(osuGetUserName().isEmpty());
    EXPECT_EQ(utf8Of(osuGetUserName()), utf8Of(name));
    EXPECT_EQ(utf8Of(osuGetUserName()), utf8Of(login));

    int remote = -1;
    EXPECT_EQ(1, session->isRemoteSession(&remote));
    EXPECT_EQ(0, remote);
    CInterfacePtr<IOptionsMgr> options;
    ASSERT_EQ(1, session->getIOptionsMgr(&options));
    // StartedLibrary put its own double in CVelmora::g_pIOptionsMgr, and the local session must
    // hand out that same store.
    EXPECT_EQ(static_cast<IOptionsMgr*>(&library.localOptions), options);

    CInterfacePtr<IUserContext> serverContext;
    // A local session has no server and so no server context, but it does have a CUserContext of
    // its own, asked for next.
    EXPECT_EQ(0, session->getIUserContext(&serverContext));
    EXPECT_EQ(kMissingMember, takeError());
    CInterfacePtr<CUserContext> context;
    EXPECT_EQ(1, session->getUserContext(&context));

    // The language must reach the user information. Had the store been told too, "language 7"
    // would stand in its events, which are expected to be empty at the end.
    EXPECT_EQ(1, session->setDefaultLanguage(7));
    unsigned language = 0;
    ASSERT_EQ(kcomSuccess, userInfo->getDefaultLanguage(&language));
    EXPECT_EQ(7u, language);

    EXPECT_EQ(0, session->writePreferencesForLocalUser());
    takeError();
    // The null pack has to be refused before the store is asked, since the double notes a save
    // even when it then fails it.
    EXPECT_EQ(0, session->saveOptionsPack(CXString("/USRS"), nullptr));
    // A process without product information subscribes to nothing, and the
    // calls above never reached the store.
    EXPECT_EQ(std::vector<std::string>{}, library.localOptions.events);
  });
}

// Each row takes away one thing a remote session needs and leaves the others in place, so a
// failure can only come from that one.
TEST(VelmoraSession, RemoteSessionNeedsAServerThatAnswers) {
  struct Case {
    const char* label;
    bool hasServer;
    bool givesOptions;
    bool givesContext;
  };
  const Case cases[] = {
      {"no server", false, true, true},
      {"no options client", true, false, true},
      {"no user context", true, true, false},
  };
  inChildProcess([&cases] {
    StartedLibrary library;
    for (const Case& c : cases) {
      // New doubles for each row, so that the reference counts start afresh.
      RecordingUserInfo userInfo;
      ServerDouble server;
      server.givesOptions = c.givesOptions;
      server.givesContext = c.givesContext;
      CVelmoraSession* session = nullptr;
      EXPECT_EQ(0, CVelmoraSession::newObject(0, &userInfo, c.hasServer ? &server : nullptr, &session)) << c.label;
      EXPECT_EQ(kNotInitialised, takeError()) << c.label;
      // The half-made session let go of everything it was given.
      EXPECT_EQ(0u, userInfo.held()) << c.label;
      EXPECT_EQ(0u, server.options.held()) << c.label;
      // In the last row the server is willing to give an options client, with a reference added,
      // but no context; the client's count must still be back at 0 after the failure.
      EXPECT_EQ(0u, server.context.held()) << c.label;
    }
  });
}

TEST(VelmoraSession, RemoteSessionHoldsWhatTheServerGave) {
  inChildProcess([] {
    StartedLibrary library;
    RecordingUserInfo userInfo;
    ServerDouble server;
    CInterfacePtr<CVelmoraSession> session = remoteSession(&userInfo, &server);
    ASSERT_TRUE(session);

    int remote = 0;
    EXPECT_EQ(1, session->isRemoteSession(&remote));
    EXPECT_EQ(1, remote);
    CInterfacePtr<IOptionsMgr> options;
    CInterfacePtr<IUserInfo> info;
    CInterfacePtr<CUserContext> context;
    CInterfacePtr<IUserContext> serverContext;
    ASSERT_EQ(1, session->checkConsistency(&options, &info, &context, &serverContext));
    // The double implements several interfaces, each with its own address inside the object, so it
    // is cast to the interface that is compared.
    EXPECT_EQ(static_cast<IOptionsMgr*>(&server.options), options);
    EXPECT_EQ(static_cast<IUserInfo*>(&userInfo), info);
    EXPECT_EQ(static_cast<IUserContext*>(&server.context), serverContext);
    // This context is not one of the doubles, so there is no known address to compare it with.
    EXPECT_TRUE(context);

    EXPECT_EQ(1, session->setDefaultLanguage(3));
    EXPECT_EQ(3u, userInfo.language);
    EXPECT_EQ(std::vector<std::string>{"language 3"}, server.options.events);

    // A language the user information refuses goes no further.
    userInfo.refusesLanguage = true;
    EXPECT_EQ(0, session->setDefaultLanguage(4));
    EXPECT_EQ(std::vector<std::string>{"language 3"}, server.options.events);

    server.options.events.clear();
    // The double notes a null listener but does not register it, so these three calls test only
    // that the session passes them on.
    EXPECT_EQ(1, session->addPreferencesListener(CXString("/SSET"), nullptr));
    EXPECT_EQ(1, session->removePreferencesListener(CXString("/SSET"), nullptr));
    EXPECT_EQ(1, session->removeAllPreferencesListenerEntries(nullptr));
    EXPECT_EQ((std::vector<std::string>{"listen /SSET", "unlisten /SSET", "unlisten all"}), server.options.events);
  });
}

// The double's Release() runs onRelease, which lets the test call into the session in the middle
// of reset().
TEST(VelmoraSession, ACallbackDuringResetFindsTheSessionUnusableAndTheLockFree) {
  inChildProcess([] {
    StartedLibrary library;
    RecordingUserInfo userInfo;
    ServerDouble server;
    CInterfacePtr<CVelmoraSession> session = remoteSession(&userInfo, &server);
    ASSERT_TRUE(session);
    // Clears any error left by the setup, as the callback expects to read 0.
    takeError();

    int calls = 0;
    int answer = -1;
    unsigned error = 1;
    // The options client's release, while the session resets, calls back.
    server.options.onRelease = [&] {
      // Only the first release is examined. Later ones return at once, including one the callback
      // could cause itself if it were given a client and let it go.
      if (calls++) return;
      CInterfacePtr<IOptionsMgr> options;
      answer = session->getIOptionsMgr(&options);
      error = takeError();
    };
    session->reset();
    // The callback refers to calls, answer and error, which are destroyed before the session and
    // the server, so it must not stay installed until the scope ends.
    server.options.onRelease = nullptr;
    // During the reset the call fails without an error, unlike the calls after it, which leave
    // kMissingMember. The starting values -1 and 1 make both checks fail if the callback did not
    // run.
    EXPECT_EQ(0, answer);
    EXPECT_EQ(0u, error);

    // Another thread takes the lock at once and finds every member gone.
    std::thread other([&] {
      IOptionsMgr* options = nullptr;
      IUserInfo* info = nullptr;
      CUserContext* context = nullptr;
      IUserContext* serverContext = nullptr;
      EXPECT_EQ(0, session->getIOptionsMgr(&options));
      EXPECT_EQ(kMissingMember, takeError());
      EXPECT_EQ(0, session->getIUserInfo(&info));
      EXPECT_EQ(kMissingMember, takeError());
      EXPECT_EQ(0, session->getUserContext(&context));
      EXPECT_EQ(kMissingMember, takeError());
      EXPECT_EQ(0, session->getIUserContext(&serverContext));
      EXPECT_EQ(kMissingMember, takeError());
    });
    // If reset() had kept the lock, the other thread would wait for it and this join would not
    // return.
    other.join();
    // The test still holds the session here, so these references were dropped by reset() and not
    // by its destruction.
    EXPECT_EQ(0u, userInfo.held());
    EXPECT_EQ(0u, server.options.held());
    EXPECT_EQ(0u, server.context.held());
  });
}

TEST(VelmoraSession, TheLastReferenceDestroysTheSessionAndItsUserContextOnce) {
  inChildProcess([] {
    StartedLibrary library;
    RecordingUserInfo userInfo;
    ServerDouble server;
    const int before = CObjectHeap::countObjects();
    CInterfacePtr<CVelmoraSession> session = remoteSession(&userInfo, &server);
    ASSERT_TRUE(session);
    // A plain pointer, so that the context's one reference is given back at a chosen point below.
    CUserContext* context = nullptr;
    ASSERT_EQ(1, session->getUserContext(&context));
    EXPECT_EQ(before + 2, CObjectHeap::countObjects());

    // The session goes with its last ordinary reference; the context a
    // caller still holds keeps working on its own, without a session.
    session = nullptr;
    EXPECT_EQ(before + 2, CObjectHeap::countObjects()) << "the context's child reference holds the memory";
    CXString login;
    EXPECT_EQ(1, context->getLoginName(&login));
    EXPECT_EQ("clerk", utf8Of(login));

    // This single release takes the count from before + 2 to before: the context goes, and with
    // its child reference the memory of the session.
    context->Release();
    EXPECT_EQ(before, CObjectHeap::countObjects());
    EXPECT_EQ(0u, userInfo.held());
    EXPECT_EQ(0u, server.options.held());
    EXPECT_EQ(0u, server.context.held());
  });
}

}  // namespace

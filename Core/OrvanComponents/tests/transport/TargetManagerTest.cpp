// The target manager over channels of real loopback connections: IDs of
// either end, lookups (also those limited to one connection), freeing with
// the peer-gone call, moving a sink to another channel and the search for
// a client's connection ID.

#include <gtest/gtest.h>

#include "COrvanCOM.h"
#include "OrvanComponentsTestSupport.h"
#include "OrvanComponentsErrors.h"
#include "scSessionContext.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/TargetManager.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<ISessionContext> tContextRef;

// A connection's channel and the session of a user with a client GUID.
struct tConnection {
  tLoopbackPair pair;
  tChannelRef channel = newChannel(pair.near, kChannelStream, "127.0.0.1:4000");
};

class TargetManager : public TransportTest {
 protected:
  static tContextRef sessionOf(const char* guid, int isASM) {
    CInterfacePtr<IUserInfo> user;
    EXPECT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)));
    user->setGUID(CXString(guid));
    user->setIsASM(isASM);
    tContextRef context;
    EXPECT_EQ(1, scCreateSessionContext(user, reinterpret_cast<void**>(&context)));
    return context;
  }

  int add(CTargetManager& targets, IChannel* channel, IMessageSink* sink, ISessionContext* context = nullptr) {
    int id = 0;
    EXPECT_EQ(1, targets.addTarget(channel, sink, context, 0, nullptr, &id));
    return id;
  }

  static bool used(IChannel* channel) { return channel->isUsed() == kcomSuccess; }

  tConnection first, second;
  tRecordingSink sink, other;
};

TEST_F(TargetManager, AServerCountsUpAndAClientDown) {
  for (int countUp : {1, 0}) {
    CTargetManager targets(countUp);
    EXPECT_EQ(countUp ? 1 : -1, add(targets, first.channel, &sink));
    EXPECT_EQ(countUp ? 2 : -2, add(targets, first.channel, &other));
    EXPECT_EQ(countUp ? 2 : -2, other.targetID);  // told its ID
  }
  // The manager's end released what the entries held, sending nothing.
  EXPECT_EQ(0u, sink.references());
  EXPECT_TRUE(sink.calls().empty());
  EXPECT_FALSE(used(first.channel));
}

TEST_F(TargetManager, MissingArgumentsAndUnknownIDs) {
  CTargetManager targets(1);
  int id = 5;
  EXPECT_EQ(0, targets.addTarget(nullptr, &sink, nullptr, 0, nullptr, &id));
  EXPECT_EQ(unsigned(kcomsErrInvalidArgument), takeErrorDetails().number);
  EXPECT_EQ(0, targets.findTarget(0, nullptr, nullptr));
  EXPECT_EQ(unsigned(kcomsErrInvalidArgument), takeErrorDetails().number);
  EXPECT_EQ(0, targets.findTarget(81, nullptr, nullptr));
  EXPECT_EQ(unsigned(kcomsErrUnknownTarget), takeErrorDetails().number);
  {
    CuerSilentScope silent;
    EXPECT_EQ(0, targets.findTarget(99, nullptr, nullptr));
  }
  EXPECT_EQ(0u, takeErrorDetails().number);
  EXPECT_EQ(0, targets.freeTarget(99, nullptr));
  EXPECT_EQ(0u, takeErrorDetails().number);
  EXPECT_EQ(0, targets.setChannelByTargetID(&sink, 99));
  EXPECT_EQ(unsigned(kcomsErrUnknownTarget), takeErrorDetails().number);
}

TEST_F(TargetManager, FindHandsOutTheSinkAndContext) {
  CTargetManager targets(1);
  tContextRef context = sessionOf("{A}", 0);
  const int id = add(targets, first.channel, &sink, context);
  IMessageSink* found = nullptr;
  ISessionContext* foundContext = nullptr;
  ASSERT_EQ(1, targets.findTarget(id, &found, &foundContext));
  EXPECT_EQ(&sink, found);
  EXPECT_EQ(context.operator->(), foundContext);
  found->Release();
  foundContext->Release();
}

TEST_F(TargetManager, AnObjectReachesOnlyTheTargetsOfItsOwnConnection) {
  CTargetManager targets(1);
  const int asking = add(targets, first.channel, &sink);
  const int beside = add(targets, first.channel, &other);
  const int elsewhere = add(targets, second.channel, &sink);
  IMessageSink* found = nullptr;
  ASSERT_EQ(1, targets.findTargetBeside(asking, beside, &found));
  EXPECT_EQ(&other, found);
  found->Release();
  // Another user's object, and an asker the manager does not know.
  for (const auto& [own, id] : {std::pair{asking, elsewhere}, std::pair{99, beside}, std::pair{asking, 99}}) {
    found = nullptr;
    EXPECT_EQ(0, targets.findTargetBeside(own, id, &found));
    EXPECT_EQ(nullptr, found);
    EXPECT_EQ(unsigned(kcomsErrUnknownTarget), takeErrorDetails().number);
  }
}

// In a server, freeing a target tells its sink that its peer has gone (its
// client let go of it) unless another object of the connection was lent
// it; in a client, only freeing the last target of a channel does.
TEST_F(TargetManager, FreeingATargetTellsItsSinkInAServerAndTheLastOneInAClient) {
  {
    CTargetManager server(1);
    tRecordingSink held, letGo, lent;
    const int kept = add(server, first.channel, &held);
    const int borrowed = add(server, first.channel, &lent);
    IMessageSink* found = nullptr;
    ASSERT_EQ(1, server.findTargetBeside(kept, borrowed, &found));
    found->Release();
    EXPECT_EQ(1, server.freeTarget(add(server, first.channel, &letGo), nullptr));
    ASSERT_EQ(1u, letGo.calls().size());
    EXPECT_EQ(kmsgPeerGone, letGo.calls()[0].code);
    EXPECT_EQ(1, server.freeTarget(borrowed, nullptr));
    EXPECT_TRUE(lent.calls().empty());
    EXPECT_TRUE(held.calls().empty());
    EXPECT_EQ(1, server.freeTarget(kept, nullptr));
  }
  CTargetManager targets(0);
  tContextRef context = sessionOf("{A}", 0);
  const int one = add(targets, first.channel, &sink, context);
  const int two = add(targets, first.channel, &other, context);
  int unused = 9;
  EXPECT_EQ(1, targets.freeTarget(one, &unused));
  EXPECT_EQ(0, unused);
  EXPECT_TRUE(sink.calls().empty());
  EXPECT_EQ(0u, sink.references());

  EXPECT_EQ(1, targets.freeTarget(two, &unused));
  EXPECT_EQ(1, unused);
  ASSERT_EQ(1u, other.calls().size());
  EXPECT_EQ(kmsgPeerGone, other.calls()[0].code);
  CInterfacePtr<IUserInfo> user;
  context->getUserInfo(&user);
  EXPECT_EQ(user.operator->(), other.calls()[0].caller);
  EXPECT_FALSE(used(first.channel));
  EXPECT_EQ(0, targets.findTarget(two, nullptr, nullptr));
  takeErrorDetails();
}

TEST_F(TargetManager, FreeingAChannelsTargetsLeavesOthers) {
  CTargetManager targets(0);
  add(targets, first.channel, &sink);
  add(targets, first.channel, &sink);
  const int kept = add(targets, second.channel, &other);
  EXPECT_EQ(1, targets.freeTargetsByChannel(first.channel));
  ASSERT_EQ(2u, sink.calls().size());
  EXPECT_EQ(kmsgPeerGone, sink.calls()[1].code);
  EXPECT_EQ(nullptr, sink.calls()[1].caller);  // no session, no user
  EXPECT_EQ(0u, sink.references());
  EXPECT_EQ(1, targets.findTarget(kept, nullptr, nullptr));
  EXPECT_TRUE(other.calls().empty());
  EXPECT_EQ(0, targets.freeTargetsByChannel(nullptr));
  takeErrorDetails();
}

// A login (one session context) holds as many objects as the item limit;
// the next is refused, naming the bound, and told its peer has gone so that
// it lets go of what it holds. Freeing gives one back; another login and
// the entries without a session are not bounded by it.
TEST_F(TargetManager, ALoginHoldsObjectsUpToTheItemLimit) {
  CTargetManager targets(1);
  targets.setLoginItemLimit(2);
  tContextRef login = sessionOf("{A}", 0), otherLogin = sessionOf("{B}", 0);
  const int one = add(targets, first.channel, &sink, login);
  add(targets, second.channel, &sink, login);
  tRecordingSink refused;
  int id = 5;
  EXPECT_EQ(0, targets.addTarget(first.channel, &refused, login, 0, nullptr, &id));
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(unsigned(kcomsErrLoginHoldsTooManyItems), error.number);
  EXPECT_EQ("2", error.param);
  EXPECT_EQ(-1, id);
  ASSERT_EQ(1u, refused.calls().size());
  EXPECT_EQ(kmsgPeerGone, refused.calls()[0].code);
  EXPECT_EQ(0u, refused.references());
  EXPECT_EQ(2u, targets.countItemsOf(login));

  add(targets, first.channel, &other, otherLogin);
  for (int unbounded = 0; unbounded < 3; ++unbounded) add(targets, first.channel, &other);
  EXPECT_EQ(1, targets.freeTarget(one, nullptr));
  add(targets, first.channel, &sink, login);
  EXPECT_EQ(1, targets.freeTargetsByChannel(first.channel));
  EXPECT_EQ(1u, targets.countItemsOf(login));
  EXPECT_EQ(0u, targets.countItemsOf(otherLogin));
}

TEST_F(TargetManager, ASinkMovesToTheChannelOfAnotherTarget) {
  CTargetManager targets(1);
  add(targets, first.channel, &sink);
  const int client = add(targets, second.channel, &other);
  EXPECT_EQ(1, targets.setChannelByTargetID(&sink, client));
  EXPECT_FALSE(used(first.channel));  // the sink's old channel lost its only user
  int unused = 9;
  EXPECT_EQ(1, targets.freeTarget(client, &unused));
  EXPECT_EQ(0, unused);  // the moved sink still uses the channel
  tRecordingSink stranger;
  EXPECT_EQ(1, targets.setChannelByTargetID(&stranger, 1));  // no entry of its own: nothing moves
  EXPECT_EQ(0u, stranger.references());
}

TEST_F(TargetManager, AConnectionIDIsInUseWhileItsChannelIsOpen) {
  CTargetManager targets(1);
  add(targets, first.channel, &sink, sessionOf("{CLIENT-1}", 0));
  add(targets, second.channel, &other, sessionOf("{CLIENT-2}", 1));
  struct {
    const char* id;
    int onlyASM;
    int inUse;
  } cases[] = {
      {"{CLIENT-1}", 0, 1}, {"{CLIENT-1}", 1, 0}, {"{CLIENT-2}", 1, 1}, {"{client-2}", 0, 0}, {"{CLIENT-3}", 0, 0},
  };
  for (const auto& c : cases) {
    int inUse = 9;
    EXPECT_EQ(1, targets.isConnectionIdInUse(CXString(c.id), c.onlyASM, &inUse));
    EXPECT_EQ(c.inUse, inUse) << c.id << " " << c.onlyASM;
  }
  second.channel->setInaccessible();
  int inUse = 9;
  targets.isConnectionIdInUse(CXString("{CLIENT-2}"), 0, &inUse);
  EXPECT_EQ(0, inUse);
}

}  // namespace

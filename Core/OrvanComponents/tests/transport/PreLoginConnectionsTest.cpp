// The connections before their logins on their own, with times given by the
// test: which connection a new one pushes out over the bounds in all and
// per address, the hand-shake and login deadlines, and what leaves the set.
// The channels are made over no socket: the set only names them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/PreLoginConnections.h"
#include "transport/TransportTestSupport.h"

namespace {

class PreLoginConnections : public TransportTest {
 protected:
  // A channel admitted from `host` at `now`; the names of those it pushed
  // out, as "<index> <reason>".
  std::vector<std::string> admit(const std::string& host, double now = 0) {
    channels.push_back(newChannel(CTCP_Socket(), kChannelStream));
    std::vector<CPreLoginConnections::tDropped> dropped;
    set.admit(channels.back(), host, now, limits, &dropped);
    return names(dropped);
  }
  std::vector<std::string> names(const std::vector<CPreLoginConnections::tDropped>& dropped) const {
    std::vector<std::string> out;
    for (const auto& drop : dropped) {
      for (size_t index = 0; index < channels.size(); ++index) {
        if (channels[index] == drop.channel) {
          out.push_back(std::to_string(index) + " " + CPreLoginConnections::reasonText(drop.reason));
        }
      }
    }
    return out;
  }
  std::vector<std::string> overdue(double now) {
    std::vector<CPreLoginConnections::tDropped> dropped;
    set.takeOverdue(now, limits, &dropped);
    return names(dropped);
  }

  CPreLoginConnections::tLimits limits{6, 3, 10, 10};
  CPreLoginConnections set;
  std::vector<tChannelRef> channels;
};

typedef std::vector<std::string> tNames;

// A client that opens connections without end pushes out only its own,
// oldest first; a newcomer elsewhere always gets in.
TEST_F(PreLoginConnections, ANewConnectionPushesOutTheOldestOfItsOwnAddressAtItsBound) {
  for (int index = 0; index < 3; ++index) EXPECT_EQ(tNames{}, admit("10.0.0.2")) << index;
  EXPECT_EQ(tNames{"0 connections-from-address"}, admit("10.0.0.2"));
  EXPECT_EQ(tNames{"1 connections-from-address"}, admit("10.0.0.2"));
  EXPECT_EQ(tNames{}, admit("10.0.0.1"));
  EXPECT_EQ(3u, set.countFrom("10.0.0.2"));
  EXPECT_EQ(1u, set.countFrom("10.0.0.1"));
  EXPECT_EQ(4u, set.count());
}

// When all are taken, the address that holds the most gives up its oldest;
// of two that hold as many, the one whose oldest is older.
TEST_F(PreLoginConnections, AtTheBoundInAllTheAddressThatHoldsTheMostGivesWay) {
  const struct {
    const char* host;
    tNames pushedOut;
  } steps[] = {
      {"10.0.0.2", {}},
      {"10.0.0.3", {}},
      {"10.0.0.2", {}},
      {"10.0.0.3", {}},
      {"10.0.0.4", {}},
      {"10.0.0.5", {}},
      // Six held: 10.0.0.2 and .3 hold two each; .2's oldest is older.
      {"10.0.0.6", {"0 connections-in-all"}},
      // .3 holds two now, the most.
      {"10.0.0.7", {"1 connections-in-all"}},
      // Counting itself, .2 would hold the most (2): its own oldest goes.
      {"10.0.0.2", {"2 connections-in-all"}},
  };
  for (const auto& step : steps) EXPECT_EQ(step.pushedOut, admit(step.host)) << step.host;
  EXPECT_EQ(6u, set.count());
  // Bounds lowered meanwhile make as much room as they need.
  limits.inAll = 3;
  EXPECT_EQ(4u, admit("10.0.0.9").size());
  EXPECT_EQ(3u, set.count());
}

TEST_F(PreLoginConnections, TheHandshakeAndTheLoginEachHaveTheirDeadline) {
  admit("10.0.0.2", 100);  // never ends its hand-shake
  admit("10.0.0.3", 100);  // ends it at 105, never asks to log in
  admit("10.0.0.4", 100);  // asks at once, is refused at 130
  admit("10.0.0.5", 100);  // asks, and is checked until it leaves
  EXPECT_TRUE(set.awaitsHandshake(channels[0]));
  for (int index : {1, 2, 3}) set.handshakeEnded(channels[index], 105);
  EXPECT_FALSE(set.awaitsHandshake(channels[1]));
  set.handshakeEnded(channels[1], 200);  // once only
  set.loginAsked(channels[2]);
  set.loginAsked(channels[3]);
  EXPECT_EQ(tNames{}, overdue(110));
  EXPECT_EQ(tNames{"0 hand-shake-time-out"}, overdue(110.5));
  EXPECT_EQ(tNames{"1 login-time-out"}, overdue(115.5));
  set.loginRefused(channels[2], 130);
  EXPECT_EQ(tNames{}, overdue(140));
  EXPECT_EQ(tNames{"2 login-time-out"}, overdue(140.5));
  EXPECT_EQ(tNames{}, overdue(1000));
  set.leave(channels[3]);
  set.leave(channels[3]);
  EXPECT_EQ(0u, set.count());
  EXPECT_EQ(0u, set.countFrom("10.0.0.5"));
}

}  // namespace

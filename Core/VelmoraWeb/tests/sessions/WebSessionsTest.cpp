// The web service's sessions by their tokens: idle sessions end, and the
// bounds per user and in all push out the least recently used.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "sessions/WebSessions.h"

namespace {

class WebSessionsTest : public testing::Test {
 protected:
  std::string add(CWebSessions* sessions, const char* login) {
    std::string token;
    EXPECT_EQ(1, sessions->add(std::make_shared<CWebSession>(nullptr, login, "csrf"), &token));
    return token;
  }

  double now = 1000;
  const CWebSessions::tClock clock = [this] { return now; };
};

TEST_F(WebSessionsTest, TokensAreSecretsOfTheirSessionAlone) {
  CWebSessions sessions({60, 4, 100}, clock);
  std::set<std::string> tokens;
  for (int index = 0; index < 20; ++index) tokens.insert(add(&sessions, "ann"));
  EXPECT_EQ(20u, tokens.size());
  for (const std::string& token : tokens) {
    EXPECT_EQ(64u, token.size());
    EXPECT_EQ(std::string::npos, token.find_first_not_of("0123456789abcdef"));
  }
  const std::string token = add(&sessions, "bob");
  ASSERT_TRUE(sessions.find(token));
  EXPECT_EQ("bob", sessions.find(token)->login());
  EXPECT_FALSE(sessions.find(token.substr(0, 63)));
  EXPECT_FALSE(sessions.find(""));
  sessions.remove(token);
  EXPECT_FALSE(sessions.find(token));
}

TEST_F(WebSessionsTest, ASessionLivesWhileItIsUsedAndEndsIdle) {
  CWebSessions sessions({60, 4, 100}, clock);
  const std::string used = add(&sessions, "ann"), idle = add(&sessions, "bob");
  for (int step = 0; step < 5; ++step) {
    now += 40;
    EXPECT_TRUE(sessions.find(used)) << step;
  }
  EXPECT_FALSE(sessions.find(idle));
  EXPECT_EQ(1u, sessions.count());
  now += 61;
  EXPECT_FALSE(sessions.find(used));
  EXPECT_EQ(0u, sessions.count());
}

TEST_F(WebSessionsTest, BoundsPushOutTheLeastRecentlyUsedOfTheUserThenOfAll) {
  CWebSessions sessions({3600, 2, 3}, clock);
  const std::string annFirst = add(&sessions, "ann");
  now += 1;
  const std::string annSecond = add(&sessions, "ann");
  now += 1;
  sessions.find(annFirst);
  now += 1;
  // A third of ann's own pushes out her least recently used, the second.
  const std::string annThird = add(&sessions, "ann");
  EXPECT_TRUE(sessions.find(annFirst));
  EXPECT_FALSE(sessions.find(annSecond));
  now += 1;
  const std::string bob = add(&sessions, "bob");
  now += 1;
  // One past all: the least recently used of anybody's.
  const std::string carl = add(&sessions, "carl");
  EXPECT_EQ(3u, sessions.count());
  EXPECT_FALSE(sessions.find(annThird));
  EXPECT_TRUE(sessions.find(bob));
  EXPECT_TRUE(sessions.find(carl));
}

}  // namespace

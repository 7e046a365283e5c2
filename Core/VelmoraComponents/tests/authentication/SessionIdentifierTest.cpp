// The session identifier of the internal login: random GUIDs and the
// exact comparison of the internal login's password.

#include <gtest/gtest.h>

#include "CGUIDUtils.h"
#include "authentication/SessionIdentifier.h"

namespace {

// Checks that made identifiers differ and have the form of random GUIDs, then offers
// isSessionPassword() the right text and several near misses.
TEST(SessionIdentifierTest, IdentifiersAreRandomVersionFourGUIDs) {
  _GUID first{}, second{};
  ASSERT_EQ(1, createSessionIdentifier(&first));
  ASSERT_EQ(1, createSessionIdentifier(&second));
  EXPECT_FALSE(first == second);
  for (const _GUID& made : {first, second}) {
    unsigned char version = 0;
    ASSERT_EQ(1, CGUIDUtils::getGUIDVersion(made, &version));
    EXPECT_EQ(4, version);
    // The two highest bits must be 10, so the byte lies between 0x80 and 0xBF.
    EXPECT_EQ(0x80, made.Data4[0] & 0xC0);
  }
}

TEST(SessionIdentifierTest, OnlyTheExactLowerCaseTextIsTheSessionPassword) {
  _GUID session{};
  ASSERT_EQ(1, createSessionIdentifier(&session));
  const CXString text(session);
  ASSERT_EQ(38u, text.length());
  CXString upper = text;
  upper.toUpper();
  // Index 36 is the last hex digit, just before the closing brace at 37. It becomes '1' if it was
  // '0' and '0' otherwise, so the text keeps its 38 characters and always differs.
  CXString lastChanged = text.substring(0, 36) + (text.charAt(36) == '0' ? "1}" : "0}");
  _GUID other{};
  ASSERT_EQ(1, createSessionIdentifier(&other));

  EXPECT_TRUE(isSessionPassword(session, text));
  EXPECT_FALSE(isSessionPassword(session, upper));
  EXPECT_FALSE(isSessionPassword(session, lastChanged));
  EXPECT_FALSE(isSessionPassword(session, text.substring(0, 37)));
  EXPECT_FALSE(isSessionPassword(session, text + "}"));
  EXPECT_FALSE(isSessionPassword(session, CXString(other)));
  EXPECT_FALSE(isSessionPassword(session, CXString()));
}

}  // namespace

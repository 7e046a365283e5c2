// The reply time-out base: the time-out of a class as the registry file
// tunes it.

#include "tables/GDBObject.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CRegistry.h"
#include "PrefsTestSupport.h"

namespace {

// The tests write their values under this key of the user's root. A value's name is either a class
// name or DEFAULT.
constexpr const char* kTimeouts = "SOFTWARE\\Orvan\\GeneralDB\\Timeouts";

struct tTimeoutCase {
  const char* what;
  // Long values stored under the key, as name=value.
  std::vector<std::pair<const char*, unsigned>> values;
  const char* className;  // null: made without a name
  unsigned expected;
};

// GoogleTest finds this by its name and prints a failing case by its label instead of by its
// bytes.
void PrintTo(const tTimeoutCase& test, std::ostream* out) { *out << test.what; }

class GDBObjectTimeoutTest : public ::testing::TestWithParam<tTimeoutCase> {};

// The values are stored before the object is made, so the object meets a registry that is already
// tuned.
TEST_P(GDBObjectTimeoutTest, TheRegistryTunesTheTimeoutOfTheNamedClass) {
  const PrefsRegistry registry;
  for (const auto& [name, value] : GetParam().values) {
    ASSERT_EQ(1, CRegistry().setValue(kRegistryRootUser, kTimeouts, name, value));
  }
  const CGDBObject object(GetParam().className);
  EXPECT_EQ(GetParam().expected, object.replyTimeout());
  EXPECT_EQ(0, object.targetID());
}

// A value under the class's own name wins over DEFAULT, and without either the time-out is
// 1800000. With DEFAULT 5000 and TableClient 60000, TableClient gets 60000 and CTableServer 5000.
// Names must match whole, and an unnamed object does not even take DEFAULT.
const tTimeoutCase kTimeoutCases[] = {
    {"NoRegistryValues", {}, "TableClient", 1800000},
    {"DefaultOnly", {{"DEFAULT", 5000}}, "TableClient", 5000},
    {"OwnValueBeforeDefault", {{"DEFAULT", 5000}, {"TableClient", 60000}}, "TableClient", 60000},
    {"AnotherClassKeepsTheDefault", {{"DEFAULT", 5000}, {"TableClient", 60000}}, "CTableServer", 5000},
    {"TheNameWithCIsAnotherName", {{"CTableClient", 60000}}, "TableClient", 1800000},
    {"UnnamedIgnoresTheDefault", {{"DEFAULT", 5000}}, nullptr, 1800000},
};

// The label becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, GDBObjectTimeoutTest, ::testing::ValuesIn(kTimeoutCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(GDBObjectTest, AnUnnamedObjectIsNamedAndAValueOfAnotherTypeLeavesTheDefault) {
  const PrefsRegistry registry;
  // Stored as a string, not a Long, so the 60000 is not used.
  ASSERT_EQ(1, CRegistry().setValue(kRegistryRootUser, kTimeouts, "DatabaseLocal", "60000"));
  // The escaped question marks keep older language modes from reading a trigraph in the literal.
  EXPECT_STREQ("<\?\?\?>", CGDBObject().className());
  const CGDBObject named("DatabaseLocal");
  EXPECT_STREQ("DatabaseLocal", named.className());
  EXPECT_EQ(CGDBObject::kDefaultReplyTimeout, named.replyTimeout());
}

TEST(GDBObjectTest, TheTargetIDIsKeptAsGiven) {
  CGDBObject object("CTableServer");
  object.setTargetID(42);
  EXPECT_EQ(42, object.targetID());
}

}  // namespace

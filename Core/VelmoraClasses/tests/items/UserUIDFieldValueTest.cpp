// The user-ID field value (CUserUIDFieldValue.h): a local catalog's value
// shows its ID; a served catalog's asks the server root for the display
// name through the real server connection, once an hour, and shows the ID
// when the server cannot answer. The cache's clock is replaced to let an
// hour pass. Each case runs in a child process with a started library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CLayout.h"
#include "CUserUIDFieldValue.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "support/PackObjects.h"
#include "TestErrors.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/UserDisplayNameClock.h"
#include "session/LibraryCaches.h"
#include "session/ServerTestSupport.h"

namespace {

constexpr char kModule[] = "{EFA034AE-126F-401F-A007-6D8D110DFC55}";
constexpr char kRequest[] = "sendServerModuleMessage {EFA034AE-126F-401F-A007-6D8D110DFC55}";

double g_now = 1000000;
double testClock() { return g_now; }

// The reply of the display-name module naming `name`, in stream order.
std::vector<unsigned char> nameReply(const char* name) {
  CInterfacePtr<IPack> reply = newRec();
  EXPECT_EQ(kcomSuccess, reply->putString("Data"_4cc, CXString(name)));
  unsigned size = 0;
  EXPECT_EQ(kcomSuccess, reply->getSize(&size));
  EXPECT_EQ(kcomSuccess, reply->swap(1));
  std::vector<unsigned char> bytes(size, 0);
  EXPECT_EQ(kcomSuccess, reply->copyToBuffer(bytes.data(), &size));
  return bytes;
}

CInterfacePtr<CUserUIDFieldValue> valueIn(CCatalog* catalog, const char* uid) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  EXPECT_EQ(1, catalog->getLayout(CXString("AssetRecords"), &layout)) << takeError();
  EXPECT_EQ(1, layout->getFieldDefinition(g_fidNotes, &definition)) << takeError();
  CInterfacePtr<CUserUIDFieldValue> value;
  EXPECT_EQ(1, CUserUIDFieldValue::newObject(definition, CXString(uid), &value)) << takeError();
  return value;
}

std::string shown(CUserUIDFieldValue* value) {
  CXString out;
  EXPECT_EQ(1, value->getDisplayString(&out)) << takeError();
  return out.getUTF8String();
}

size_t requests(const ServedLogins& logins) {
  size_t count = 0;
  for (const std::string& call : logins.script.calls) count += call == kRequest;
  return count;
}

// Replaces the cache's clock for a case and starts it from an empty cache.
struct ClockScope {
  ClockScope() {
    setUserDisplayNameClock(&testClock);
    CUserUIDFieldValue::exitModule();
  }
  ~ClockScope() { setUserDisplayNameClock(nullptr); }
};

}  // namespace

TEST(UserUIDFieldValue, ALocalCatalogShowsTheIDAndAsksNobody) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    CInterfacePtr<CUserUIDFieldValue> value = valueIn(scope.catalog, "u-17");
    ASSERT_TRUE(value);
    EXPECT_EQ("u-17", shown(value));
  });
}

// One request an hour per ID; the library's caches clear empties it.
TEST(UserUIDFieldValue, DisplayNamesAreCachedForAnHour) {
  withServedCatalog([](ServedLogins& logins, CatalogClientDouble&) { logins.root.moduleReplies[kModule] = nameReply("Ada"); },
                    [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble&) {
                      ClockScope clock;
                      CInterfacePtr<CUserUIDFieldValue> value = valueIn(catalog, "u-17");
                      ASSERT_TRUE(value);
                      EXPECT_EQ("Ada", shown(value));
                      EXPECT_EQ("Ada", shown(value));
                      EXPECT_EQ(1u, requests(logins));
                      g_now += 3600;
                      EXPECT_EQ("Ada", shown(value));
                      EXPECT_EQ(1u, requests(logins));
                      g_now += 1;
                      logins.root.moduleReplies[kModule] = nameReply("Ada L.");
                      EXPECT_EQ("Ada L.", shown(value));
                      EXPECT_EQ(2u, requests(logins));
                      libraryClearCaches();
                      EXPECT_EQ("Ada L.", shown(value));
                      EXPECT_EQ(3u, requests(logins));
                    });
}

// A server that cannot answer shows the ID, caches nothing, and is asked
// again next time.
TEST(UserUIDFieldValue, AnUnreachableServerShowsTheIDAndIsAskedAgain) {
  withServedCatalog([](ServedLogins& logins, CatalogClientDouble&) { logins.root.moduleReplies[kModule] = nameReply("Ada"); },
                    [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble&) {
                      ClockScope clock;
                      CInterfacePtr<CUserUIDFieldValue> value = valueIn(catalog, "u-17");
                      ASSERT_TRUE(value);
                      logins.script.failing.insert("sendServerModuleMessage");
                      EXPECT_EQ("u-17", shown(value));
                      EXPECT_EQ(0u, takeError());
                      logins.script.failing.clear();
                      EXPECT_EQ("Ada", shown(value));
                      EXPECT_EQ(2u, requests(logins));
                    });
}

// The empty ID is no value; a cleared value keeps its text; parsing is not
// supported; after reset the value has lost its field.
TEST(UserUIDFieldValue, ValueRules) {
  inChildProcess([] {
    LocalCatalogScope scope;
    CInterfacePtr<CUserUIDFieldValue> value = valueIn(scope.catalog, "u-17");
    ASSERT_TRUE(value);
    EXPECT_EQ(1, value->setUserUID(CXString("")));
    int has = 1;
    EXPECT_EQ(1, value->hasValue(&has));
    EXPECT_EQ(0, has);
    CXString uid("kept");
    EXPECT_EQ(1, value->getUserUID(&uid));
    EXPECT_EQ("kept", uid.getUTF8String());
    EXPECT_EQ("", shown(value));

    EXPECT_EQ(1, value->setUserUID(CXString("u-9")));
    EXPECT_EQ(1, value->clearValue());
    EXPECT_EQ(1, value->getCoreValue(&has, &uid));
    EXPECT_EQ(0, has);
    EXPECT_EQ("u-9", uid.getUTF8String());
    EXPECT_EQ(0, value->setFromDisplayString(CXString("u-1")));
    EXPECT_EQ(0u, takeError());
    value->reset();
    EXPECT_EQ(0, value->getUserUID(&uid));
    EXPECT_EQ(54u, takeError());
  });
}

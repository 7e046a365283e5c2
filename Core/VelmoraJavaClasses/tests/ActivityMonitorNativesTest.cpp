// The natives of activitymonitor/ActivityMonitor, called from Java,
// against the project's own server program (ServedBridgeTest.h): a monitor
// bound to the administrator's connection lists the connections that the
// test's second client makes to a catalog, reports their details, ends
// them, and fires activity and connection changes at the fixture that
// listens to every monitor (fixtures/MonitorEvents).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CActivityMonitor.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CServer.h"
#include "CXString.h"
#include "EventLogSupport.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ServedBridgeTest.h"
#include "TestErrors.h"
#include "jniConversions.h"
#include "oiuTime.h"

namespace {

constexpr char kMonitorClass[] = "com/orvan/velmora/activitymonitor/ActivityMonitor";
// What every monitor hears, as a log of lines.
constexpr char kMonitorEvents[] = "com/orvan/velmora/fixtures/MonitorEvents";
constexpr char kInit[] = "(Lcom/orvan/velmora/Server;)V";
constexpr char kInfo[] = "(J)Lcom/orvan/velmora/utils/JPack;";
// How far a login time may lie from the test's clock, in seconds.
constexpr long long kClockSlack = 120;
// A catalog ID that the server never gives.
constexpr long long kUnknownCatalog = 999;

jobject boundMonitor(JNIEnv* env, jobject server) {
  const jobject monitor = newObject(env, kMonitorClass, "()V");
  callMethod<tVoid>(env, monitor, "initNative1", kInit, server);
  EXPECT_EQ("", takeException(env).message);
  return monitor;
}

std::set<long long> connectionIDs(JNIEnv* env, jobject monitor) {
  std::set<long long> ids;
  const auto array = static_cast<jlongArray>(callMethod<jobject>(env, monitor, "getConnectionIDs1", "()[J"));
  EXPECT_EQ("", takeException(env).message);
  std::vector<jlong> values(array ? size_t(env->GetArrayLength(array)) : 0);
  if (array) env->GetLongArrayRegion(array, 0, jsize(values.size()), values.data());
  ids.insert(values.begin(), values.end());
  return ids;
}

// The connection details as the Java pack holds them.
struct tInfo {
  unsigned long long connection = 0;
  int catalog = 0;
  std::string catalogName, user, host;
  int valid = -1, administrator = -1;
  int loginTime = 0;
};

tInfo infoOf(JNIEnv* env, jobject monitor, long long connection) {
  tInfo info;
  CInterfacePtr<IPack> pack;
  const jobject jpack = callMethod<jobject>(env, monitor, "getConnectionInfo1", kInfo, jlong(connection));
  if (!jpack || !to_IPack(env, jpack, &pack)) return info;
  CXString catalogName, user, host;
  EXPECT_EQ(kcomSuccess, pack->getUInt64("CoID"_4cc, &info.connection));
  EXPECT_EQ(kcomSuccess, pack->getLong("CaID"_4cc, &info.catalog));
  EXPECT_EQ(kcomSuccess, pack->getString("CaNm"_4cc, &catalogName));
  EXPECT_EQ(kcomSuccess, pack->getBool("IVCo"_4cc, &info.valid));
  EXPECT_EQ(kcomSuccess, pack->getString("UNam"_4cc, &user));
  EXPECT_EQ(kcomSuccess, pack->getString("Hnam"_4cc, &host));
  EXPECT_EQ(kcomSuccess, pack->getBool("IAdm"_4cc, &info.administrator));
  EXPECT_EQ(kcomSuccess, pack->getLong("ToLg"_4cc, &info.loginTime));
  info.catalogName = catalogName.getUTF8String();
  info.user = user.getUTF8String();
  info.host = host.getUTF8String();
  return info;
}

bool nearNow(int seconds) {
  const long long now = oiuCurrentTime();
  return (long long)unsigned(seconds) >= now - kClockSlack && (long long)unsigned(seconds) <= now + kClockSlack;
}

std::string floatBits(float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return std::to_string(bits);
}

class ActivityMonitorNatives : public ServedBridgeTest {
 protected:
  // Waits until the monitor's connections satisfy `wanted`: each change
  // the server reports is a reason to ask again.
  template <class Wanted>
  std::set<long long> awaitConnections(JNIEnv* env, jobject monitor, jobject log, const std::string& source,
                                       Wanted wanted) {
    for (;;) {
      takeLogged(env, log);
      const std::set<long long> ids = connectionIDs(env, monitor);
      if (wanted(ids) || !awaitLoggedPrefix(env, log, "connections " + source)) return ids;
    }
  }
};

TEST_F(ActivityMonitorNatives, TheSecondClientsConnectionIsListedDescribedAndEnded) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    const jobject log = eventLogOf(env, kMonitorEvents);
    ASSERT_NE(nullptr, log);
    const jobject monitor = boundMonitor(env, server);
    ASSERT_NE(0, longField(env, monitor, "m_native"));
    const std::string source = std::to_string(longField(env, monitor, "m_native"));
    const jobject unbound = newObject(env, kMonitorClass, "()V");
    callMethod<tVoid>(env, unbound, "initNative1", kInit, nullptr);
    EXPECT_EQ(kGeneral, takeException(env).className) << "no server";
    EXPECT_EQ(nullptr, callMethod<jobject>(env, unbound, "getConnectionIDs1", "()[J"));
    EXPECT_EQ(kGeneral, takeException(env).className) << "no monitor";

    // The second client opens "Sample": one new connection, in the
    // catalog's half of its ID.
    int sample = 0;
    ASSERT_EQ(1, nativeOf<CServer>(env, server)->findCatalogID(CXString(CServedInstallation::kCatalog), &sample))
        << takeError();
    const std::set<long long> before = connectionIDs(env, monitor);
    CInterfacePtr<CServer> second;
    ASSERT_EQ(1,
              CServer::openConnection(CXString(served.address().c_str()), CXString(CServedInstallation::kAdministrator),
                                      CXString(CServedInstallation::kPassword), nullptr, &second))
        << takeError();
    CInterfacePtr<CCatalog> opened;
    ASSERT_EQ(1, second->openCatalog(sample, &opened)) << takeError();
    const auto added = [&](const std::set<long long>& ids) { return ids.size() > before.size(); };
    std::set<long long> after = awaitConnections(env, monitor, log, source, added);
    std::vector<long long> fresh;
    for (const long long id : after)
      if (!before.count(id)) fresh.push_back(id);
    ASSERT_EQ(1u, fresh.size()) << "before " << ::testing::PrintToString(before) << " after "
                                << ::testing::PrintToString(after);
    const long long connection = fresh.front();
    EXPECT_EQ(sample, int(connection >> 32));

    const tInfo info = infoOf(env, monitor, connection);
    EXPECT_EQ("", takeException(env).message);
    EXPECT_EQ((unsigned long long)connection, info.connection);
    EXPECT_EQ(sample, info.catalog);
    EXPECT_EQ(CServedInstallation::kCatalog, info.catalogName);
    EXPECT_EQ(1, info.valid);
    EXPECT_EQ(CServedInstallation::kAdministrator, info.user);
    EXPECT_NE("", info.host);
    EXPECT_EQ(1, info.administrator);
    EXPECT_TRUE(nearNow(info.loginTime)) << info.loginTime;

    // A catalog the monitor does not watch fails; a number it does not know
    // in a watched catalog is a connection that is gone.
    callMethod<jobject>(env, monitor, "getConnectionInfo1", kInfo, jlong((kUnknownCatalog << 32) | 1));
    EXPECT_EQ(kGeneral, takeException(env).className);

    // Disconnected with a message, the connection leaves the list and is
    // described as gone, logged in "now".
    callMethod<tVoid>(env, monitor, "disconnectConnection1", "(JILjava/lang/String;)V", jlong(connection), jint(0),
                      javaText(env, "closing for the test"));
    EXPECT_EQ("", takeException(env).message);
    after = awaitConnections(env, monitor, log, source,
                             [&](const std::set<long long>& ids) { return !ids.count(connection); });
    EXPECT_EQ(0u, after.count(connection));
    const tInfo gone = infoOf(env, monitor, connection);
    EXPECT_EQ("", takeException(env).message);
    EXPECT_EQ(0, gone.valid);
    EXPECT_EQ(sample, gone.catalog);
    EXPECT_TRUE(nearNow(gone.loginTime)) << gone.loginTime;
    opened = nullptr;
    second->reset();

    callMethod<tVoid>(env, monitor, "finalizeNative1", "()V");
    EXPECT_EQ("", takeException(env).message);
    EXPECT_EQ(nullptr, callMethod<jobject>(env, monitor, "getConnectionIDs1", "()[J"));
    EXPECT_EQ(kGeneral, takeException(env).className) << "finalised";
  });
}

// Activity values are the server's to choose, so the monitor hears one of
// the test's; Java gets the float nearest to it.
TEST_F(ActivityMonitorNatives, AnActivityArrivesAsTheNearestFloatWithTheMonitorsAddress) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    const jobject log = eventLogOf(env, kMonitorEvents);
    const jobject monitor = boundMonitor(env, server);
    CActivityMonitor* const native = nativeOf<CActivityMonitor>(env, monitor);
    ASSERT_NE(nullptr, native);
    const std::string source = std::to_string(reinterpret_cast<intptr_t>(native));
    for (const double activity : {0.1, 1e-3, 12345.678}) {
      EXPECT_EQ(1, native->activityChanged(0, activity));
      EXPECT_TRUE(awaitLogged(env, log, "activity " + source + " " + floatBits(float(activity)))) << activity;
    }
    // A catalog's connection change reaches Java as the monitor's alone.
    int sample = 0;
    ASSERT_EQ(1, nativeOf<CServer>(env, server)->findCatalogID(CXString(CServedInstallation::kCatalog), &sample));
    takeLogged(env, log);
    EXPECT_EQ(1, native->catalogConnectionsChanged(0, sample));
    EXPECT_TRUE(awaitLogged(env, log, "connections " + source));
    callMethod<tVoid>(env, monitor, "finalizeNative1", "()V");
  });
}

}  // namespace

// The Java class com/orvan/velmora/activitymonitor/ActivityMonitor: an
// administrator's view of a catalog server (CActivityMonitor.h), its
// activity value and the client connections of its catalogs, and the two
// process-wide listeners that fire every monitor's events at the class's
// static methods. Java makes the object and binds it with initNative1, so
// native code never constructs one.

#include <jni.h>

#include <iterator>

#include "ActivityListener.h"
#include "CActivityMonitor.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CServer.h"
#include "CStdSet.h"
#include "CXString.h"
#include "CatalogConnectionsListener.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "JavaFrame.h"
#include "Server.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "oiuTime.h"

namespace {

void registerClassListeners();

void JNICALL JNI_ActivityMonitor_initNative1(JNIEnv* env, jobject self, jobject server);
jlongArray JNICALL JNI_ActivityMonitor_getConnectionIDs1(JNIEnv* env, jobject self);
jobject JNICALL JNI_ActivityMonitor_getConnectionInfo1(JNIEnv* env, jobject self, jlong connection);
void JNICALL JNI_ActivityMonitor_disconnectConnection1(JNIEnv* env, jobject self, jlong connection, jint delay,
                                                       jstring message);
void JNICALL JNI_ActivityMonitor_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("initNative1", "(Lcom/orvan/velmora/Server;)V", JNI_ActivityMonitor_initNative1),
    jcNative("getConnectionIDs1", "()[J", JNI_ActivityMonitor_getConnectionIDs1),
    jcNative("getConnectionInfo1", "(J)Lcom/orvan/velmora/utils/JPack;", JNI_ActivityMonitor_getConnectionInfo1),
    jcNative("disconnectConnection1", "(JILjava/lang/String;)V", JNI_ActivityMonitor_disconnectConnection1),
    jcNative("finalizeNative1", "()V", JNI_ActivityMonitor_finalizeNative1),
};

enum tFire : unsigned { kActivityChanged, kCatalogConnectionsChanged };

tJavaMethodDescriptor g_JavaMethods[] = {
    {1, "fireActivityChanged", "(JF)V", nullptr},
    {1, "fireCatalogConnectionsChanged", "(J)V", nullptr},
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/activitymonitor/ActivityMonitor", nullptr,
                                             registerClassListeners, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), g_JavaMethods,
                                             unsigned(std::size(g_JavaMethods)));

using tMonitorWrapper = CJavaWrapper<CActivityMonitor, g_JNIClassRegistration>;

// ---- The listeners: every monitor's events on the event's thread. Each
// answers whether Java took the event.

class CActivityListenerJava : public CActivityListener {
 public:
  // Java takes the value as a float: the one nearest to the double.
  int activityChanged(long long source, double activity) override {
    return jcCallJavaIfMade(g_JNIClassRegistration, kActivityChanged, [&](JNIEnv* env, jclass type, jmethodID method) {
      env->CallStaticVoidMethod(type, method, jlong(source), jfloat(activity));
      return true;
    });
  }
};

// Java hears only which monitor's connections changed; it asks for the
// list again.
class CCatalogConnectionsListenerJava : public CCatalogConnectionsListener {
 public:
  int catalogConnectionsChanged(long long source, int32) override {
    return jcCallJavaIfMade(g_JNIClassRegistration, kCatalogConnectionsChanged,
                            [&](JNIEnv* env, jclass type, jmethodID method) {
                              env->CallStaticVoidMethod(type, method, jlong(source));
                              return true;
                            });
  }
};

CActivityListenerJava g_activityListener;
CCatalogConnectionsListenerJava g_catalogConnectionsListener;

void registerClassListeners() {
  g_activityListener.registerTo(&CActivityMonitor::registerStaticUpdateInterface,
                                &CActivityMonitor::unregisterStaticUpdateInterface);
  g_catalogConnectionsListener.registerTo(&CActivityMonitor::registerStaticUpdateInterface,
                                          &CActivityMonitor::unregisterStaticUpdateInterface);
}

// ---- The natives

// The field is written without releasing what it held: a Java object
// binds one monitor, once.
void JNICALL JNI_ActivityMonitor_initNative1(JNIEnv* env, jobject self, jobject server) {
  jcNativeCallVoid(env, [&] {
    CServer* connection = nullptr;
    CInterfacePtr<CActivityMonitor> monitor;
    if (!getCServerFromServer(env, server, &connection) || !connection ||
        !CActivityMonitor::newObject(connection, &monitor) || !tMonitorWrapper::setNative(env, self, monitor))
      return 0;
    static_cast<CObjectHeap*>(monitor)->AddRef();
    return 1;
  });
}

jlongArray JNICALL JNI_ActivityMonitor_getConnectionIDs1(JNIEnv* env, jobject self) {
  return tMonitorWrapper::withNative<jlongArray>(env, self, [&](CActivityMonitor* monitor, jlongArray* out) {
    CStdSet<long long> ids;
    return monitor->getConnectionIDs(&ids) && to_jlongArrayFromInt64Set(env, ids, out);
  });
}

// A connection the server no longer knows keeps the defaults: not valid,
// no user, no administrator, logged in now.
jobject JNICALL JNI_ActivityMonitor_getConnectionInfo1(JNIEnv* env, jobject self, jlong connection) {
  return tMonitorWrapper::withNative<jobject>(env, self, [&](CActivityMonitor* monitor, jobject* out) {
    const auto id = static_cast<unsigned long long>(connection);
    int catalog = -1, valid = 0, administrator = 0;
    unsigned loginTime = oiuCurrentTime();
    CXString catalogName, user, host;
    CInterfacePtr<IPack> info;
    return monitor->getConnectionDetails(id, &catalog, &catalogName, &valid, &user, &host, &administrator,
                                         &loginTime) &&
                   !comFailed(createRecPackInstance(&info)) && !comFailed(info->putUInt64("CoID"_4cc, id)) &&
                   !comFailed(info->putLong("CaID"_4cc, catalog)) &&
                   !comFailed(info->putString("CaNm"_4cc, catalogName)) &&
                   !comFailed(info->putBool("IVCo"_4cc, valid ? 1 : 0)) &&
                   !comFailed(info->putString("UNam"_4cc, user)) && !comFailed(info->putString("Hnam"_4cc, host)) &&
                   !comFailed(info->putBool("IAdm"_4cc, administrator ? 1 : 0)) &&
                   !comFailed(info->putLong("ToLg"_4cc, int(loginTime))) && to_JPack(env, info, out)
               ? 1
               : 0;
  });
}

void JNICALL JNI_ActivityMonitor_disconnectConnection1(JNIEnv* env, jobject self, jlong connection, jint delay,
                                                       jstring message) {
  tMonitorWrapper::withNativeVoid(env, self, [&](CActivityMonitor* monitor) {
    CXString text;
    return to_CXString(env, message, &text) &&
           monitor->disconnectConnection(static_cast<unsigned long long>(connection), unsigned(delay), text);
  });
}

void JNICALL JNI_ActivityMonitor_finalizeNative1(JNIEnv* env, jobject self) {
  tMonitorWrapper::finalizeNative(env, self);
}

}  // namespace

// The natives of the Java class com/orvan/velmora/modules/ModuleRegistry,
// all static: the class IDs of the native modules, a module opened by its
// class ID (NativeModule.h), and the asset-format lists that the installed
// filters offer, as the preferences of the process's local session compute
// them (CPreferences.h). Packs cross as JPacks.

#include <jni.h>

#include <iterator>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CNativeModule.h"
#include "CPreferences.h"
#include "CStdSet.h"
#include "CVelmoraSession.h"
#include "IPack.h"
#include "JavaFrame.h"
#include "NativeModule.h"
#include "OrvanGUID.h"
#include "jniConversions.h"

namespace {

jobjectArray JNICALL JNI_ModuleRegistry_getNativeModuleUIDs1(JNIEnv* env, jclass) {
  return jcNativeCall<jobjectArray>(env, [&](jobjectArray* out) {
    CStdSet<_GUID> uids;
    return CNativeModule::getNativeModuleUIDs(&uids) && to_jGUIDArray(env, uids, out) ? 1 : 0;
  });
}

jobject JNICALL JNI_ModuleRegistry_getNativeModule1(JNIEnv* env, jclass, jobject uid) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    _GUID moduleUID = NULL_GUID;
    CInterfacePtr<CNativeModule> module;
    return to_GUID(env, uid, &moduleUID) && CNativeModule::newObject(moduleUID, &module) &&
                   createJava_NativeModule(env, module, out)
               ? 1
               : 0;
  });
}

// `compute(preferences, out)` on new preferences of the local session.
template <class Compute>
jobject withLocalPreferences(JNIEnv* env, Compute compute) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CPreferences> preferences;
    return CVelmoraSession::getLocalVelmoraSession(&session) && session->getPreferences(&preferences) &&
                   compute(static_cast<CPreferences*>(preferences), out)
               ? 1
               : 0;
  });
}

jobject JNICALL JNI_ModuleRegistry_updateAssetFormatsList1(JNIEnv* env, jclass, jobject formats, jboolean addNewFormats,
                                                           jobject options) {
  return withLocalPreferences(env, [&](CPreferences* preferences, jobject* out) {
    CInterfacePtr<IPack> list;
    CInterfacePtr<IPack> moduleOptions;
    return to_IPack(env, formats, &list) && to_IPack(env, options, &moduleOptions) &&
           preferences->updateAssetFormatList(list, addNewFormats ? 1 : 0, moduleOptions) && to_JPack(env, list, out);
  });
}

jobject JNICALL JNI_ModuleRegistry_getAvailableAssetFormats1(JNIEnv* env, jclass, jobject options) {
  return withLocalPreferences(env, [&](CPreferences* preferences, jobject* out) {
    CInterfacePtr<IPack> moduleOptions;
    CInterfacePtr<IPack> list;
    return to_IPack(env, options, &moduleOptions) && preferences->getAvailableAssetFormats(moduleOptions, &list) &&
           to_JPack(env, list, out);
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getNativeModuleUIDs1", "()[Lcom/orvan/velmora/GUID;", JNI_ModuleRegistry_getNativeModuleUIDs1),
    jcNative("getNativeModule1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/modules/NativeModule;",
             JNI_ModuleRegistry_getNativeModule1),
    jcNative("updateAssetFormatsList1",
             "(Lcom/orvan/velmora/utils/JPack;ZLcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;",
             JNI_ModuleRegistry_updateAssetFormatsList1),
    jcNative("getAvailableAssetFormats1", "(Lcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;",
             JNI_ModuleRegistry_getAvailableAssetFormats1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/modules/ModuleRegistry", nullptr, nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

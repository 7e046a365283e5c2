// The natives of the Java class com/orvan/velmora/GUID: a new random GUID
// filled into an existing Java object, and the identifier of a field's
// per-language variant. The Java form is the base library's
// (jniConversions.h, getJavaGUIDClass); relies on its GUID helpers
// (CGUIDUtils.h).

#include <jni.h>

#include <iterator>

#include "CGUIDUtils.h"
#include "CJNIClassRegistration.h"
#include "JavaFrame.h"
#include "jniConversions.h"

namespace {

constexpr jsize kLastPartBytes = 8;

// Writes `guid` into the fields of `self`; the last part goes into the
// object's own m_data4 array, which must hold eight bytes.
int fillJavaGUID(JNIEnv* env, jobject self, const _GUID& guid) {
  jclass type = nullptr;
  jfieldID data1 = nullptr;
  jfieldID data2 = nullptr;
  jfieldID data3 = nullptr;
  jfieldID data4 = nullptr;
  if (!self || !getJavaGUIDClass(env, &type, nullptr, &data1, &data2, &data3, &data4)) return 0;
  const auto lastPart = static_cast<jbyteArray>(env->GetObjectField(self, data4));
  if (!lastPart) return 0;
  const bool fits = env->GetArrayLength(lastPart) >= kLastPartBytes;
  if (fits) {
    env->SetLongField(self, data1, jlong(guid.Data1));
    env->SetIntField(self, data2, jint(guid.Data2));
    env->SetIntField(self, data3, jint(guid.Data3));
    env->SetByteArrayRegion(lastPart, 0, kLastPartBytes, reinterpret_cast<const jbyte*>(guid.Data4));
  }
  env->DeleteLocalRef(lastPart);
  return fits && !env->ExceptionCheck();
}

void JNICALL JNI_GUID_initNative1(JNIEnv* env, jobject self) {
  jcNativeCallVoid(env, [&] {
    _GUID guid{};
    return CGUIDUtils::createGUID(&guid) && fillJavaGUID(env, self, guid) ? 1 : 0;
  });
}

jobject JNICALL JNI_GUID_createLanguageFieldGUID1(JNIEnv* env, jobject self, jint language) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    _GUID field{};
    _GUID variant{};
    return to_GUID(env, self, &field) && CGUIDUtils::createLanguageFieldUID(field, unsigned(language), &variant) &&
                   to_jGUID(env, variant, out)
               ? 1
               : 0;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("initNative1", "()V", JNI_GUID_initNative1),
    jcNative("createLanguageFieldGUID1", "(I)Lcom/orvan/velmora/GUID;", JNI_GUID_createLanguageFieldGUID1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/GUID", nullptr, nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

}  // namespace

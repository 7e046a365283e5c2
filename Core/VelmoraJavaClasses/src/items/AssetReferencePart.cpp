// The Java class com/orvan/velmora/fieldvalue/AssetReferencePart (AssetReferencePart.h): its registration, wrapping and
// finalising, and the natives that read a part and replace its store's bytes. The part belongs to one native
// reference, so a change of its bytes is a change of that reference. Relies on the class library's CAssetReference.h
// and the base library's conversions (jniConversions.h).

#include "AssetReferencePart.h"

#include <jni.h>

#include <iterator>

#include "CAssetReference.h"
#include "CJNIClassRegistration.h"
#include "CStdArray.h"
#include "CXString.h"
#include "JavaFrame.h"
#include "OrvanGUID.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

// A null array: the bridge's exception table gives this unit's 28 the
// invalid-argument exception.
constexpr int kInvalidArgument = 28;

extern CJNIClassRegistration g_JNIClassRegistration;
using tPartWrapper = CJavaWrapper<CAssetReferencePart, g_JNIClassRegistration>;

template <int (CAssetReferencePart::*read)(CXString*)>
jstring JNICALL getText(JNIEnv* env, jobject self) {
  return tPartWrapper::withNative<jstring>(env, self, [env](CAssetReferencePart* part, jstring* out) {
    CXString text;
    return (part->*read)(&text) && to_jstring(env, text, out);
  });
}

jobject JNICALL JNI_AssetReferencePart_getAssetStorageUID1(JNIEnv* env, jobject self) {
  return tPartWrapper::withNative<jobject>(env, self, [env](CAssetReferencePart* part, jobject* out) {
    _GUID store{};
    return part->getAssetStorageUID(&store) && to_jGUID(env, store, out);
  });
}

jbyteArray JNICALL JNI_AssetReferencePart_getBinaryData1(JNIEnv* env, jobject self) {
  return tPartWrapper::withNative<jbyteArray>(env, self, [env](CAssetReferencePart* part, jbyteArray* out) {
    CStdArray<unsigned char> bytes;
    return part->getBinaryData(&bytes) && to_jbyteArray(env, bytes, out);
  });
}

void JNICALL JNI_AssetReferencePart_setBinaryData1(JNIEnv* env, jobject self, jbyteArray data) {
  tPartWrapper::withNativeVoid(env, self, [&](CAssetReferencePart* part) {
    if (!data) return uerNoError(kInvalidArgument);
    CStdArray<unsigned char> bytes;
    return to_StdArray(env, data, &bytes) && part->setBinaryData(bytes.elements, bytes.count) ? 1 : 0;
  });
}

jint JNICALL JNI_AssetReferencePart_getLevel1(JNIEnv* env, jobject self) {
  return tPartWrapper::withNative<jint>(env, self, [](CAssetReferencePart* part, jint* out) {
    unsigned level = 0;
    if (!part->getLevel(&level)) return 0;
    *out = jint(level);
    return 1;
  });
}

void JNICALL JNI_AssetReferencePart_finalizeNative1(JNIEnv* env, jobject self) {
  tPartWrapper::finalizeNative(env, self);
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getAssetStorageUID1", "()Lcom/orvan/velmora/GUID;", JNI_AssetReferencePart_getAssetStorageUID1),
    jcNative("getBinaryData1", "()[B", JNI_AssetReferencePart_getBinaryData1),
    jcNative("setBinaryData1", "([B)V", JNI_AssetReferencePart_setBinaryData1),
    jcNative("getLevel1", "()I", JNI_AssetReferencePart_getLevel1),
    jcNative("getName1", "()Ljava/lang/String;", getText<&CAssetReferencePart::getName>),
    jcNative("getDisplayString1", "()Ljava/lang/String;", getText<&CAssetReferencePart::getDisplayString>),
    jcNative("finalizeNative1", "()V", JNI_AssetReferencePart_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/AssetReferencePart", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_AssetReferencePart(JNIEnv* env, CAssetReferencePart* value, jobject* out) {
  *out = nullptr;
  return value && tPartWrapper::wrap(env, value, out);
}

int getCAssetReferencePartFromAssetReferencePart(JNIEnv* env, jobject object, CAssetReferencePart** out) {
  return tPartWrapper::getNative(env, object, out);
}

int setAssetReferencePartNativeObject(JNIEnv* env, jobject object, CAssetReferencePart* value) {
  return tPartWrapper::setNative(env, object, value);
}

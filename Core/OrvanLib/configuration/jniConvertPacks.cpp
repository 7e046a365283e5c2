// Packs and user context data between pack objects and Java
// (jniConversions.h). Packs cross to Java in their external (big-endian)
// form, the form in which they travel on the wire (upkPack.h).

#include "CInterfacePtr.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace {

// A new byte array holding the handle's bytes.
jbyteArray toByteArray(JNIEnv* env, unsigned char** handle) {
  const u32 size = ommGetHdlSize(handle);
  if (size > u32(INT32_MAX)) return nullptr;
  const jbyteArray bytes = env->NewByteArray(jsize(size));
  if (bytes) {
    CommHdlLock lock(handle);
    env->SetByteArrayRegion(bytes, 0, jsize(size), reinterpret_cast<const jbyte*>(*handle));
  }
  return bytes;
}

// The JPack's bytes in a new pointer block (ommMemory.h), which the caller
// frees; null when there is no coreData or no memory.
unsigned char* readCoreData(JNIEnv* env, jobject jpack, u32* size) {
  jclass jpackClass = nullptr;
  jfieldID coreData = nullptr;
  if (!getJavaJPackClass(env, &jpackClass, nullptr, &coreData)) return nullptr;
  const jbyteArray bytes = static_cast<jbyteArray>(env->GetObjectField(jpack, coreData));
  if (!bytes) return nullptr;
  const jsize length = env->GetArrayLength(bytes);
  void* buffer = nullptr;
  if (ommNewPtr(u32(length), &buffer)) {
    env->GetByteArrayRegion(bytes, 0, length, static_cast<jbyte*>(buffer));
    *size = u32(length);
  }
  env->DeleteLocalRef(bytes);
  return static_cast<unsigned char*>(buffer);
}

}  // namespace

int to_JPack(JNIEnv* env, IPack* pack, jobject* out) {
  jclass jpackClass = nullptr;
  jmethodID constructor = nullptr;
  unsigned char** copy = nullptr;
  if (!pack || !getJavaJPackClass(env, &jpackClass, &constructor, nullptr) || comFailed(pack->copyToPackHdl(&copy)))
    return 0;
  int made = 0;
  if (upkSwap(copy, 0)) {
    if (const jbyteArray bytes = toByteArray(env, copy)) {
      made = newJavaObject(out, env, jpackClass, constructor, bytes);
      env->DeleteLocalRef(bytes);
    }
  }
  ommDisposeHdl(copy);
  return made;
}

int to_IPack(JNIEnv* env, jobject jpack, IPack** out) {
  if (!jpack) return 0;
  u32 size = 0;
  unsigned char* const bytes = readCoreData(env, jpack, &size);
  if (!bytes) return 0;
  CInterfacePtr<IPack> pack;
  const bool loaded = !comFailed(createPackInstance(&pack)) && !comFailed(pack->readFromBuffer(bytes, size)) &&
                      !comFailed(pack->swap(0));
  ommDisposePtr(bytes);
  if (!loaded) return 0;
  *out = pack.detach();
  return 1;
}

int to_jUserContextData(JNIEnv* env, IPack* pack, jobject* out) {
  jclass contextClass = nullptr;
  jmethodID constructor = nullptr;
  jobject jpack = nullptr;
  if (!getJavaUserContextDataClass(env, &contextClass, &constructor) || !to_JPack(env, pack, &jpack)) return 0;
  const int made = newJavaObject(out, env, contextClass, constructor, jpack);
  env->DeleteLocalRef(jpack);
  return made;
}

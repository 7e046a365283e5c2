// The natives of the Java class com/orvan/velmora/utils/Configuration: the
// settings of the registry file by their configuration names, read through
// the base library's preferences (CPrefs.h) under the key and with the
// defaults of the table of known settings; a name outside the table is its
// own key, without defaults.

#include <jni.h>

#include <iterator>
#include <string>

#include "CJNIClassRegistration.h"
#include "CPrefs.h"
#include "CXString.h"
#include "JavaFrame.h"
#include "OrvanTypes.h"
#include "jniConversions.h"

namespace {

// The text that stands for "no value and no default".
constexpr char kNoText[] = "{3FED0DF0-D747-4352-ZZZZ-AEA28D501916}";
constexpr u32 kNoInteger = u32(-1);

struct tSetting {
  std::string key;
  const char* textDefault;
  u32 integerDefault;
};

// The setting a Java name names; false when the name cannot be converted.
bool settingNamed(JNIEnv* env, jstring name, tSetting* out) {
  CXString text;
  if (!to_CXString(env, name, &text)) return false;
  out->key = text.getUTF8String();
  const char* key = nullptr;
  const char* textDefault = nullptr;
  u32 integerDefault = 0;
  if (CPrefs::getConfigInfo(out->key.c_str(), &key, &textDefault, &integerDefault)) {
    out->key = key;
    out->textDefault = textDefault ? textDefault : kNoText;
    out->integerDefault = integerDefault;
  } else {
    out->textDefault = kNoText;
    out->integerDefault = kNoInteger;
  }
  return true;
}

// A setting without value or default is null, without an exception.
jstring JNICALL JNI_Configuration_getStringValue1(JNIEnv* env, jclass, jstring name) {
  return jcNativeCall<jstring>(env, [&](jstring* value) {
    tSetting setting;
    if (!settingNamed(env, name, &setting)) return 0;
    const CXString text = CPrefs().getPrefString(setting.key.c_str(), CXString(setting.textDefault));
    return text == CXString(kNoText) || to_jstring(env, text, value) ? 1 : 0;
  });
}

jint JNICALL JNI_Configuration_getIntegerValue1(JNIEnv* env, jclass, jstring name) {
  return jcNativeCall<jint>(env, [&](jint* value) {
    tSetting setting;
    if (!settingNamed(env, name, &setting)) return 0;
    *value = jint(CPrefs().getPrefInteger(setting.key.c_str(), setting.integerDefault));
    return 1;
  });
}

jboolean JNICALL JNI_Configuration_getBooleanValue1(JNIEnv* env, jclass, jstring name) {
  return jcNativeCall<jboolean>(env, [&](jboolean* value) {
    tSetting setting;
    if (!settingNamed(env, name, &setting)) return 0;
    const int fallback = setting.integerDefault != kNoInteger && setting.integerDefault != 0;
    *value = CPrefs().getPrefBool(setting.key.c_str(), fallback) ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getStringValue1", "(Ljava/lang/String;)Ljava/lang/String;", JNI_Configuration_getStringValue1),
    jcNative("getIntegerValue1", "(Ljava/lang/String;)I", JNI_Configuration_getIntegerValue1),
    jcNative("getBooleanValue1", "(Ljava/lang/String;)Z", JNI_Configuration_getBooleanValue1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/utils/Configuration", nullptr, nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

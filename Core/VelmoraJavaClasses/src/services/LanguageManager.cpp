// The natives of the Java class com/orvan/velmora/utils/LanguageManager:
// the installed user-interface languages, a language's descriptor and the
// names of a locale's language and country. Relies on the base library's
// locales (CLocaleDescriptor.h).

#include <jni.h>

#include <atomic>
#include <iterator>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CLocaleDescriptor.h"
#include "CStdSet.h"
#include "CXString.h"
#include "JavaFrame.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "jniNativeCall.h"

namespace {

constexpr char kDescriptorClass[] = "com/orvan/velmora/utils/LanguageManager$LanguageDescriptor";
constexpr char kDescriptorConstructor[] = "(ILjava/lang/String;Ljava/lang/String;Z)V";

// The descriptor class (a global reference) and its constructor, found on
// first use. Threads that get there at once write the same values (the
// class's reference of all but one stays unused); a failed lookup leaves
// both unset for the next call. The constructor is written first, so a
// class seen set comes with its constructor.
std::atomic<jclass> g_descriptorClass{nullptr};
std::atomic<jmethodID> g_descriptorConstructor{nullptr};

int descriptorClass(JNIEnv* env, jclass* type, jmethodID* constructor) {
  if (!g_descriptorClass || !g_descriptorConstructor) {
    const jclass local = env->FindClass(kDescriptorClass);
    const jmethodID found = local ? env->GetMethodID(local, "<init>", kDescriptorConstructor) : nullptr;
    jobject global = nullptr;
    if (found && jniNewGlobalRef(env, local, &global)) {
      g_descriptorConstructor = found;
      g_descriptorClass = static_cast<jclass>(global);
    }
    if (local) env->DeleteLocalRef(local);
    jniConvertJavaExceptionToVelmoraError(env);
  }
  *type = g_descriptorClass;
  *constructor = g_descriptorConstructor;
  return *type && *constructor ? 1 : 0;
}

jintArray JNICALL JNI_LanguageManager_getAvailableLanguageIDs1(JNIEnv* env, jclass) {
  return jcNativeCall<jintArray>(env, [&](jintArray* out) {
    CStdSet<unsigned> languages;
    return CLocaleDescriptor::getInstalledLanguageIDs(&languages) && to_jintArrayFromUint32Set(env, languages, out);
  });
}

jobject JNICALL JNI_LanguageManager_getLocaleDescriptorLanguageID1(JNIEnv* env, jclass, jint language) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CInterfacePtr<CLocaleDescriptor> descriptor;
    CXString locale;
    CXString name;
    int fullySupported = 0;
    if (!CLocaleDescriptor::newObject(unsigned(language), &descriptor) || !descriptor->getLocale(&locale) ||
        !descriptor->getDisplayName(&name) || !CLocaleDescriptor::isFullySupported(unsigned(language), &fullySupported))
      return 0;
    jclass type = nullptr;
    jmethodID constructor = nullptr;
    jstring localeText = nullptr;
    jstring nameText = nullptr;
    const int made = descriptorClass(env, &type, &constructor) && to_jstring(env, locale, &localeText) &&
                     to_jstring(env, name, &nameText) &&
                     newJavaObject(out, env, type, constructor, language, localeText, nameText,
                                   jboolean(fullySupported ? JNI_TRUE : JNI_FALSE));
    if (localeText) env->DeleteLocalRef(localeText);
    if (nameText) env->DeleteLocalRef(nameText);
    return made;
  });
}

// The names of the locale's language and, when it has one, its country,
// written in `language`.
jobjectArray JNICALL JNI_LanguageManager_getLocaleDisplayLanguageCountry1(JNIEnv* env, jclass, jint language,
                                                                          jstring locale) {
  return jcNativeCall<jobjectArray>(env, [&](jobjectArray* out) {
    CXString localeText;
    CInterfacePtr<CLocaleDescriptor> inLanguage;
    CInterfacePtr<CLocaleDescriptor> described;
    CXString languageName;
    CXString countryName;
    if (!to_CXString(env, locale, &localeText) || !CLocaleDescriptor::newObject(unsigned(language), &inLanguage) ||
        !CLocaleDescriptor::newObject(localeText, &described) ||
        !described->getDisplayLanguage(inLanguage, &languageName) ||
        !described->getDisplayCountry(inLanguage, &countryName))
      return 0;
    CStdVector<CXString> names;
    return names.add(languageName) && (countryName.isEmpty() || names.add(countryName)) &&
                   to_jstringArrayFromVector(env, names, out)
               ? 1
               : 0;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getAvailableLanguageIDs1", "()[I", JNI_LanguageManager_getAvailableLanguageIDs1),
    jcNative("getLocaleDescriptorLanguageID1", "(I)Lcom/orvan/velmora/utils/LanguageManager$LanguageDescriptor;",
             JNI_LanguageManager_getLocaleDescriptorLanguageID1),
    jcNative("getLocaleDisplayLanguageCountry1", "(ILjava/lang/String;)[Ljava/lang/String;",
             JNI_LanguageManager_getLocaleDisplayLanguageCountry1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/utils/LanguageManager", nullptr, nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

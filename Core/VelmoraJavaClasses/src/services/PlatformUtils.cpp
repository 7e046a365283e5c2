// The natives of the Java class com/orvan/velmora/utils/PlatformUtils:
// facts of the platform (fixed on this one: no font or printer lists, no
// colour matching, no dialogs), whether movies can be used, quick-search
// texts turned into query texts and the locale that formats values. Relies
// on the base library's movie layer (CQuickTimeUtils.h) and locales
// (CLocaleDescriptor.h) and on the class library's query texts
// (QueryUtils.h).

#include <jni.h>

#include <iterator>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CLocaleDescriptor.h"
#include "CMultiItemCollection.h"
#include "CQuickTimeUtils.h"
#include "CStdSet.h"
#include "CXString.h"
#include "JavaFrame.h"
#include "MultiItemCollection.h"
#include "QueryUtils.h"
#include "jniConversions.h"

namespace {

constexpr char kSystemFontName[] = "Helvetica";
constexpr jint kSystemFontSize = 9;
constexpr jint kScreenResolution = 72;

jobjectArray JNICALL JNI_PlatformUtils_noNames(JNIEnv* env, jclass) {
  return jcNativeCall<jobjectArray>(env, [&](jobjectArray* names) { return newJavaStringArray(env, 0, names); });
}

jstring JNICALL JNI_PlatformUtils_getDefaultSystemFontName1(JNIEnv* env, jclass) {
  return jcNativeCall<jstring>(env, [&](jstring* name) { return to_jstring(env, CXString(kSystemFontName), name); });
}

jint JNICALL JNI_PlatformUtils_getDefaultSystemFontSize1(JNIEnv*, jclass) { return kSystemFontSize; }

jint JNICALL JNI_PlatformUtils_getVerticalScreenResolution1(JNIEnv*, jclass) { return kScreenResolution; }

jboolean JNICALL JNI_PlatformUtils_supportsColorMatching1(JNIEnv*, jclass) { return JNI_FALSE; }

// The movie layer can be entered on this thread; the thread's count is
// left as it was.
jboolean JNICALL JNI_PlatformUtils_isQuickTimeAvailable1(JNIEnv* env, jclass) {
  return jcNativeCall<jboolean>(env, [](jboolean* available) {
    if (CQuickTimeUtils::beginQuickTime()) {
      CQuickTimeUtils::endQuickTime();
      *available = JNI_TRUE;
    }
    return 1;
  });
}

// No dialogs on this platform: null, without an exception.
jobject JNICALL JNI_PlatformUtils_showAudioSettingsDialog1(JNIEnv*, jclass, jobject) { return nullptr; }

jstring JNICALL JNI_PlatformUtils_showRemoteFileDialog1(JNIEnv*, jclass, jstring, jint, jstring, jstring, jstring,
                                                        jstring) {
  return nullptr;
}

// Paths are POSIX paths already; there is nothing to convert from.
jstring JNICALL JNI_PlatformUtils_getPOSIXPath1(JNIEnv*, jclass, jstring) { return nullptr; }

// The quick search `words` over the collection, converted by `convert(words,
// collection, query)`.
template <class Convert>
jstring convertedQuickSearch(JNIEnv* env, jstring words, jobject collection, Convert convert) {
  return jcNativeCall<jstring>(env, [&](jstring* out) {
    CXString text;
    CMultiItemCollection* multi = nullptr;
    CXString query;
    return to_CXString(env, words, &text) && getCMultiItemCollectionFromMultiItemCollection(env, collection, &multi) &&
                   multi && convert(text, multi, &query) && to_jstring(env, query, out)
               ? 1
               : 0;
  });
}

jstring JNICALL JNI_PlatformUtils_convertQuickSearchToComplexQuery1(JNIEnv* env, jclass, jstring words,
                                                                    jobject collection) {
  return convertedQuickSearch(env, words, collection, quConvertQuickSearch);
}

jstring JNICALL JNI_PlatformUtils_convertQuickSearchToComplexQuery2(JNIEnv* env, jclass, jstring words,
                                                                    jobjectArray fieldNames, jobject collection) {
  CStdSet<CXString> fields;
  return convertedQuickSearch(env, words, collection,
                              [&](const CXString& text, CMultiItemCollection* multi, CXString* query) {
                                return to_CXStringSetFromArray(env, fieldNames, &fields) &&
                                       quConvertQuickSearchForFieldList(text, &fields, multi, 0, query);
                              });
}

jstring JNICALL JNI_PlatformUtils_getFormatLocale1(JNIEnv* env, jclass) {
  return jcNativeCall<jstring>(env, [&](jstring* out) {
    CInterfacePtr<CLocaleDescriptor> descriptor;
    CXString locale;
    return CLocaleDescriptor::newObject(&descriptor) && descriptor->getLocale(&locale) && to_jstring(env, locale, out)
               ? 1
               : 0;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getFontFamilyNames1", "()[Ljava/lang/String;", JNI_PlatformUtils_noNames),
    jcNative("getDefaultSystemFontName1", "()Ljava/lang/String;", JNI_PlatformUtils_getDefaultSystemFontName1),
    jcNative("getDefaultSystemFontSize1", "()I", JNI_PlatformUtils_getDefaultSystemFontSize1),
    jcNative("getVerticalScreenResolution1", "()I", JNI_PlatformUtils_getVerticalScreenResolution1),
    jcNative("supportsColorMatching1", "()Z", JNI_PlatformUtils_supportsColorMatching1),
    jcNative("getPrinterProfileNames1", "()[Ljava/lang/String;", JNI_PlatformUtils_noNames),
    jcNative("isQuickTimeAvailable1", "()Z", JNI_PlatformUtils_isQuickTimeAvailable1),
    jcNative("showAudioSettingsDialog1", "(Lcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;",
             JNI_PlatformUtils_showAudioSettingsDialog1),
    jcNative("showRemoteFileDialog1",
             "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)"
             "Ljava/lang/String;",
             JNI_PlatformUtils_showRemoteFileDialog1),
    jcNative("getPOSIXPath1", "(Ljava/lang/String;)Ljava/lang/String;", JNI_PlatformUtils_getPOSIXPath1),
    jcNative("convertQuickSearchToComplexQuery1",
             "(Ljava/lang/String;Lcom/orvan/velmora/MultiItemCollection;)Ljava/lang/String;",
             JNI_PlatformUtils_convertQuickSearchToComplexQuery1),
    jcNative("convertQuickSearchToComplexQuery2",
             "(Ljava/lang/String;[Ljava/lang/String;Lcom/orvan/velmora/MultiItemCollection;)Ljava/lang/String;",
             JNI_PlatformUtils_convertQuickSearchToComplexQuery2),
    jcNative("getFormatLocale1", "()Ljava/lang/String;", JNI_PlatformUtils_getFormatLocale1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/utils/PlatformUtils", nullptr, nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

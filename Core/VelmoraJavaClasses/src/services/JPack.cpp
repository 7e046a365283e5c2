// The natives of the Java class com/orvan/velmora/utils/JPack, the form in
// which the Java API passes packs by value: pack XML text to a new JPack and
// back. The text is parsed by the components' pack (IPack.h), which reads
// its UTF-8 bytes through the base library's XML reader; a text that
// declares UTF-16, as a Pack's XML does, is declared UTF-8 for it. No constructor is registered:
// JPacks are made by the base library's conversions (jniConversions.h).

#include <jni.h>

#include <iterator>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CXString.h"
#include "IPack.h"
#include "JavaFrame.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"

namespace {

jobject JNICALL JNI_JPack_fromXML1(JNIEnv* env, jclass, jstring xml) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CXString text;
    CInterfacePtr<IPack> pack;
    return to_utf8_xml_CXString(env, xml, &text) && !comFailed(createPackInstance(&pack)) &&
                   !comFailed(pack->loadFromXMLString(text)) && to_JPack(env, pack, out)
               ? 1
               : 0;
  });
}

// The text as the pack wrote it, declaration included.
jstring JNICALL JNI_JPack_toXML1(JNIEnv* env, jclass, jobject jpack) {
  return jcNativeCall<jstring>(env, [&](jstring* out) {
    CInterfacePtr<IPack> pack;
    CXString text;
    return to_IPack(env, jpack, &pack) && !comFailed(pack->getAsXMLString(&text)) && to_jstring(env, text, out) ? 1
                                                                                                              : 0;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("fromXML1", "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;", JNI_JPack_fromXML1),
    jcNative("toXML1", "(Lcom/orvan/velmora/utils/JPack;)Ljava/lang/String;", JNI_JPack_toXML1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/utils/JPack", nullptr, nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

}  // namespace

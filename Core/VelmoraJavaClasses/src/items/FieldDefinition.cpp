// The Java class com/orvan/velmora/FieldDefinition (FieldDefinition.h): its registration, wrapping with the definition
// pack and finalising, and the natives that give the session, the layout and the values of a string-enumeration field.
// Relies on the class library's CFieldDefinition.h and the base library's conversions (jniConversions.h).

#include "FieldDefinition.h"

#include <jni.h>

#include <iterator>

#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CLayout.h"
#include "CStdVector.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IPack.h"
#include "JavaFrame.h"
#include "Layout.h"
#include "VelmoraSession.h"
#include "jniConversions.h"

namespace {

// Connects a Java field definition to its native one: the natives reach the definition through the
// wrapper's "m_native", while the definition pack is handed over once, at construction. The record
// is declared ahead of its definition because the wrapper type takes it as a template argument,
// the natives use that wrapper, and the record in turn needs the table of those natives.
extern CJNIClassRegistration g_JNIClassRegistration;
using tDefinitionWrapper = CJavaWrapper<CFieldDefinition, g_JNIClassRegistration>;

jobject JNICALL JNI_FieldDefinition_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tDefinitionWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CFieldDefinition* definition, CVelmoraSession** out) { return definition->getVelmoraSession(out); },
      createJava_VelmoraSession);
}

// The layout is the definition's parent object, so the lambda asks getParent for it.
jobject JNICALL JNI_FieldDefinition_getLayout1(JNIEnv* env, jobject self) {
  return tDefinitionWrapper::wrapMade<CLayout>(
      env, self, [](CFieldDefinition* definition, CLayout** out) { return definition->getParent(out); },
      createJava_Layout);
}

jintArray JNICALL JNI_FieldDefinition_getStringEnumIDs1(JNIEnv* env, jobject self, jint language) {
  return tDefinitionWrapper::withNative<jintArray>(env, self, [&](CFieldDefinition* definition, jintArray* out) {
    CStdVector<int> ids;
    // The language number is passed on bit for bit as unsigned, without a check here. The array is
    // made only if the IDs could be read.
    return definition->getStringEnumIDs(unsigned(language), nullptr, &ids) &&
           to_jintArrayFromInt32Vector(env, ids, out);
  });
}

jstring JNICALL JNI_FieldDefinition_getStringEnumName1(JNIEnv* env, jobject self, jint id, jint language) {
  return tDefinitionWrapper::withNative<jstring>(env, self, [&](CFieldDefinition* definition, jstring* out) {
    CXString name;
    return definition->getStringEnumName(id, unsigned(language), &name, nullptr) && to_jstring(env, name, out);
  });
}

void JNICALL JNI_FieldDefinition_finalizeNative1(JNIEnv* env, jobject self) {
  tDefinitionWrapper::finalizeNative(env, self);
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_FieldDefinition_getVelmoraSession1),
    jcNative("getLayout1", "()Lcom/orvan/velmora/Layout;", JNI_FieldDefinition_getLayout1),
    jcNative("getStringEnumIDs1", "(I)[I", JNI_FieldDefinition_getStringEnumIDs1),
    jcNative("getStringEnumName1", "(II)Ljava/lang/String;", JNI_FieldDefinition_getStringEnumName1),
    jcNative("finalizeNative1", "()V", JNI_FieldDefinition_finalizeNative1),
};

// The constructor takes a long, the native address, and then a JPack. The extra argument that
// createJava_FieldDefinition gives to `wrap` must match this signature in type and position.
CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/FieldDefinition", "(JLcom/orvan/velmora/utils/JPack;)V",
                                             nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

}  // namespace

int createJava_FieldDefinition(JNIEnv* env, CFieldDefinition* definition, jobject* out) {
  *out = nullptr;
  // The smart pointer releases the native pack on each way out.
  CInterfacePtr<IPack> pack;
  jobject copy = nullptr;
  // The order matters: the null test guards the call on `definition`, and the pack must be read
  // before it can be converted. A failure here leaves *out null, with no FieldDefinition made.
  if (!definition || !definition->getFieldDefinitionPack(&pack) || !to_JPack(env, pack, &copy)) return 0;
  const int made = tDefinitionWrapper::wrap(env, definition, out, copy);
  // Deleted whether or not the wrapping worked. Otherwise the local reference would last until the
  // enclosing native method returns, and a caller that wraps many fields in a loop would pile them
  // up.
  env->DeleteLocalRef(copy);
  return made;
}

int getCFieldDefinitionFromFieldDefinition(JNIEnv* env, jobject object, CFieldDefinition** out) {
  return tDefinitionWrapper::getNative(env, object, out);
}

int setFieldDefinitionNativeObject(JNIEnv* env, jobject object, CFieldDefinition* value) {
  return tDefinitionWrapper::setNative(env, object, value);
}

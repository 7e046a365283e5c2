// The Java class com/orvan/velmora/fieldvalue/CategoriesFieldValue (CategoriesFieldValue.h): its registration, wrapping
// and finalising, the field-value natives (FieldValueNatives.h) and the category IDs read, replaced, added and removed
// (a related category's ID acting on its original, as the class library resolves it). Java code gets one only from a
// record item; it has no initNative1.
// Relies on the class library's CCategoriesFieldValue.h and the base library's conversions (jniConversions.h).

#include "CategoriesFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CCategoriesFieldValue.h"
#include "CJNIClassRegistration.h"
#include "CStdVector.h"
#include "FieldValueNatives.h"
#include "JavaFrame.h"
#include "jniConversions.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tCategoriesFieldValueWrapper = CJavaWrapper<CCategoriesFieldValue, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CCategoriesFieldValue, g_JNIClassRegistration>;

jintArray JNICALL JNI_CategoriesFieldValue_getSortedIDs1(JNIEnv* env, jobject self) {
  return tCategoriesFieldValueWrapper::withNative<jintArray>(
      env, self, [env](CCategoriesFieldValue* value, jintArray* out) {
        CStdVector<int> ids;
        return value->getSortedIDs(&ids) && to_jintArrayFromInt32Vector(env, ids, out);
      });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    tFieldValue::getDisplayString2(),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("getIDs1", "()[I", tFieldValue::idSet<&CCategoriesFieldValue::getIDs>),
    jcNative("getSortedIDs1", "()[I", JNI_CategoriesFieldValue_getSortedIDs1),
    jcNative("setIDs1", "([I)V", tFieldValue::withIDSet<&CCategoriesFieldValue::setIDs>),
    jcNative("addIDs1", "([I)V", tFieldValue::withIDSet<&CCategoriesFieldValue::addIDs>),
    jcNative("removeIDs1", "([I)V", tFieldValue::withIDSet<&CCategoriesFieldValue::removeIDs>),
    jcNative("addID1", "(I)V", tFieldValue::setNumber<jint, int, &CCategoriesFieldValue::addID>),
    jcNative("removeID1", "(I)V", tFieldValue::setNumber<jint, int, &CCategoriesFieldValue::removeID>),
    tFieldValue::finalizeNative1(),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/CategoriesFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_CategoriesFieldValue(JNIEnv* env, CCategoriesFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tCategoriesFieldValueWrapper::wrap(env, value, out);
}

int getCCategoriesFieldValueFromCategoriesFieldValue(JNIEnv* env, jobject object, CCategoriesFieldValue** out) {
  return tCategoriesFieldValueWrapper::getNative(env, object, out);
}

int setCategoriesFieldValueNativeObject(JNIEnv* env, jobject object, CCategoriesFieldValue* value) {
  return tCategoriesFieldValueWrapper::setNative(env, object, value);
}

// The Java class com/orvan/velmora/fieldvalue/RatingFieldValue (RatingFieldValue.h): its registration, wrapping and
// finalising, the field-value natives (FieldValueNatives.h), making an empty value for a field, and the rating as
// stars and as the enumeration ID that stores it.
// Relies on the class library's CRatingFieldValue.h.

#include "RatingFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CRatingFieldValue.h"
#include "FieldValueNatives.h"
#include "JavaFrame.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tRatingFieldValueWrapper = CJavaWrapper<CRatingFieldValue, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CRatingFieldValue, g_JNIClassRegistration>;

// The enumeration ID that stores the rating; -1, and no failure, for none.
jint JNICALL JNI_RatingFieldValue_getCoreValue1(JNIEnv* env, jobject self) {
  return tRatingFieldValueWrapper::withNative<jint>(env, self, [](CRatingFieldValue* value, jint* out) {
    int has = 0;
    int id = 0;
    if (!value->getCoreValue(&has, &id)) return 0;
    *out = has ? id : -1;
    return 1;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    tFieldValue::initNativeForField1(),
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    tFieldValue::getDisplayString2(),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("getCoreValue1", "()I", JNI_RatingFieldValue_getCoreValue1),
    jcNative("getRating1", "()I", tFieldValue::number<jint, unsigned, &CRatingFieldValue::getRating>),
    jcNative("setRating1", "(I)V", tFieldValue::setNumber<jint, unsigned, &CRatingFieldValue::setRating>),
    tFieldValue::finalizeNative1(),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/RatingFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_RatingFieldValue(JNIEnv* env, CRatingFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tRatingFieldValueWrapper::wrap(env, value, out);
}

int getCRatingFieldValueFromRatingFieldValue(JNIEnv* env, jobject object, CRatingFieldValue** out) {
  return tRatingFieldValueWrapper::getNative(env, object, out);
}

int setRatingFieldValueNativeObject(JNIEnv* env, jobject object, CRatingFieldValue* value) {
  return tRatingFieldValueWrapper::setNative(env, object, value);
}

// The Java class com/orvan/velmora/fieldvalue/RatingFieldValue (RatingFieldValue.h): its registration, wrapping and
// finalising. Relies on the class library's CRatingFieldValue.h.

#include "RatingFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CRatingFieldValue.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_RatingFieldValue_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_RatingFieldValue_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/RatingFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tRatingFieldValueWrapper = CJavaWrapper<CRatingFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_RatingFieldValue_finalizeNative1(JNIEnv* env, jobject self) {
  tRatingFieldValueWrapper::finalizeNative(env, self);
}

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

// The Java class com/orvan/velmora/UserContext (UserContext.h): its
// registration, wrapping and finalising. Relies on the class library's
// user context (CUserContext.h).

#include "UserContext.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CUserContext.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_UserContext_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_UserContext_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/UserContext", "(JZZ)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

using tUserContextWrapper = CJavaWrapper<CUserContext, g_JNIClassRegistration>;

void JNICALL JNI_UserContext_finalizeNative1(JNIEnv* env, jobject self) {
  tUserContextWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_UserContext(JNIEnv* env, CUserContext* context, jobject* out) {
  *out = nullptr;
  int guest = 0;
  int admin = 0;
  return context && context->isGuest(&guest) && context->isAdmin(&admin) &&
         tUserContextWrapper::wrap(env, context, out, jboolean(guest ? JNI_TRUE : JNI_FALSE),
                                   jboolean(admin ? JNI_TRUE : JNI_FALSE));
}

int getCUserContextFromUserContext(JNIEnv* env, jobject object, CUserContext** out) {
  return tUserContextWrapper::getNative(env, object, out);
}

int setUserContextNativeObject(JNIEnv* env, jobject object, CUserContext* context) {
  return tUserContextWrapper::setNative(env, object, context);
}

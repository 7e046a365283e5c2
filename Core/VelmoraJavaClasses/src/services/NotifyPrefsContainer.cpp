// The Java class com/orvan/velmora/prefs/NotifyPrefsContainer and its
// native listener (NotifyPrefsContainer.h).

#include "NotifyPrefsContainer.h"

#include <jni.h>

#include <iterator>
#include <new>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "JavaFrame.h"
#include "PreferencesImpl.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

void JNICALL JNI_NotifyPrefsContainer_addPreferencesChangeListener1(JNIEnv* env, jobject self, jstring path);
void JNICALL JNI_NotifyPrefsContainer_removePreferencesChangeListener1(JNIEnv* env, jobject self, jstring path);
void JNICALL JNI_NotifyPrefsContainer_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("addPreferencesChangeListener1", "(Ljava/lang/String;)V",
             JNI_NotifyPrefsContainer_addPreferencesChangeListener1),
    jcNative("removePreferencesChangeListener1", "(Ljava/lang/String;)V",
             JNI_NotifyPrefsContainer_removePreferencesChangeListener1),
    jcNative("finalizeNative1", "()V", JNI_NotifyPrefsContainer_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/prefs/NotifyPrefsContainer", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tContainerWrapper = CJavaWrapper<CNotifyPrefsContainer, g_JNIClassRegistration>;

// `change(container, path)` on the Java object's container; an
// unregistered container fails.
template <class Change>
void changePath(JNIEnv* env, jobject self, jstring path, Change change) {
  tContainerWrapper::withNativeVoid(env, self, [&](CNotifyPrefsContainer* container) {
    CXString text;
    return to_CXString(env, path, &text) && change(container, text);
  });
}

void JNICALL JNI_NotifyPrefsContainer_addPreferencesChangeListener1(JNIEnv* env, jobject self, jstring path) {
  changePath(env, self, path, [](CNotifyPrefsContainer* container, const CXString& text) {
    return container->addPreferencesChangeListenerPath(text);
  });
}

void JNICALL JNI_NotifyPrefsContainer_removePreferencesChangeListener1(JNIEnv* env, jobject self, jstring path) {
  changePath(env, self, path, [](CNotifyPrefsContainer* container, const CXString& text) {
    return container->removePreferencesChangeListenerPath(text);
  });
}

void JNICALL JNI_NotifyPrefsContainer_finalizeNative1(JNIEnv* env, jobject self) {
  tContainerWrapper::finalizeNative(env, self);
}

}  // namespace

CNotifyPrefsContainer::CNotifyPrefsContainer() : CObjectHeap("NotifyPrefsContainer") {}

CNotifyPrefsContainer::~CNotifyPrefsContainer() { unregister(); }

int CNotifyPrefsContainer::newObject(CNotifyPrefsContainer** out) {
  *out = new (std::nothrow) CNotifyPrefsContainer();
  return *out ? 1 : uerNoError(kOutOfMemory);
}

void CNotifyPrefsContainer::reset() { unregister(); }

int CNotifyPrefsContainer::preferencesChanged(const CXString& changedPath, const CXString& listenedPath) {
  CInterfacePtr<CVelmoraSession> session;
  if (!getRegistrationSource(&session) || !session) return 0;
  return JPreferencesImpl_firePreferencesChanged(session, changedPath, listenedPath);
}

int createJava_NotifyPrefsContainer(JNIEnv* env, CNotifyPrefsContainer* container, jobject* out) {
  return tContainerWrapper::wrap(env, container, out);
}

int getCNotifyPrefsContainerFromNotifyPrefsContainer(JNIEnv* env, jobject object, CNotifyPrefsContainer** out) {
  return tContainerWrapper::getNative(env, object, out);
}

int setNotifyPrefsContainerNativeObject(JNIEnv* env, jobject object, CNotifyPrefsContainer* container) {
  return tContainerWrapper::setNative(env, object, container);
}

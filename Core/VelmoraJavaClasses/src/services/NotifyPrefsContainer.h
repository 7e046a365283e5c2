// The Java class com/orvan/velmora/prefs/NotifyPrefsContainer and the
// native listener it wraps: CNotifyPrefsContainer hears the changes that a
// session's options store reports under the paths it watches
// (CNotifyPrefs.h) and hands each to Java's static
// PreferencesImpl.preferencesChanged (PreferencesImpl.h), on the thread
// that made the change.
//
// The container holds its session by the child reference of its
// CNotifyPrefs registration, so a listener kept by Java does not keep the
// session alive. It unregisters before anything else goes when it is
// destroyed: unregistering takes the store's listener lock, so a
// notification in progress on another thread ends before the container
// does.

#ifndef VELMORAJC_NOTIFY_PREFS_CONTAINER_H
#define VELMORAJC_NOTIFY_PREFS_CONTAINER_H

#include <jni.h>

#include "CNotifyPrefs.h"
#include "CObjectHeap.h"

class CXString;

class CNotifyPrefsContainer : public virtual CObjectHeap, public CNotifyPrefs {
 public:
  // A new container with one reference, not registered; error 1000 when
  // it cannot be allocated.
  static int newObject(CNotifyPrefsContainer** out);

  // Unregisters.
  void reset() override;

  // Calls Java with the registration's session; 0, calling nothing, once
  // unregistered. The notifier ignores the answer.
  int preferencesChanged(const CXString& changedPath, const CXString& listenedPath) override;

 protected:
  ~CNotifyPrefsContainer() override;

 private:
  CNotifyPrefsContainer();
};

// A new NotifyPrefsContainer for `container`, owning one new reference on
// it.
int createJava_NotifyPrefsContainer(JNIEnv* env, CNotifyPrefsContainer* container, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative); fails
// for a null object.
int getCNotifyPrefsContainerFromNotifyPrefsContainer(JNIEnv* env, jobject object, CNotifyPrefsContainer** out);
// Writes "m_native", counting no reference.
int setNotifyPrefsContainerNativeObject(JNIEnv* env, jobject object, CNotifyPrefsContainer* container);

#endif  // VELMORAJC_NOTIFY_PREFS_CONTAINER_H

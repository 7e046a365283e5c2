// The native side's description of one Java class: its name, its
// constructor, its native methods and the Java methods native code calls.
//
// The Java bridge library defines one static CJNIClassRegistration per Java
// class; each links itself into the base library's one pending list when it
// is constructed, so the list runs from the most recently constructed
// registration to the first. Once a virtual machine and a thread environment
// exist, the plain registerNativeMethods (below) registers and empties the
// list; natives then reach their class, constructor and methods through the
// registration without lookups.
//
// Concurrency: the list is built while the defining library loads and
// consumed by one later call; the two must not overlap. The caches are
// written during registration, before the natives can run, and only read
// afterwards. Global references are never released.

#ifndef CJNI_CLASS_REGISTRATION_H
#define CJNI_CLASS_REGISTRATION_H

#include <jni.h>

// A Java method that native code calls, addressed by its index in the
// class's descriptor array.
struct tJavaMethodDescriptor {
  int isStatic;  // non-zero for a static method
  const char* name;
  const char* signature;  // JNI form, e.g. "(I)V"
  jmethodID methodID;     // filled by the registration
};

class CJNIClassRegistration {
 public:
  // Stores the arguments (which must outlive the object) and links the
  // object at the head of the pending list; the object must live until the
  // list is registered (static objects do). `className` is slashed
  // ("com/orvan/velmora/Item"); `constructorSignature` is null for a class
  // native code never creates; `initCallback` (may be null) runs once after
  // a successful registration.
  CJNIClassRegistration(const char* className, const char* constructorSignature, void (*initCallback)(),
                        JNINativeMethod* methods, unsigned int methodCount, tJavaMethodDescriptor* descriptors,
                        unsigned int descriptorCount);
  CJNIClassRegistration(const CJNIClassRegistration&) = delete;
  CJNIClassRegistration& operator=(const CJNIClassRegistration&) = delete;

  // The slashed class name.
  const char* getClassName() const { return m_className; }
  // The class (a global reference); 1 when registered.
  int getClass(jclass* out) const;
  // The constructor's ID; 1 when registered with a constructor signature.
  int getConstructorMid(jmethodID* out) const;
  // The ID of descriptor `index`; 0, leaving *out alone, when `index` is not
  // below the descriptor count or the ID is empty.
  int getMethod(unsigned int index, jmethodID* out) const;
  // The long instance field "m_native" that holds the address of the
  // wrapped native object, looked up on the first call. 1 when found; a
  // class without the field leaves Java's exception pending.
  int getNativeFid(JNIEnv* env, jfieldID* out);
  // The registration that was pending before this one, or null.
  CJNIClassRegistration* getNextClass() const { return m_next; }

  // Finds the class and keeps a global reference, looks up the constructor,
  // binds the native methods, looks up every descriptor's method and calls
  // the initialisation callback. 1 on success; 0 as soon as the class, the
  // constructor or the binding fails, or (after all descriptors were tried)
  // when any method is missing. Records no error; a Java exception may be
  // left pending.
  int registerNativeMethods(JNIEnv* env);

 private:
  const char* m_className;
  const char* m_constructorSignature;
  void (*m_initCallback)();
  jclass m_class = nullptr;
  jmethodID m_constructor = nullptr;
  jfieldID m_nativeField = nullptr;
  JNINativeMethod* m_methods;
  unsigned int m_methodCount;
  tJavaMethodDescriptor* m_descriptors;
  unsigned int m_descriptorCount;
  CJNIClassRegistration* m_next;
};

extern "C" {

// Registers every pending class, from the head of the list, stopping at the
// first failure; then clears any pending Java exception and empties the
// list whatever the outcome (classes after a failed one stay unregistered).
// 1 when every class was registered, also for an empty list.
int registerNativeMethods(JNIEnv* env);

}  // extern "C"

#endif  // CJNI_CLASS_REGISTRATION_H

// CJNIClassCache: one Java class and the members native code uses of it,
// looked up on first use and kept for the life of the process.
//
// A lookup that finds the class and every member keeps a global reference
// to the class and the member IDs; one that misses any of them keeps
// nothing, leaves the Java exception of the failing call pending and is
// tried again on the next call. The lookup itself runs outside the cache's
// lock, so that a class whose loading calls back into native code that uses
// the same cache does not deadlock; two threads that fill one cache at once
// store equal values, and the second global reference is deleted. Not
// exported.

#ifndef CJNI_CLASS_CACHE_H
#define CJNI_CLASS_CACHE_H

#include <jni.h>

#include "CCthSimpleLock.h"

// A member of a cached class: an instance field, an instance method or a
// static method, by name and JNI signature.
struct tJNIMember {
  enum tKind { kField, kMethod, kStaticMethod };
  tKind kind;
  const char* name;
  const char* signature;
};

// What a filled cache hands out. Members are in the order of the cache's
// member list; cast each to jfieldID or jmethodID by its kind.
struct tJNICachedClass {
  static constexpr int kMaxMembers = 4;
  jclass type = nullptr;            // a global reference
  jmethodID constructor = nullptr;  // null for a class without one
  void* members[kMaxMembers] = {};
};

class CJNIClassCache {
 public:
  // `name` is slashed ("java/util/Date"); `constructor` is the signature of
  // "<init>", or null when the class is not built through the cache.
  // REQUIRES: memberCount <= tJNICachedClass::kMaxMembers; the strings and
  // the member list outlive the cache.
  CJNIClassCache(const char* name, const char* constructor, const tJNIMember* members = nullptr, int memberCount = 0);
  CJNIClassCache(const CJNIClassCache&) = delete;
  CJNIClassCache& operator=(const CJNIClassCache&) = delete;

  // Fills the cache when it is empty and copies it out: 1, or 0 when the
  // class or a member cannot be found (the Java exception stays pending).
  int get(JNIEnv* env, tJNICachedClass* out);
  const char* name() const { return m_name; }

 private:
  int lookUp(JNIEnv* env, tJNICachedClass* found) const;

  const char* m_name;
  const char* m_constructor;
  const tJNIMember* m_members;
  int m_memberCount;
  CCthSimpleLock m_lock;
  tJNICachedClass m_cached;
};

#endif  // CJNI_CLASS_CACHE_H

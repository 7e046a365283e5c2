// Java classes and their members, looked up once (CJNIClassCache.h).

#include "CJNIClassCache.h"

#include <cassert>

#include "CCthLockGuard.h"

CJNIClassCache::CJNIClassCache(const char* name, const char* constructor, const tJNIMember* members, int memberCount)
    : m_name(name), m_constructor(constructor), m_members(members), m_memberCount(memberCount) {
  assert(memberCount >= 0 && memberCount <= tJNICachedClass::kMaxMembers);
}

int CJNIClassCache::lookUp(JNIEnv* env, tJNICachedClass* found) const {
  const jclass local = env->FindClass(m_name);
  if (!local) return 0;
  if (m_constructor) found->constructor = env->GetMethodID(local, "<init>", m_constructor);
  bool complete = !m_constructor || found->constructor;
  for (int i = 0; complete && i < m_memberCount; ++i) {
    const tJNIMember& member = m_members[i];
    switch (member.kind) {
      case tJNIMember::kField:
        found->members[i] = env->GetFieldID(local, member.name, member.signature);
        break;
      case tJNIMember::kMethod:
        found->members[i] = env->GetMethodID(local, member.name, member.signature);
        break;
      case tJNIMember::kStaticMethod:
        found->members[i] = env->GetStaticMethodID(local, member.name, member.signature);
        break;
    }
    complete = found->members[i] != nullptr;
  }
  if (complete) found->type = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return found->type ? 1 : 0;
}

int CJNIClassCache::get(JNIEnv* env, tJNICachedClass* out) {
  {
    CCthLockGuard<CCthSimpleLock> guard(m_lock);
    if (!guard.locked()) return 0;
    if (m_cached.type) {
      *out = m_cached;
      return 1;
    }
  }
  tJNICachedClass found;
  if (!lookUp(env, &found)) return 0;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  if (!guard.locked() || m_cached.type) {
    // Another thread filled the cache meanwhile (or the lock failed): its
    // values are the same, this reference is not needed.
    env->DeleteGlobalRef(found.type);
    if (!guard.locked()) return 0;
  } else {
    m_cached = found;
  }
  *out = m_cached;
  return 1;
}

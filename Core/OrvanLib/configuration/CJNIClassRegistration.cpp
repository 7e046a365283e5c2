// Java class registrations (CJNIClassRegistration.h): the pending list and
// the registration of classes with a virtual machine.

#include "CJNIClassRegistration.h"

#include <cassert>
#include <cstdio>

namespace {

// The head of the pending list: the most recently constructed registration
// not yet registered.
CJNIClassRegistration* g_pendingHead = nullptr;

// Prints and clears a pending Java exception; true when there was one.
bool describeAndClear(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

}  // namespace

CJNIClassRegistration::CJNIClassRegistration(const char* className, const char* constructorSignature,
                                             void (*initCallback)(), JNINativeMethod* methods, unsigned int methodCount,
                                             tJavaMethodDescriptor* descriptors, unsigned int descriptorCount)
    : m_className(className),
      m_constructorSignature(constructorSignature),
      m_initCallback(initCallback),
      m_methods(methods),
      m_methodCount(methodCount),
      m_descriptors(descriptors),
      m_descriptorCount(descriptorCount),
      m_next(g_pendingHead) {
  assert(className);
  g_pendingHead = this;
}

int CJNIClassRegistration::getClass(jclass* out) const {
  *out = m_class;
  return m_class ? 1 : 0;
}

int CJNIClassRegistration::getConstructorMid(jmethodID* out) const {
  *out = m_constructor;
  return m_constructor ? 1 : 0;
}

int CJNIClassRegistration::getMethod(unsigned int index, jmethodID* out) const {
  if (index >= m_descriptorCount || !m_descriptors[index].methodID) return 0;
  *out = m_descriptors[index].methodID;
  return 1;
}

int CJNIClassRegistration::getNativeFid(JNIEnv* env, jfieldID* out) {
  // Two threads may fill the field at once; both store the same ID.
  if (!m_nativeField && m_class) m_nativeField = env->GetFieldID(m_class, "m_native", "J");
  *out = m_nativeField;
  return m_nativeField ? 1 : 0;
}

int CJNIClassRegistration::registerNativeMethods(JNIEnv* env) {
  const jclass local = env->FindClass(m_className);
  if (!local) return 0;
  m_class = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (!m_class) return 0;

  if (m_constructorSignature) {
    m_constructor = env->GetMethodID(m_class, "<init>", m_constructorSignature);
    describeAndClear(env);
    if (!m_constructor) {
      fprintf(stderr, "Could not find constructor %s for class %s\n", m_constructorSignature, m_className);
      return 0;
    }
  }

  if (env->RegisterNatives(m_class, m_methods, jint(m_methodCount)) != 0 || env->ExceptionCheck()) return 0;

  bool allFound = true;
  for (unsigned int i = 0; i < m_descriptorCount; ++i) {
    tJavaMethodDescriptor& method = m_descriptors[i];
    method.methodID = method.isStatic ? env->GetStaticMethodID(m_class, method.name, method.signature)
                                      : env->GetMethodID(m_class, method.name, method.signature);
    // A missing method leaves NoSuchMethodError pending, which would make
    // the next lookup illegal.
    if (!method.methodID) {
      env->ExceptionClear();
      allFound = false;
    }
  }
  if (!allFound) return 0;

  if (m_initCallback) m_initCallback();
  return 1;
}

int registerNativeMethods(JNIEnv* env) {
  int result = 1;
  for (CJNIClassRegistration* current = g_pendingHead; current && result; current = current->getNextClass()) {
    result = current->registerNativeMethods(env);
  }
  env->ExceptionClear();
  g_pendingHead = nullptr;
  return result;
}

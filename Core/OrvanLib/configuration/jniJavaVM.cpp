// The virtual machine of the process (jniJavaHost.h): its start from the
// Java VM configuration, the threads attached to it, the Java application of
// the configuration, and global references.

#include <atomic>
#include <memory>
#include <new>
#include <string>

#include "CConfiguration.h"
#include "CCthLockGuard.h"
#include "CJNIClassRegistration.h"
#include "CJNIInitArgs.h"
#include "jniHostLock.h"
#include "jniJavaHost.h"
#include "platform/jvmLibrary.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tHostGuard;

std::atomic<JavaVM*> g_vm{nullptr};
// Held from a successful start until jniStopJavaVM; guarded by the lock.
std::unique_ptr<CConfiguration> g_configuration;
// Starts that ran to their end, and the outcome of the last one; guarded by
// the lock. A caller that waited while a start ran takes that start's
// outcome instead of starting again.
std::atomic<unsigned> g_startsEnded{0};
int g_lastStartResult = 0;

std::string utf8(const CXString& text) {
  return text.getUTF8String();
}

// REQUIRES: the lock is held.
int startLocked() {
  if (g_configuration) return 1;
  std::unique_ptr<CConfiguration> configuration(new (std::nothrow) CConfiguration);
  if (!configuration) return uerNoError(kjniErrNoMemory);
  if (!configuration->readConfiguration()) return 0;
  CJNIInitArgs args;
  if (!args.build(*configuration)) return uerNoError(kjniErrNoMemory);

  const tJNICreateJavaVM create = jvmFindCreateJavaVM(utf8(configuration->getJVMLibPath()));
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (!create || create(&vm, reinterpret_cast<void**>(&env), args.get()) != JNI_OK) {
    return uerNoError(kjniErrUnavailable);
  }
  g_vm = vm;
  if (!registerNativeMethods(env)) return 0;
  g_configuration = std::move(configuration);
  return 1;
}

// Starts the machine when none is recorded.
int ensureJavaVM() {
  const unsigned endedBefore = g_startsEnded;
  tHostGuard guard(jniHostLock());
  if (g_startsEnded != endedBefore) return g_lastStartResult;
  if (g_vm) return 1;
  g_lastStartResult = startLocked();
  ++g_startsEnded;
  return g_lastStartResult;
}

// Calls the static "()V" method `method` of `className`; whether both were
// found. Leaves a Java exception pending.
bool callStaticVoidMethod(JNIEnv* env, const CXString& className, const CXString& method) {
  const jclass type = env->FindClass(utf8(className).c_str());
  if (!type) return false;
  const jmethodID id = env->GetStaticMethodID(type, utf8(method).c_str(), "()V");
  if (id) env->CallStaticVoidMethod(type, id);
  env->DeleteLocalRef(type);
  return id != nullptr;
}

}  // namespace

CCthRecursiveLock& jniHostLock() {
  static CCthRecursiveLock lock;
  return lock;
}

int jniStartJavaVM() {
  tHostGuard guard(jniHostLock());
  g_lastStartResult = startLocked();
  ++g_startsEnded;
  return g_lastStartResult;
}

int jniGetJavaVM(JavaVM** out) {
  const int result = ensureJavaVM();
  *out = g_vm;
  return result;
}

int jniIsJavaVMStarted() { return g_vm ? 1 : 0; }

int jniSetJavaVM(JavaVM* vm) {
  tHostGuard guard(jniHostLock());
  g_vm = vm;
  return 1;
}

int jniAttachCurrentThread(JNIEnv** env) {
  *env = nullptr;
  if (!ensureJavaVM()) return 0;
  JavaVM* const vm = g_vm;
  return vm && vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(env), nullptr) == JNI_OK;
}

int jniDetachCurrentThread() {
  if (!ensureJavaVM()) return 0;
  JavaVM* const vm = g_vm;
  return vm && vm->DetachCurrentThread() == JNI_OK;
}

int jniStartJavaApplication() {
  JNIEnv* env = nullptr;
  if (!jniAttachCurrentThread(&env)) return 1;
  CConfiguration* configuration;
  CXString className, method;
  {
    tHostGuard guard(jniHostLock());
    configuration = g_configuration.get();
    if (!configuration || configuration->isStarted()) return 1;
    className = configuration->getClass();
    method = configuration->getStartMethod();
    if (className.isEmpty() || method.isEmpty()) return 1;
    // Taken before the call, so that a second caller does not start the
    // application while the first one's start method runs.
    configuration->setIsStarted(1);
  }
  const bool found = callStaticVoidMethod(env, className, method);
  env->ExceptionClear();
  if (!found) {
    tHostGuard guard(jniHostLock());
    if (g_configuration.get() == configuration) configuration->setIsStarted(0);
  }
  return found ? 1 : 0;
}

int jniStopJavaVM() {
  std::unique_ptr<CConfiguration> configuration;
  {
    tHostGuard guard(jniHostLock());
    if (!g_configuration || !g_vm) return 1;
    configuration = std::move(g_configuration);
  }
  JNIEnv* env = nullptr;
  const CXString className = configuration->getClass();
  const CXString method = configuration->getStopMethod();
  if (jniAttachCurrentThread(&env) && !className.isEmpty() && !method.isEmpty()) {
    callStaticVoidMethod(env, className, method);
    // Left pending, the exception would make every later JNI call of this
    // thread illegal.
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      env->ExceptionClear();
    }
  }
  return 1;
}

int jniNewGlobalRef(JNIEnv* env, jobject object, jobject* out) {
  *out = env->NewGlobalRef(object);
  if (*out) return 1;
  CXString operation("NewGlobalRef");
  return uerNoErrorParam(kjniErrJavaCall, &operation);
}

int jniDeleteGlobalRef(JNIEnv* env, jobject object) {
  env->DeleteGlobalRef(object);
  return 1;
}

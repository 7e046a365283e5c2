// The frame that every native of the Java bridge follows, shared by the
// units of both subsystems (src/services, src/items): the call bracket that
// turns a failure into a Java exception, the native-pointer field "m_native"
// of the wrapper classes, wrapping and finalising native objects, and calls
// from native threads into Java.
//
// Each unit serves one Java class through one static CJNIClassRegistration
// (g_JNIClassRegistration), with its natives in g_JNIRegisteredMethods and
// the Java methods it calls in g_JavaMethods. A unit that wraps a native
// class names the wrapper helpers of that class once:
//
//   using tCatalogWrapper = CJavaWrapper<CCatalog, g_JNIClassRegistration>;
//
// and defines createJava_Catalog, getCCatalogFromCatalog,
// setCatalogNativeObject and JNI_Catalog_finalizeNative1 over it.
//
// Relies on the base library's Java host and bracket (jniJavaHost.h,
// jniNativeCall.h) and class registrations (CJNIClassRegistration.h).

#ifndef VELMORAJC_JAVA_FRAME_H
#define VELMORAJC_JAVA_FRAME_H

#include <jni.h>

#include <cstdint>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CObjectHeap.h"
#include "ServerLoss.h"
#include "jniJavaHost.h"
#include "jniNativeCall.h"

// What the bridge exports by name: the start entry and the few functions
// the class library looks up in it. Everything else stays hidden.
#define VELMORAJC_EXPORT extern "C" __attribute__((visibility("default")))

// The capacity of the local reference frame of one call into Java.
constexpr jint kjcCallbackLocalFrame = 10;

// ---- Registration records

// One entry of a unit's g_JNIRegisteredMethods.
template <class Function>
JNINativeMethod jcNative(const char* name, const char* signature, Function function) {
  return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

// ---- The call bracket

// Runs `body`, which takes a Result* and returns its success flag, between
// beginNativeCall and endNativeCall. On failure the thread's first error
// (or the general exception) is pending in Java and the zero value of the
// Java type is returned.
template <class Result, class Body>
Result jcNativeCall(JNIEnv* env, Body body) {
  beginNativeCall();
  Result result{};
  const int success = body(&result);
  endNativeCall(success, env);
  return success ? result : Result{};
}

// The same for a native without a result: `body` returns its success flag.
template <class Body>
void jcNativeCallVoid(JNIEnv* env, Body body) {
  beginNativeCall();
  endNativeCall(body(), env);
}

// ---- Wrapper classes

// The helpers of a Java class that wraps native objects of class `Native`
// (a class-library object counted by CObjectHeap) through the long field
// "m_native" of `registration`'s class. While the field is not 0 the Java
// object owns exactly one reference on the native object.
template <class Native, CJNIClassRegistration& registration>
class CJavaWrapper {
 public:
  CJavaWrapper() = delete;

  // The address "m_native" holds: 1 when the field is known and `object` is
  // not null, with *out the stored address, which may be null. A null
  // object is noted for the text of a failure that records no error.
  static int getNative(JNIEnv* env, jobject object, Native** out) {
    jfieldID field = nullptr;
    if (!object) {
      jniNoteNativeFailure(kjniNoteNullArgument, registration.getClassName());
      return 0;
    }
    if (!registration.getNativeFid(env, &field)) return 0;
    *out = reinterpret_cast<Native*>(static_cast<std::intptr_t>(env->GetLongField(object, field)));
    return 1;
  }

  // Writes `native` into "m_native"; 1 when the field is known and `object`
  // is not null. Counts no reference.
  static int setNative(JNIEnv* env, jobject object, Native* native) {
    jfieldID field = nullptr;
    if (!object || !registration.getNativeFid(env, &field)) return 0;
    env->SetLongField(object, field, toAddress(native));
    return 1;
  }

  // A new Java object of the class for `native`, made with the class's
  // constructor from the object's address followed by `arguments`, owning
  // one new reference on it. Fails, *out null, for a null object, one whose
  // final release has begun, or a class without class or constructor.
  template <class... Arguments>
  static int wrap(JNIEnv* env, Native* native, jobject* out, Arguments... arguments) {
    *out = nullptr;
    CObjectHeap* const counted = native;
    if (!counted || counted->isFinalized()) return 0;
    jclass type = nullptr;
    jmethodID constructor = nullptr;
    if (!registration.getClass(&type) || !registration.getConstructorMid(&constructor)) return 0;
    if (!newJavaObject(out, env, type, constructor, toAddress(native), arguments...)) return 0;
    counted->AddRef();
    return 1;
  }

  // A native's body on the object's native one: `body(native, out)` (or
  // `body(native)` for a native without a result) inside the call bracket;
  // an object without one fails with the general exception. A failure of
  // an object whose server is gone says so (ServerLoss.h).
  template <class Result, class Body>
  static Result withNative(JNIEnv* env, jobject object, Body body) {
    return jcNativeCall<Result>(env, [&](Result* out) {
      Native* native = nullptr;
      if (!present(env, object, &native)) return 0;
      if (body(native, out)) return 1;
      jcTellServerLoss(native, env, object);
      return 0;
    });
  }

  template <class Body>
  static void withNativeVoid(JNIEnv* env, jobject object, Body body) {
    jcNativeCallVoid(env, [&] {
      Native* native = nullptr;
      if (!present(env, object, &native)) return 0;
      if (body(native)) return 1;
      jcTellServerLoss(native, env, object);
      return 0;
    });
  }

  // A native whose result the class library hands out with a reference of
  // its own: `make(native, &made)` makes it and `wrap(env, made, out)`
  // wraps it, and that first reference goes when the native ends,
  // whatever the outcome.
  template <class Made, class Make, class Wrap>
  static jobject wrapMade(JNIEnv* env, jobject object, Make make, Wrap wrap) {
    return withNative<jobject>(env, object, [&](Native* native, jobject* out) {
      CInterfacePtr<Made> made;
      return make(native, &made) && wrap(env, made, out) ? 1 : 0;
    });
  }

  // Binds `object` to the native object `make(&made)` makes, which takes
  // the place of any the field held before, whose reference goes, so that a
  // second binding leaks none. A failure leaves the field as it was.
  template <class Make>
  static int rebind(JNIEnv* env, jobject object, Make make) {
    Native* previous = nullptr;
    CInterfacePtr<Native> made;
    if (!getNative(env, object, &previous) || !make(&made) || !setNative(env, object, made)) return 0;
    made.detach();
    if (previous) static_cast<CObjectHeap*>(previous)->Release();
    return 1;
  }

  // The native finalizeNative1: releases the Java object's reference and
  // clears the field, inside the bracket; an empty field fails with the
  // general exception, so a second call releases nothing.
  static void finalizeNative(JNIEnv* env, jobject object) {
    jcNativeCallVoid(env, [&] {
      Native* native = nullptr;
      if (!getNative(env, object, &native) || !native) return 0;
      setNative(env, object, nullptr);
      static_cast<CObjectHeap*>(native)->Release();
      return 1;
    });
  }

 private:
  static jlong toAddress(Native* native) { return static_cast<jlong>(reinterpret_cast<std::intptr_t>(native)); }

  // The receiver's native object; an object without one is noted.
  static int present(JNIEnv* env, jobject object, Native** native) {
    if (!getNative(env, object, native)) return 0;
    if (*native) return 1;
    jniNoteNativeFailure(kjniNoteNoNativeObject, registration.getClassName());
    return 0;
  }
};

// ---- Calls into Java from any thread

// The calling thread's environment inside a new local frame of
// kjcCallbackLocalFrame, the thread attached when it is not; false when
// either cannot be had, and no frame is left to pop.
inline bool jcEnterJava(JNIEnv** env) {
  if (!jniAttachCurrentThread(env) || !*env) return false;
  if ((*env)->PushLocalFrame(kjcCallbackLocalFrame) == 0) return true;
  jniConvertJavaExceptionToVelmoraError(*env);
  return false;
}

// Records what Java threw (error 51003 with its message) and leaves the
// frame jcEnterJava made; true when it threw nothing.
inline bool jcLeaveJava(JNIEnv* env) {
  const bool clean = jniConvertJavaExceptionToVelmoraError(env) != 0;
  env->PopLocalFrame(nullptr);
  return clean;
}

// Calls Java method `index` of `registration` on the calling thread, which
// is attached to the virtual machine when it is not (and stays attached):
// `call(env, type, method)` converts the event's data, makes the call
// inside a local reference frame of kjcCallbackLocalFrame and returns the
// object the caller keeps, or null. A Java exception becomes base-library
// error 51003 with its message. 1 only when the method was called and threw
// nothing; *out is then that object as a local reference of the caller's
// frame, else null. Without class or method nothing is called.
template <class Call>
int jcCallJavaForObject(const CJNIClassRegistration& registration, unsigned index, Call call, jobject* out) {
  *out = nullptr;
  JNIEnv* env = nullptr;
  if (!jcEnterJava(&env)) return 0;
  jclass type = nullptr;
  jmethodID method = nullptr;
  const bool found = registration.getClass(&type) && registration.getMethod(index, &method);
  jobject result = found ? call(env, type, method) : nullptr;
  const int clean = jniConvertJavaExceptionToVelmoraError(env);
  if (!clean) result = nullptr;
  *out = env->PopLocalFrame(result);
  return found && clean ? 1 : 0;
}

// Instance method `index` of `registration`, returning an object, called on
// `object` with `arguments` through jcCallJavaForObject; a null object
// calls nothing and fails.
template <class... Arguments>
int jcCallObjectMethod(const CJNIClassRegistration& registration, unsigned index, jobject object, jobject* out,
                       Arguments... arguments) {
  *out = nullptr;
  if (!object) return 0;
  return jcCallJavaForObject(
      registration, index,
      [&](JNIEnv* env, jclass, jmethodID method) { return env->CallObjectMethod(object, method, arguments...); }, out);
}

// jcCallObjectMethod for a method without arguments that returns a string.
inline int jcCallStringMethod(const CJNIClassRegistration& registration, unsigned index, jobject object, jstring* out) {
  jobject result = nullptr;
  const int called = jcCallObjectMethod(registration, index, object, &result);
  *out = static_cast<jstring>(result);
  return called;
}

// The same for a call whose result nobody keeps: `call(env, type, method)`
// returns nothing.
template <class Call>
int jcCallJava(const CJNIClassRegistration& registration, unsigned index, Call call) {
  jobject none = nullptr;
  return jcCallJavaForObject(
      registration, index,
      [&](JNIEnv* env, jclass type, jmethodID method) -> jobject {
        call(env, type, method);
        return nullptr;
      },
      &none);
}

// jcCallJava for a call that makes its arguments first: `call(env, type,
// method)` answers whether it could make them, and calls only then. 1 only
// when the method was called and threw nothing.
template <class Call>
int jcCallJavaIfMade(const CJNIClassRegistration& registration, unsigned index, Call call) {
  bool called = false;
  const int clean = jcCallJava(registration, index,
                               [&](JNIEnv* env, jclass type, jmethodID method) { called = call(env, type, method); });
  return clean && called ? 1 : 0;
}

#endif  // VELMORAJC_JAVA_FRAME_H

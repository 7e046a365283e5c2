// The natives that every Java field-value class shares (hasValue1, clearValue1, both display forms, both ways of
// setting from a display string, finalizeNative1), written once over the class library's CFieldValue operations.
// A unit names them for its class and places them in its registration table where its Java class expects them:
//
//   extern CJNIClassRegistration g_JNIClassRegistration;
//   using tNatives = CFieldValueNatives<CRatingFieldValue, g_JNIClassRegistration>;
//   JNINativeMethod g_JNIRegisteredMethods[] = {tNatives::hasValue1(), ..., tNatives::finalizeNative1()};
//
// The same class holds the building blocks of a kind's own natives: making an empty value for a field definition,
// numbers read and set through a member function, and sets of IDs passed as Java int arrays.
//
// Relies on the class library's CFieldValue.h, CFieldDefinition.h and CLocaleDescriptor.h, the field definition
// natives (FieldDefinition.h) and the base library's conversions and errors.

#ifndef VELMORAJC_FIELD_VALUE_NATIVES_H
#define VELMORAJC_FIELD_VALUE_NATIVES_H

#include <jni.h>

#include "CFieldDefinition.h"
#include "CFieldValue.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CLocaleDescriptor.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FieldDefinition.h"
#include "JavaFrame.h"
#include "jniConversions.h"
#include "uerErrors.h"

// A Java int array of IDs as a set (duplicates collapse). A null array is
// refused with error 28, which the bridge's exception table gives this
// header's invalid-argument exception.
inline int jcFieldValueIDs(JNIEnv* env, jintArray ids, CStdSet<int>* out) {
  constexpr int kInvalidArgument = 28;
  if (!ids) return uerNoError(kInvalidArgument);
  return to_int32Set(env, ids, out);
}

template <class Value, CJNIClassRegistration& registration>
class CFieldValueNatives {
 public:
  using tWrapper = CJavaWrapper<Value, registration>;

  static JNINativeMethod hasValue1() { return jcNative("hasValue1", "()Z", hasValue); }
  static JNINativeMethod clearValue1() { return jcNative("clearValue1", "()V", clearValue); }
  static JNINativeMethod getDisplayString1() {
    return jcNative("getDisplayString1", "()Ljava/lang/String;", displayString);
  }
  static JNINativeMethod getDisplayString2() {
    return jcNative("getDisplayString2", "(Ljava/lang/String;)Ljava/lang/String;", localDisplayString);
  }
  static JNINativeMethod setFromDisplayString1() {
    return jcNative("setFromDisplayString1", "(Ljava/lang/String;)V", setFromDisplayString);
  }
  static JNINativeMethod setFromDisplayString2() {
    return jcNative("setFromDisplayString2", "(Ljava/lang/String;Ljava/lang/String;)V", setFromLocalDisplayString);
  }
  static JNINativeMethod finalizeNative1() { return jcNative("finalizeNative1", "()V", finalizeNative); }

  // initNative1 of a kind bound to a field: an empty value for the Java
  // FieldDefinition's native one (a null definition fails).
  static JNINativeMethod initNativeForField1() {
    return jcNative("initNative1", "(Lcom/orvan/velmora/FieldDefinition;)V", initForField);
  }

  // Binds the receiver, a Java object made by Java code, to the value that
  // `make(&made)` makes; one the field held before is let go.
  template <class Make>
  static void initNative(JNIEnv* env, jobject self, Make make) {
    jcNativeCallVoid(env, [&] { return tWrapper::rebind(env, self, make); });
  }

  // A number that `read(&number)` gives, as the Java type.
  template <class Java, class Native, int (Value::*read)(Native*)>
  static Java JNICALL number(JNIEnv* env, jobject self) {
    return tWrapper::template withNative<Java>(env, self, [](Value* value, Java* out) {
      Native number{};
      if (!(value->*read)(&number)) return 0;
      *out = static_cast<Java>(number);
      return 1;
    });
  }

  // A Java number handed to `write`, converted to its parameter type.
  template <class Java, class Native, int (Value::*write)(Native)>
  static void JNICALL setNumber(JNIEnv* env, jobject self, Java number) {
    tWrapper::withNativeVoid(env, self,
                             [number](Value* value) { return (value->*write)(static_cast<Native>(number)); });
  }

  // A set of IDs that `read` gives, ascending.
  template <int (Value::*read)(CStdSet<int>*)>
  static jintArray JNICALL idSet(JNIEnv* env, jobject self) {
    return tWrapper::template withNative<jintArray>(env, self, [env](Value* value, jintArray* out) {
      CStdSet<int> ids;
      return (value->*read)(&ids) && to_jintArrayFromInt32Set(env, ids, out);
    });
  }

  // The IDs of a Java array handed to `write` as a set.
  template <int (Value::*write)(const CStdSet<int>&)>
  static void JNICALL withIDSet(JNIEnv* env, jobject self, jintArray array) {
    tWrapper::withNativeVoid(env, self, [env, array](Value* value) {
      CStdSet<int> ids;
      return jcFieldValueIDs(env, array, &ids) && (value->*write)(ids);
    });
  }

  // The descriptor of a Java locale text; null and the empty text give the
  // default locale, an identifier no locale answers to fails.
  static int toLocale(JNIEnv* env, jstring locale, CInterfacePtr<CLocaleDescriptor>& out) {
    CXString identifier;
    return toText(env, locale, &identifier) && CLocaleDescriptor::newObject(identifier, &out);
  }

  // A text argument; null is the empty text.
  static int toText(JNIEnv* env, jstring text, CXString* out) {
    *out = CXString();
    return !text || to_CXString(env, text, out);
  }

 private:
  // The operations are called through the base class, where a kind's own
  // overloads cannot hide the default-format ones.
  static CFieldValue* base(Value* value) { return value; }

  static jboolean JNICALL hasValue(JNIEnv* env, jobject self) {
    return tWrapper::template withNative<jboolean>(env, self, [](Value* value, jboolean* out) {
      int has = 0;
      if (!base(value)->hasValue(&has)) return 0;
      *out = has ? JNI_TRUE : JNI_FALSE;
      return 1;
    });
  }

  static void JNICALL clearValue(JNIEnv* env, jobject self) {
    tWrapper::withNativeVoid(env, self, [](Value* value) { return base(value)->clearValue(); });
  }

  static jstring JNICALL displayString(JNIEnv* env, jobject self) {
    return tWrapper::template withNative<jstring>(env, self, [env](Value* value, jstring* out) {
      CXString text;
      return base(value)->getDisplayString(&text) && to_jstring(env, text, out);
    });
  }

  static jstring JNICALL localDisplayString(JNIEnv* env, jobject self, jstring locale) {
    return tWrapper::template withNative<jstring>(env, self, [&](Value* value, jstring* out) {
      CInterfacePtr<CLocaleDescriptor> descriptor;
      CXString text;
      return toLocale(env, locale, descriptor) && base(value)->getDisplayString(descriptor, &text) &&
             to_jstring(env, text, out);
    });
  }

  static void JNICALL setFromDisplayString(JNIEnv* env, jobject self, jstring text) {
    tWrapper::withNativeVoid(env, self, [&](Value* value) {
      CXString display;
      return toText(env, text, &display) && base(value)->setFromDisplayString(display);
    });
  }

  // The locale comes first, as the Java class declares it.
  static void JNICALL setFromLocalDisplayString(JNIEnv* env, jobject self, jstring locale, jstring text) {
    tWrapper::withNativeVoid(env, self, [&](Value* value) {
      CInterfacePtr<CLocaleDescriptor> descriptor;
      CXString display;
      return toLocale(env, locale, descriptor) && toText(env, text, &display) &&
             base(value)->setFromDisplayString(descriptor, display);
    });
  }

  static void JNICALL finalizeNative(JNIEnv* env, jobject self) { tWrapper::finalizeNative(env, self); }

  static void JNICALL initForField(JNIEnv* env, jobject self, jobject field) {
    initNative(env, self, [&](Value** made) {
      CFieldDefinition* definition = nullptr;
      return getCFieldDefinitionFromFieldDefinition(env, field, &definition) && definition &&
             Value::newObject(definition, made);
    });
  }
};

#endif  // VELMORAJC_FIELD_VALUE_NATIVES_H

// Java object arrays filled from native containers, one converted element
// per member in the container's order. Not exported.

#ifndef JNI_OBJECT_ARRAYS_H
#define JNI_OBJECT_ARRAYS_H

#include <jni.h>

// A new array of `count` null references of class `type`.
inline int jniNewObjectArray(JNIEnv* env, unsigned int count, jclass type, jobjectArray* out) {
  if (count > unsigned(INT32_MAX)) return 0;
  *out = env->NewObjectArray(jsize(count), type, nullptr);
  return *out ? 1 : 0;
}

// Makes the array with `newArray(env, count, &array)` and stores
// `convert(env, value, &element)` for each value that the container's
// iterator hands out. Stops at the first element that fails: the array is
// dropped and 0 returned.
template <class Container, class Value, class Element>
int jniToObjectArray(JNIEnv* env, Container& values, int (*newArray)(JNIEnv*, unsigned int, jobjectArray*),
                     int (*convert)(JNIEnv*, const Value&, Element*), jobjectArray* out) {
  jobjectArray array = nullptr;
  if (!newArray(env, values.size(), &array)) return 0;
  typename Container::CIterator it;
  values.iterator(&it);
  Value value;
  for (jsize index = 0; it.next(&value); ++index) {
    Element element = nullptr;
    if (!convert(env, value, &element)) {
      env->DeleteLocalRef(array);
      return 0;
    }
    env->SetObjectArrayElement(array, index, element);
    env->DeleteLocalRef(element);
  }
  *out = array;
  return 1;
}

// Adds `convert(env, element, &value)` for each element of the array to
// the set, in order; stops at the first element that fails, with 0.
// REQUIRES: array is not null.
template <class Set, class Value>
int jniAddEachElement(JNIEnv* env, jobjectArray array, Set* out, int (*convert)(JNIEnv*, jobject, Value*)) {
  const jsize count = env->GetArrayLength(array);
  for (jsize index = 0; index < count; ++index) {
    const jobject element = env->GetObjectArrayElement(array, index);
    Value value;
    const int converted = convert(env, element, &value);
    if (element) env->DeleteLocalRef(element);
    if (!converted || !out->add(value)) return 0;
  }
  return 1;
}

#endif  // JNI_OBJECT_ARRAYS_H

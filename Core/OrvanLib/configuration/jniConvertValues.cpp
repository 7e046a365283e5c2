// Dates, GUIDs and boxed numbers between native values and Java objects
// (jniConversions.h).

#include "CStdSet.h"
#include "CStdVector.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "jniObjectArrays.h"
#include "uerErrors.h"

namespace {

constexpr int kNotADate = 505;
constexpr int kNullGUID = 51012;
constexpr int kBadData = 1003;
constexpr int kOutOfRange = 28;

// A box of the basic class `type` through its one-value constructor.
template <class Value>
int toBox(JNIEnv* env, tJavaBasicType type, Value value, jobject* out) {
  jclass boxClass = nullptr;
  jmethodID constructor = nullptr;
  if (!getJavaBasicClass(env, type, &boxClass, &constructor)) return 0;
  return newJavaObject(out, env, boxClass, constructor, value);
}

// The Date's milliseconds.
int dateMilliseconds(JNIEnv* env, jobject date, jlong* out) {
  jclass dateClass = nullptr;
  jmethodID getTime = nullptr;
  if (!date || !getDateClass(env, &dateClass, nullptr, &getTime)) return 0;
  if (!env->IsInstanceOf(date, dateClass)) return uerNoError(kNotADate);
  *out = env->CallLongMethod(date, getTime);
  return env->ExceptionCheck() ? 0 : 1;
}

// Rounded to the nearest second; the result keeps the low 32 bits.
unsigned int roundedSeconds(jlong milliseconds) { return static_cast<unsigned int>((milliseconds + 500) / 1000); }

}  // namespace

int to_date(JNIEnv* env, jobject date, unsigned int* out) {
  jlong milliseconds = 0;
  if (!dateMilliseconds(env, date, &milliseconds)) return 0;
  *out = roundedSeconds(milliseconds);
  return 1;
}

// The bounds are those whose sum with 500, divided by 1000, is 0 and
// 4294967295 (the truncation agrees with the floor there).
int to_storableDate(JNIEnv* env, jobject date, unsigned int* out) {
  constexpr jlong kFirstStorable = -500;
  constexpr jlong kLastStorable = 4294967295LL * 1000 + 499;
  jlong milliseconds = 0;
  if (!dateMilliseconds(env, date, &milliseconds)) return 0;
  if (milliseconds < kFirstStorable || milliseconds > kLastStorable) return uerNoError(kOutOfRange);
  *out = roundedSeconds(milliseconds);
  return 1;
}

int to_jdate(JNIEnv* env, unsigned int seconds, jobject* out) {
  jclass dateClass = nullptr;
  jmethodID constructor = nullptr;
  if (!getDateClass(env, &dateClass, &constructor, nullptr)) return 0;
  return newJavaObject(out, env, dateClass, constructor, jlong(seconds) * 1000);
}

int to_GUID(JNIEnv* env, jobject guid, _GUID* out) {
  if (!guid) return uerNoError(kNullGUID);
  jclass guidClass = nullptr;
  jfieldID data1, data2, data3, data4;
  if (!getJavaGUIDClass(env, &guidClass, nullptr, &data1, &data2, &data3, &data4)) return 0;
  const jbyteArray last = static_cast<jbyteArray>(env->GetObjectField(guid, data4));
  if (!last) return 0;
  _GUID result;
  const bool complete = env->GetArrayLength(last) >= jsize(sizeof result.Data4);
  if (complete) env->GetByteArrayRegion(last, 0, jsize(sizeof result.Data4), reinterpret_cast<jbyte*>(result.Data4));
  env->DeleteLocalRef(last);
  if (!complete) return 0;
  result.Data1 = u32(env->GetLongField(guid, data1));
  result.Data2 = u16(env->GetIntField(guid, data2));
  result.Data3 = u16(env->GetIntField(guid, data3));
  *out = result;
  return 1;
}

int to_jGUID(JNIEnv* env, const _GUID& guid, jobject* out) {
  jclass guidClass = nullptr;
  jmethodID constructor = nullptr;
  if (!getJavaGUIDClass(env, &guidClass, &constructor, nullptr, nullptr, nullptr, nullptr)) return 0;
  const u8* last = guid.Data4;
  return newJavaObject(out, env, guidClass, constructor, jlong(guid.Data1), jint(guid.Data2), jint(guid.Data3),
                       jint(last[0]), jint(last[1]), jint(last[2]), jint(last[3]), jint(last[4]), jint(last[5]),
                       jint(last[6]), jint(last[7]));
}

int newJavaGUIDArray(JNIEnv* env, unsigned int count, jobjectArray* out) {
  jclass guidClass = nullptr;
  return getJavaGUIDClass(env, &guidClass, nullptr, nullptr, nullptr, nullptr, nullptr) &&
         jniNewObjectArray(env, count, guidClass, out);
}

int to_jGUIDArray(JNIEnv* env, CStdSet<_GUID>& guids, jobjectArray* out) {
  return jniToObjectArray(env, guids, newJavaGUIDArray, to_jGUID, out);
}

int to_jGUIDArrayFromVector(JNIEnv* env, CStdVector<_GUID>& guids, jobjectArray* out) {
  return jniToObjectArray(env, guids, newJavaGUIDArray, to_jGUID, out);
}

int to_GUIDSet(JNIEnv* env, jobjectArray guids, CStdSet<_GUID>* out) {
  out->clear();
  return guids && jniAddEachElement(env, guids, out, to_GUID);
}

int to_jBoolean(JNIEnv* env, int value, jobject* out) { return toBox(env, kjniBoolean, jboolean(value != 0), out); }

int to_jInteger(JNIEnv* env, int value, jobject* out) { return toBox(env, kjniInteger, jint(value), out); }

int to_jLong(JNIEnv* env, long long value, jobject* out) { return toBox(env, kjniLong, jlong(value), out); }

int to_jDouble(JNIEnv* env, double value, jobject* out) { return toBox(env, kjniDouble, jdouble(value), out); }

int to_int32FromNumber(JNIEnv* env, jobject number, int* out) {
  if (!number) return uerNoError(kBadData);
  const jclass numberClass = env->GetObjectClass(number);
  const jmethodID intValue = env->GetMethodID(numberClass, "intValue", "()I");
  const jint value = intValue ? env->CallIntMethod(number, intValue) : 0;
  env->DeleteLocalRef(numberClass);
  if (!intValue || env->ExceptionCheck()) {
    env->ExceptionClear();
    return uerNoError(kBadData);
  }
  *out = value;
  return 1;
}

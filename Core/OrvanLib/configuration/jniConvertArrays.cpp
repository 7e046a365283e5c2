// Integer, byte and object arrays between native containers and Java
// (jniConversions.h).

#include <algorithm>
#include <vector>

#include "CSimpleListOf.h"
#include "CStdArray.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "jniConversions.h"
#include "jniObjectArrays.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// The elements of a Java array borrowed for a scope and given back without
// copying anything back to Java. A null array, or one whose elements
// cannot be had, is not valid; an empty array is valid with no elements.
template <class JArray, class Element, Element* (JNIEnv::*Get)(JArray, jboolean*),
          void (JNIEnv::*Release)(JArray, Element*, jint)>
class CBorrowedElements {
 public:
  CBorrowedElements(JNIEnv* env, JArray array) : m_env(env), m_array(array) {
    if (!array) return;
    m_count = env->GetArrayLength(array);
    m_elements = m_count ? (env->*Get)(array, nullptr) : nullptr;
    m_valid = m_count == 0 || m_elements;
  }
  ~CBorrowedElements() {
    if (m_elements) (m_env->*Release)(m_array, m_elements, JNI_ABORT);
  }
  CBorrowedElements(const CBorrowedElements&) = delete;
  CBorrowedElements& operator=(const CBorrowedElements&) = delete;

  bool valid() const { return m_valid; }
  u32 count() const { return u32(m_count); }
  const Element* begin() const { return m_elements; }
  const Element* end() const { return m_elements + m_count; }

 private:
  JNIEnv* m_env;
  JArray m_array;
  jsize m_count = 0;
  Element* m_elements = nullptr;
  bool m_valid = false;
};

using CBorrowedInts =
    CBorrowedElements<jintArray, jint, &JNIEnv::GetIntArrayElements, &JNIEnv::ReleaseIntArrayElements>;
using CBorrowedDoubles =
    CBorrowedElements<jdoubleArray, jdouble, &JNIEnv::GetDoubleArrayElements, &JNIEnv::ReleaseDoubleArrayElements>;
using CBorrowedBytes =
    CBorrowedElements<jbyteArray, jbyte, &JNIEnv::GetByteArrayElements, &JNIEnv::ReleaseByteArrayElements>;

// Adds each value of the array to a container that empties with clear()
// and grows with add().
template <class Container>
int addInts(JNIEnv* env, jintArray values, Container* out) {
  out->clear();
  const CBorrowedInts ints(env, values);
  if (!ints.valid()) return 0;
  for (const jint value : ints)
    if (!out->add(value)) return 0;
  return 1;
}

// Adds one identifier per pair of consecutive values; an odd last value is
// left out.
template <class Container>
int addItemIdentifiers(JNIEnv* env, jintArray values, Container* out) {
  out->clear();
  const CBorrowedInts ints(env, values);
  if (!ints.valid()) return 0;
  for (const jint* pair = ints.begin(); ints.end() - pair >= 2; pair += 2)
    if (!out->add(tItemIdentifier{pair[0], pair[1]})) return 0;
  return 1;
}

int newIntArray(JNIEnv* env, const std::vector<jint>& values, jintArray* out) {
  if (values.size() > size_t(INT32_MAX)) return 0;
  const jintArray array = env->NewIntArray(jsize(values.size()));
  if (!array) return 0;
  env->SetIntArrayRegion(array, 0, jsize(values.size()), values.data());
  *out = array;
  return 1;
}

// The values an iterator of the container hands out, each kept to its low
// 32 bits.
template <class Value, class Container>
int toIntArray(JNIEnv* env, Container& values, jintArray* out) {
  std::vector<jint> ints;
  ints.reserve(values.size());
  typename Container::CIterator it;
  values.iterator(&it);
  for (Value value; it.next(&value);) ints.push_back(jint(value));
  return newIntArray(env, ints, out);
}

}  // namespace

int to_int32Array(JNIEnv* env, jintArray values, CStdArray<int>* out) {
  if (!values) return out->initialize(0);
  const CBorrowedInts ints(env, values);
  if (!ints.valid() || !out->initialize(ints.count())) return 0;
  std::copy(ints.begin(), ints.end(), out->elements);
  return 1;
}

int to_float64Array(JNIEnv* env, jdoubleArray values, CSimpleListOf<double, 128>* out) {
  if (!values) {
    out->count = 0;
    return 1;
  }
  const CBorrowedDoubles doubles(env, values);
  if (!doubles.valid()) return 0;
  for (const jdouble value : doubles)
    if (!out->append(value)) return 0;
  return 1;
}

int to_int32Vector(JNIEnv* env, jintArray values, CStdVector<int>* out) { return addInts(env, values, out); }

int to_int32Set(JNIEnv* env, jintArray values, CStdSet<int>* out) { return addInts(env, values, out); }

int to_itemIdentifier(JNIEnv* env, jintArray values, tItemIdentifier* out) {
  const CBorrowedInts ints(env, values);
  if (!ints.valid() || ints.count() != 2) return 0;
  *out = tItemIdentifier{ints.begin()[0], ints.begin()[1]};
  return 1;
}

int to_itemIdentifierVector(JNIEnv* env, jintArray values, CStdVector<tItemIdentifier>* out) {
  return addItemIdentifiers(env, values, out);
}

int to_itemIdentifierSet(JNIEnv* env, jintArray values, CStdSet<tItemIdentifier>* out) {
  return addItemIdentifiers(env, values, out);
}

int to_int32RecordList(JNIEnv* env, jintArray values, tInt32Record** out, unsigned int* count) {
  *out = nullptr;
  *count = 0;
  const CBorrowedInts ints(env, values);
  if (!ints.valid() || ints.count() % 2 != 0) return 0;
  const u32 records = ints.count() / 2;
  const u64 bytes = u64(records) * sizeof(tInt32Record);
  void* block = nullptr;
  // ommNewPtr records error 1000 when memory runs out.
  if (bytes > kommMaxPtrSize) return uerNoError(1000);
  if (!ommNewPtr(u32(bytes), &block)) return 0;
  tInt32Record* const list = static_cast<tInt32Record*>(block);
  for (u32 i = 0; i < records; ++i) list[i] = tInt32Record{ints.begin()[2 * i], ints.begin()[2 * i + 1]};
  *out = list;
  *count = records;
  return 1;
}

int to_StdArray(JNIEnv* env, jbyteArray bytes, CStdArray<unsigned char>* out) {
  const CBorrowedBytes borrowed(env, bytes);
  if (!borrowed.valid() || !out->initialize(borrowed.count())) return 0;
  std::copy(borrowed.begin(), borrowed.end(), out->elements);
  return 1;
}

int to_jbyteArray(JNIEnv* env, const CStdArray<unsigned char>& bytes, jbyteArray* out) {
  if (bytes.count > u32(INT32_MAX)) return 0;
  const jbyteArray array = env->NewByteArray(jsize(bytes.count));
  if (!array) return 0;
  env->SetByteArrayRegion(array, 0, jsize(bytes.count), reinterpret_cast<const jbyte*>(bytes.elements));
  *out = array;
  return 1;
}

int to_jintArrayFromInt32Array(JNIEnv* env, const int* values, unsigned int count, jintArray* out) {
  if (!values && count) return 0;
  return newIntArray(env, count ? std::vector<jint>(values, values + count) : std::vector<jint>(), out);
}

int to_jintArrayFromInt32Vector(JNIEnv* env, CStdVector<int>& values, jintArray* out) {
  return toIntArray<int>(env, values, out);
}

int to_jintArrayFromUint32Vector(JNIEnv* env, CStdVector<unsigned int>& values, jintArray* out) {
  return toIntArray<unsigned int>(env, values, out);
}

int to_jintArrayFromInt32Set(JNIEnv* env, CStdSet<int>& values, jintArray* out) {
  return toIntArray<int>(env, values, out);
}

int to_jintArrayFromUint32Set(JNIEnv* env, CStdSet<unsigned int>& values, jintArray* out) {
  return toIntArray<unsigned int>(env, values, out);
}

int to_jlongArrayFromInt64Set(JNIEnv* env, CStdSet<long long>& values, jlongArray* out) {
  std::vector<jlong> longs;
  CStdSet<long long>::CIterator it;
  values.iterator(&it);
  for (long long value; it.next(&value);) longs.push_back(jlong(value));
  if (longs.size() > size_t(INT32_MAX)) return 0;
  const jlongArray array = env->NewLongArray(jsize(longs.size()));
  if (!array) return 0;
  env->SetLongArrayRegion(array, 0, jsize(longs.size()), longs.data());
  *out = array;
  return 1;
}

int to_jintArrayFromItemIdentifierVector(JNIEnv* env, CStdVector<tItemIdentifier>& items, jintArray* out) {
  std::vector<jint> ints;
  ints.reserve(size_t(items.size()) * 2);
  CStdVector<tItemIdentifier>::CIterator it;
  items.iterator(&it);
  for (tItemIdentifier item; it.next(&item);) {
    ints.push_back(item.catalogID);
    ints.push_back(item.recordID);
  }
  return newIntArray(env, ints, out);
}

int to_jintArrayFromItemIdentifier(JNIEnv* env, const tItemIdentifier& item, jintArray* out) {
  return newIntArray(env, {item.catalogID, item.recordID}, out);
}

int to_jObjectArrayFromVector(JNIEnv* env, CStdVector<jobject>& objects, jobjectArray* out) {
  const jclass objectClass = env->FindClass("java/lang/Object");
  if (!objectClass) return 0;
  jobjectArray array = nullptr;
  const int made = jniNewObjectArray(env, objects.size(), objectClass, &array);
  env->DeleteLocalRef(objectClass);
  if (!made) return 0;
  CStdVector<jobject>::CIterator it;
  objects.iterator(&it);
  jsize index = 0;
  for (jobject object; it.next(&object);) env->SetObjectArrayElement(array, index++, object);
  *out = array;
  return 1;
}

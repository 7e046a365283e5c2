// The Java class com/orvan/velmora/Pack (Pack.h): its registration, wrapping
// and finalising, and the natives that read, write, insert and delete the
// items of its package in place, convert its byte order and hand its bytes
// or its XML form to Java. Keyed natives take (key, value), indexed ones
// (value, index). Relies on the class library's typed package
// (COrvanPackage.h) and the base library's conversions (jniConversions.h).

#include "Pack.h"

#include <jni.h>

#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

#include "CJNIClassRegistration.h"
#include "COrvanPackage.h"
#include "CStdArray.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "JavaFrame.h"
#include "jniConversions.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kNoMemory = 1000;
constexpr u32 kRecord = "reco"_4cc;
constexpr u32 kUnicode = "UChr"_4cc;
constexpr u32 kLong = "Long"_4cc;

void JNICALL JNI_Pack_finalizeNative(JNIEnv* env, jobject self);

// ---- The shape every native shares

// `body(package, out)` on the attached package inside the bracket; fails
// when none is attached.
template <class Result, class Body>
Result withPackage(JNIEnv* env, jobject self, Body body) {
  return jcNativeCall<Result>(env, [&](Result* out) {
    COrvanPackage* package = nullptr;
    return getCOrvanPackageFromPack(env, self, &package) && package && body(*package, out) ? 1 : 0;
  });
}

template <class Body>
void withPackageVoid(JNIEnv* env, jobject self, Body body) {
  withPackage<jboolean>(env, self, [&](COrvanPackage& package, jboolean*) { return body(package); });
}

// Java indexes are signed; the package reads an all-ones index as "append",
// which a Java caller's -1 must not become.
int toIndex(jint index, u32* out) {
  if (index < 0) return 0;
  *out = u32(index);
  return 1;
}

// A new package with the one reference its Java object will own; error
// 1000 when there is no memory.
COrvanPackage* newPackage() {
  COrvanPackage* const package = new (std::nothrow) COrvanPackage;
  if (!package) uerNoError(kNoMemory);
  return package;
}

// Attaches a new package that `initialize(package)` prepares; on failure
// the package is destroyed and the field left as it was.
template <class Initialize>
int attachNew(JNIEnv* env, jobject self, Initialize initialize) {
  COrvanPackage* const package = newPackage();
  if (!package) return 0;
  if (initialize(*package) && setPackNativeObject(env, self, package)) return 1;
  package->Release();
  return 0;
}

int toByteArray(JNIEnv* env, const std::vector<unsigned char>& bytes, jbyteArray* out) {
  *out = env->NewByteArray(jsize(bytes.size()));
  if (!*out) return 0;
  env->SetByteArrayRegion(*out, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
  return 1;
}

// The bytes of a Java array, or none for null.
int fromByteArray(JNIEnv* env, jbyteArray bytes, std::vector<unsigned char>* out) {
  out->assign(size_t(env->GetArrayLength(bytes)), 0);
  env->GetByteArrayRegion(bytes, 0, jsize(out->size()), reinterpret_cast<jbyte*>(out->data()));
  return env->ExceptionCheck() ? 0 : 1;
}

// A terminated text the package handed out, as a Java string with line
// feeds; the text is disposed of.
int toJavaString(JNIEnv* env, u16* text, jstring* out) {
  const CXString converted(text);
  uStringDispose(text);
  return to_jstring(env, converted, out);
}

// The package's item as a new Java Pack that alone owns it.
template <class Read>
int subPackage(JNIEnv* env, Read read, jobject* out) {
  COrvanPackage* const package = newPackage();
  if (!package) return 0;
  const int made = read(package) && createJava_Pack(env, package, out);
  package->Release();
  return made;
}

// ---- Typed reads and writes, keyed and indexed alike

template <class Java, class Native>
Java toJava(Native value) {
  if constexpr (std::is_same_v<Java, jboolean>)
    return value ? JNI_TRUE : JNI_FALSE;
  else
    return Java(value);
}

template <class Java, class Native, int (COrvanPackage::*read)(u32, Native*) const>
Java JNICALL getKeyed(JNIEnv* env, jobject self, jint key) {
  return withPackage<Java>(env, self, [&](COrvanPackage& package, Java* out) {
    Native value{};
    if (!(package.*read)(u32(key), &value)) return 0;
    *out = toJava<Java>(value);
    return 1;
  });
}

template <class Java, class Native, int (COrvanPackage::*read)(u32, Native*) const>
Java JNICALL getIndexed(JNIEnv* env, jobject self, jint index) {
  return withPackage<Java>(env, self, [&](COrvanPackage& package, Java* out) {
    Native value{};
    u32 at = 0;
    if (!toIndex(index, &at) || !(package.*read)(at, &value)) return 0;
    *out = toJava<Java>(value);
    return 1;
  });
}

template <class Java, class Native, int (COrvanPackage::*write)(u32, Native)>
void JNICALL putKeyed(JNIEnv* env, jobject self, jint key, Java value) {
  withPackageVoid(env, self, [&](COrvanPackage& package) { return (package.*write)(u32(key), Native(value)); });
}

template <class Java, class Native, int (COrvanPackage::*write)(Native, u32)>
void JNICALL putIndexed(JNIEnv* env, jobject self, Java value, jint index) {
  withPackageVoid(env, self, [&](COrvanPackage& package) {
    u32 at = 0;
    return toIndex(index, &at) && (package.*write)(Native(value), at);
  });
}

// ---- Attaching and initialising

void JNICALL JNI_Pack_initNativeFromData(JNIEnv* env, jobject self, jbyteArray data) {
  jcNativeCallVoid(env, [&] {
    return attachNew(env, self, [&](COrvanPackage& package) {
      std::vector<unsigned char> bytes;
      return !data || (fromByteArray(env, data, &bytes) && package.initializeFromData(bytes.data(), u32(bytes.size())));
    });
  });
}

// The package parses the text's UTF-8 bytes, so a UTF-16 declaration (as
// toString writes it) is declared UTF-8 for it.
void JNICALL JNI_Pack_initNativeFromString(JNIEnv* env, jobject self, jstring xml) {
  jcNativeCallVoid(env, [&] {
    CXString text;
    return to_utf8_xml_CXString(env, xml, &text) &&
           attachNew(env, self, [&](COrvanPackage& package) { return package.initializeFromString(text); });
  });
}

void JNICALL JNI_Pack_initializeFromData(JNIEnv* env, jobject self, jbyteArray data) {
  withPackageVoid(env, self, [&](COrvanPackage& package) {
    std::vector<unsigned char> bytes;
    return !data || (fromByteArray(env, data, &bytes) && package.initializeFromData(bytes.data(), u32(bytes.size())));
  });
}

// Empties the attached package with `initialize`, or attaches a new one.
void initializeAs(JNIEnv* env, jobject self, int (COrvanPackage::*initialize)()) {
  jcNativeCallVoid(env, [&] {
    COrvanPackage* package = nullptr;
    if (!getCOrvanPackageFromPack(env, self, &package)) return 0;
    if (package) return (package->*initialize)();
    return attachNew(env, self, [&](COrvanPackage& made) { return (made.*initialize)(); });
  });
}

void JNICALL JNI_Pack_initializeAsRecord(JNIEnv* env, jobject self) {
  initializeAs(env, self, &COrvanPackage::initializeAsRecord);
}

void JNICALL JNI_Pack_initializeAsList(JNIEnv* env, jobject self) {
  initializeAs(env, self, &COrvanPackage::initializeAsList);
}

// ---- The whole package

jint JNICALL JNI_Pack_getDataSize(JNIEnv* env, jobject self) {
  return withPackage<jint>(env, self, [&](COrvanPackage& package, jint* out) {
    u32 size = 0;
    package.getDataSize(&size);
    *out = jint(size);
    return 1;
  });
}

jbyteArray JNICALL JNI_Pack_getData(JNIEnv* env, jobject self, jint order) {
  return withPackage<jbyteArray>(env, self, [&](COrvanPackage& package, jbyteArray* out) -> int {
    u32 size = 0;
    package.getDataSize(&size);
    if (!size) return 1;
    std::vector<unsigned char> bytes(size);
    return package.getData(bytes.data(), size, tPackByteOrder(order)) && toByteArray(env, bytes, out);
  });
}

// The tag (`wantTag`) or the size after it.
jint packInfo(JNIEnv* env, jobject self, bool wantTag) {
  return withPackage<jint>(env, self, [&](COrvanPackage& package, jint* out) {
    u32 tag = 0;
    u32 size = 0;
    if (!package.getInfo(&tag, &size)) return 0;
    *out = jint(wantTag ? tag : size);
    return 1;
  });
}

jint JNICALL JNI_Pack_getType(JNIEnv* env, jobject self) { return packInfo(env, self, true); }

jint JNICALL JNI_Pack_getSize(JNIEnv* env, jobject self) { return packInfo(env, self, false); }

jint JNICALL JNI_Pack_countItems(JNIEnv* env, jobject self) {
  return withPackage<jint>(env, self, [&](COrvanPackage& package, jint* out) {
    u32 count = 0;
    if (!package.countItems(&count)) return 0;
    *out = jint(count);
    return 1;
  });
}

void JNICALL JNI_Pack_swap(JNIEnv* env, jobject self, jboolean toHost) {
  withPackageVoid(env, self, [&](COrvanPackage& package) { return package.swap(toHost ? 1 : 0); });
}

// A Java string is UTF-16, so the declaration says so.
jstring JNICALL JNI_Pack_toString(JNIEnv* env, jobject self) {
  return withPackage<jstring>(env, self, [&](COrvanPackage& package, jstring* out) {
    CXString xml;
    return package.getAsXML(&xml, 0) && to_utf16_xml_jstring(env, xml, out);
  });
}

// ---- Item information and raw data

// The type (`wantType`) or the data size of the item `find` locates.
template <class Find>
jint itemInfo(JNIEnv* env, jobject self, bool wantType, Find find) {
  return withPackage<jint>(env, self, [&](COrvanPackage& package, jint* out) {
    u32 type = 0;
    u32 size = 0;
    if (!find(package, &type, &size)) return 0;
    *out = jint(wantType ? type : size);
    return 1;
  });
}

// An item's data as a new array: null for no data; a type other than
// `type` gives null (`otherTypeFails` false) or a failure.
template <class Info, class Copy>
jbyteArray itemData(JNIEnv* env, jobject self, u32 type, bool otherTypeFails, Info info, Copy copy) {
  return withPackage<jbyteArray>(env, self, [&](COrvanPackage& package, jbyteArray* out) -> int {
    u32 stored = 0;
    u32 size = 0;
    if (!info(package, &stored, &size)) return 0;
    if (!size) return 1;
    if (stored != type) return otherTypeFails ? 0 : 1;
    std::vector<unsigned char> bytes(size);
    return copy(package, bytes.data(), size) && toByteArray(env, bytes, out);
  });
}

// Raw data stored by `put(package, data, size)`; a null array changes
// nothing.
template <class Put>
void putData(JNIEnv* env, jobject self, jbyteArray data, Put put) {
  withPackageVoid(env, self, [&](COrvanPackage& package) {
    std::vector<unsigned char> bytes;
    return !data || (fromByteArray(env, data, &bytes) && put(package, bytes.data(), u32(bytes.size())));
  });
}

// The other Pack's package stored by `put(package, other)`.
template <class Put>
void putOtherPack(JNIEnv* env, jobject self, jobject pack, Put put) {
  withPackageVoid(env, self, [&](COrvanPackage& package) {
    COrvanPackage* other = nullptr;
    return getCOrvanPackageFromPack(env, pack, &other) && other && put(package, *other);
  });
}

// A Java string stored as UTF-16 by `put(package, units, bytes)`; null
// stores an empty text.
template <class Put>
void putString(JNIEnv* env, jobject self, jstring text, Put put) {
  withPackageVoid(env, self, [&](COrvanPackage& package) -> int {
    CXString converted;
    u32 length = 0;
    if (!to_CXString(env, text, &converted)) return 0;
    const unsigned short* const units = converted.getUCharPtrReadOnly(&length);
    return put(package, length ? units : nullptr, length * 2);
  });
}

// ---- Indexed natives

jint JNICALL JNI_Pack_getItemTypeAt(JNIEnv* env, jobject self, jint index) {
  return itemInfo(env, self, true, [&](COrvanPackage& package, u32* type, u32* size) {
    u32 at = 0;
    return toIndex(index, &at) && package.getItemInfoAt(at, type, size);
  });
}

jint JNICALL JNI_Pack_getItemSizeAt(JNIEnv* env, jobject self, jint index) {
  return itemInfo(env, self, false, [&](COrvanPackage& package, u32* type, u32* size) {
    u32 at = 0;
    return toIndex(index, &at) && package.getItemInfoAt(at, type, size);
  });
}

jbyteArray JNICALL JNI_Pack_getItemDataAt(JNIEnv* env, jobject self, jint index, jint type) {
  u32 at = 0;
  const int valid = toIndex(index, &at);
  return itemData(
      env, self, u32(type), true,
      [&](COrvanPackage& package, u32* stored, u32* size) { return valid && package.getItemInfoAt(at, stored, size); },
      [&](COrvanPackage& package, void* buffer, u32 size) {
        return package.getItemDataAt(at, u32(type), buffer, size);
      });
}

jobject JNICALL JNI_Pack_getPackageAt(JNIEnv* env, jobject self, jint index) {
  return withPackage<jobject>(env, self, [&](COrvanPackage& package, jobject* out) {
    u32 at = 0;
    return toIndex(index, &at) &&
           subPackage(env, [&](COrvanPackage* made) { return package.getPackageAt(at, made); }, out);
  });
}

jobject JNICALL JNI_Pack_getGuidAt(JNIEnv* env, jobject self, jint index) {
  return withPackage<jobject>(env, self, [&](COrvanPackage& package, jobject* out) {
    _GUID guid{};
    u32 at = 0;
    return toIndex(index, &at) && package.getGuidAt(at, &guid) && to_jGUID(env, guid, out);
  });
}

jstring JNICALL JNI_Pack_getStringAt(JNIEnv* env, jobject self, jint index) {
  return withPackage<jstring>(env, self, [&](COrvanPackage& package, jstring* out) {
    u16* text = nullptr;
    u32 at = 0;
    return toIndex(index, &at) && package.getUStringAt(at, &text) && toJavaString(env, text, out);
  });
}

void JNICALL JNI_Pack_deleteItemAt(JNIEnv* env, jobject self, jint index) {
  withPackageVoid(env, self, [&](COrvanPackage& package) {
    u32 at = 0;
    return toIndex(index, &at) && package.deleteItemAt(at);
  });
}

void JNICALL JNI_Pack_putItemDataAt(JNIEnv* env, jobject self, jint type, jbyteArray data, jint index) {
  u32 at = 0;
  const int valid = toIndex(index, &at);
  putData(env, self, data, [&](COrvanPackage& package, const void* bytes, u32 size) {
    return valid && package.putItemDataAt(u32(type), bytes, size, at);
  });
}

void JNICALL JNI_Pack_putPackageAt(JNIEnv* env, jobject self, jobject pack, jint index) {
  putOtherPack(env, self, pack, [&](COrvanPackage& package, const COrvanPackage& other) {
    u32 at = 0;
    return toIndex(index, &at) && package.putPackageAt(other, at);
  });
}

void JNICALL JNI_Pack_putGUIDAt(JNIEnv* env, jobject self, jobject guid, jint index) {
  withPackageVoid(env, self, [&](COrvanPackage& package) {
    _GUID value{};
    u32 at = 0;
    return toIndex(index, &at) && to_GUID(env, guid, &value) && package.putGuidAt(value, at);
  });
}

void JNICALL JNI_Pack_putStringAt(JNIEnv* env, jobject self, jstring text, jint index) {
  putString(env, self, text, [&](COrvanPackage& package, const void* units, u32 size) {
    u32 at = 0;
    return toIndex(index, &at) && package.putItemDataAt(kUnicode, units, size, at);
  });
}

// ---- Keyed natives

// A package that is no record has no keys, so it fails rather than saying
// "none there".
jint JNICALL JNI_Pack_getIndKey(JNIEnv* env, jobject self, jint index) {
  return withPackage<jint>(env, self, [&](COrvanPackage& package, jint* out) {
    u32 tag = 0;
    u32 size = 0;
    u32 key = 0;
    if (!package.getInfo(&tag, &size) || tag != kRecord) return 0;
    u32 at = 0;
    *out = toIndex(index, &at) && package.getIndKey(at, &key) ? jint(key) : 0;
    return 1;
  });
}

jboolean JNICALL JNI_Pack_hasItem(JNIEnv* env, jobject self, jint key) {
  return withPackage<jboolean>(env, self, [&](COrvanPackage& package, jboolean* out) {
    int has = 0;
    if (!package.hasItem(u32(key), &has)) return 0;
    *out = has ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

jint JNICALL JNI_Pack_getItemSize(JNIEnv* env, jobject self, jint key) {
  return itemInfo(env, self, false, [&](COrvanPackage& package, u32* type, u32* size) {
    return package.getItemInfo(u32(key), type, size);
  });
}

jint JNICALL JNI_Pack_getItemType(JNIEnv* env, jobject self, jint key) {
  return itemInfo(env, self, true, [&](COrvanPackage& package, u32* type, u32* size) {
    return package.getItemInfo(u32(key), type, size);
  });
}

jbyteArray JNICALL JNI_Pack_getItemData(JNIEnv* env, jobject self, jint key, jint type) {
  return itemData(
      env, self, u32(type), false,
      [&](COrvanPackage& package, u32* stored, u32* size) { return package.getItemInfo(u32(key), stored, size); },
      [&](COrvanPackage& package, void* buffer, u32 size) {
        return package.getItemData(u32(key), u32(type), buffer, size);
      });
}

jobject JNICALL JNI_Pack_getPackage(JNIEnv* env, jobject self, jint key) {
  return withPackage<jobject>(env, self, [&](COrvanPackage& package, jobject* out) {
    return subPackage(env, [&](COrvanPackage* made) { return package.getPackage(u32(key), made); }, out);
  });
}

jintArray JNICALL JNI_Pack_getIntArray(JNIEnv* env, jobject self, jint key) {
  return withPackage<jintArray>(env, self, [&](COrvanPackage& package, jintArray* out) {
    CStdArray<int> values;
    return package.getInt32Array(u32(key), &values) &&
           to_jintArrayFromInt32Array(env, values.elements, values.count, out);
  });
}

jobject JNICALL JNI_Pack_getGUID(JNIEnv* env, jobject self, jint key) {
  return withPackage<jobject>(env, self, [&](COrvanPackage& package, jobject* out) {
    _GUID guid{};
    return package.getGuid(u32(key), &guid) && to_jGUID(env, guid, out);
  });
}

jstring JNICALL JNI_Pack_getString(JNIEnv* env, jobject self, jint key) {
  return withPackage<jstring>(env, self, [&](COrvanPackage& package, jstring* out) {
    u16* text = nullptr;
    return package.getUString(u32(key), &text) && toJavaString(env, text, out);
  });
}

void JNICALL JNI_Pack_deleteItem(JNIEnv* env, jobject self, jint key) {
  withPackageVoid(env, self, [&](COrvanPackage& package) { return package.deleteItem(u32(key)); });
}

void JNICALL JNI_Pack_putItemData(JNIEnv* env, jobject self, jint key, jint type, jbyteArray data) {
  putData(env, self, data, [&](COrvanPackage& package, const void* bytes, u32 size) {
    return package.putItemData(u32(key), u32(type), bytes, size);
  });
}

void JNICALL JNI_Pack_putPackage(JNIEnv* env, jobject self, jint key, jobject pack) {
  putOtherPack(env, self, pack,
               [&](COrvanPackage& package, const COrvanPackage& other) { return package.putPackage(u32(key), other); });
}

void JNICALL JNI_Pack_putGUID(JNIEnv* env, jobject self, jint key, jobject guid) {
  withPackageVoid(env, self, [&](COrvanPackage& package) {
    _GUID value{};
    return to_GUID(env, guid, &value) && package.putGuid(u32(key), value);
  });
}

void JNICALL JNI_Pack_putString(JNIEnv* env, jobject self, jint key, jstring text) {
  putString(env, self, text, [&](COrvanPackage& package, const void* units, u32 size) {
    return package.putItemData(u32(key), kUnicode, units, size);
  });
}

void JNICALL JNI_Pack_putIntArray(JNIEnv* env, jobject self, jint key, jintArray values) {
  withPackageVoid(env, self, [&](COrvanPackage& package) {
    CStdArray<int> copied;
    return to_int32Array(env, values, &copied) &&
           package.putItemData(u32(key), kLong, copied.count ? copied.elements : nullptr, copied.count * 4);
  });
}

using tPack = COrvanPackage;

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative", "()V", JNI_Pack_finalizeNative),
    jcNative("initNativeFromData", "([B)V", JNI_Pack_initNativeFromData),
    jcNative("initNativeFromString", "(Ljava/lang/String;)V", JNI_Pack_initNativeFromString),
    jcNative("initializeFromData", "([B)V", JNI_Pack_initializeFromData),
    jcNative("initializeAsRecord", "()V", JNI_Pack_initializeAsRecord),
    jcNative("initializeAsList", "()V", JNI_Pack_initializeAsList),
    jcNative("getDataSize", "()I", JNI_Pack_getDataSize),
    jcNative("getData", "(I)[B", JNI_Pack_getData),
    jcNative("getType", "()I", JNI_Pack_getType),
    jcNative("getSize", "()I", JNI_Pack_getSize),
    jcNative("countItems", "()I", JNI_Pack_countItems),
    jcNative("getItemTypeAt", "(I)I", JNI_Pack_getItemTypeAt),
    jcNative("getItemSizeAt", "(I)I", JNI_Pack_getItemSizeAt),
    jcNative("getItemDataAt", "(II)[B", JNI_Pack_getItemDataAt),
    jcNative("getPackageAt", "(I)Lcom/orvan/velmora/Pack;", JNI_Pack_getPackageAt),
    jcNative("getBooleanAt", "(I)Z", getIndexed<jboolean, int, &tPack::getBoolAt>),
    jcNative("getByteAt", "(I)B", getIndexed<jbyte, int8_t, &tPack::getInt8At>),
    jcNative("getShortAt", "(I)S", getIndexed<jshort, int16_t, &tPack::getInt16At>),
    jcNative("getIntAt", "(I)I", getIndexed<jint, int32, &tPack::getInt32At>),
    jcNative("getLongAt", "(I)J", getIndexed<jlong, int64, &tPack::getInt64At>),
    jcNative("getGuidAt", "(I)Lcom/orvan/velmora/GUID;", JNI_Pack_getGuidAt),
    jcNative("getDoubleAt", "(I)D", getIndexed<jdouble, double, &tPack::getFloat64At>),
    jcNative("getStringAt", "(I)Ljava/lang/String;", JNI_Pack_getStringAt),
    jcNative("deleteItemAt", "(I)V", JNI_Pack_deleteItemAt),
    jcNative("putItemDataAt", "(I[BI)V", JNI_Pack_putItemDataAt),
    jcNative("putPackageAt", "(Lcom/orvan/velmora/Pack;I)V", JNI_Pack_putPackageAt),
    jcNative("putBooleanAt", "(ZI)V", putIndexed<jboolean, int, &tPack::putBoolAt>),
    jcNative("putByteAt", "(BI)V", putIndexed<jbyte, int8_t, &tPack::putInt8At>),
    jcNative("putShortAt", "(SI)V", putIndexed<jshort, int16_t, &tPack::putInt16At>),
    jcNative("putIntAt", "(II)V", putIndexed<jint, int32, &tPack::putInt32At>),
    jcNative("putLongAt", "(JI)V", putIndexed<jlong, int64, &tPack::putInt64At>),
    jcNative("putGUIDAt", "(Lcom/orvan/velmora/GUID;I)V", JNI_Pack_putGUIDAt),
    jcNative("putDoubleAt", "(DI)V", putIndexed<jdouble, double, &tPack::putFloat64At>),
    jcNative("putStringAt", "(Ljava/lang/String;I)V", JNI_Pack_putStringAt),
    jcNative("getIndKey", "(I)I", JNI_Pack_getIndKey),
    jcNative("hasItem", "(I)Z", JNI_Pack_hasItem),
    jcNative("getItemSize", "(I)I", JNI_Pack_getItemSize),
    jcNative("getItemType", "(I)I", JNI_Pack_getItemType),
    jcNative("getItemData", "(II)[B", JNI_Pack_getItemData),
    jcNative("getPackage", "(I)Lcom/orvan/velmora/Pack;", JNI_Pack_getPackage),
    jcNative("getBoolean", "(I)Z", getKeyed<jboolean, int, &tPack::getBool>),
    jcNative("getByte", "(I)B", getKeyed<jbyte, int8_t, &tPack::getInt8>),
    jcNative("getShort", "(I)S", getKeyed<jshort, int16_t, &tPack::getInt16>),
    jcNative("getInt", "(I)I", getKeyed<jint, int32, &tPack::getInt32>),
    jcNative("getIntArray", "(I)[I", JNI_Pack_getIntArray),
    jcNative("getLong", "(I)J", getKeyed<jlong, int64, &tPack::getInt64>),
    jcNative("getGUID", "(I)Lcom/orvan/velmora/GUID;", JNI_Pack_getGUID),
    jcNative("getDouble", "(I)D", getKeyed<jdouble, double, &tPack::getFloat64>),
    jcNative("getString", "(I)Ljava/lang/String;", JNI_Pack_getString),
    jcNative("deleteItem", "(I)V", JNI_Pack_deleteItem),
    jcNative("putItemData", "(II[B)V", JNI_Pack_putItemData),
    jcNative("putPackage", "(ILcom/orvan/velmora/Pack;)V", JNI_Pack_putPackage),
    jcNative("putBoolean", "(IZ)V", putKeyed<jboolean, int, &tPack::putBool>),
    jcNative("putByte", "(IB)V", putKeyed<jbyte, int8_t, &tPack::putInt8>),
    jcNative("putShort", "(IS)V", putKeyed<jshort, int16_t, &tPack::putInt16>),
    jcNative("putInt", "(II)V", putKeyed<jint, int32, &tPack::putInt32>),
    jcNative("putLong", "(IJ)V", putKeyed<jlong, int64, &tPack::putInt64>),
    jcNative("putGUID", "(ILcom/orvan/velmora/GUID;)V", JNI_Pack_putGUID),
    jcNative("putDouble", "(ID)V", putKeyed<jdouble, double, &tPack::putFloat64>),
    jcNative("putString", "(ILjava/lang/String;)V", JNI_Pack_putString),
    jcNative("putIntArray", "(I[I)V", JNI_Pack_putIntArray),
    jcNative("swap", "(Z)V", JNI_Pack_swap),
    jcNative("toString", "()Ljava/lang/String;", JNI_Pack_toString),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Pack", "(J)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

using tPackWrapper = CJavaWrapper<COrvanPackage, g_JNIClassRegistration>;

void JNICALL JNI_Pack_finalizeNative(JNIEnv* env, jobject self) { tPackWrapper::finalizeNative(env, self); }

}  // namespace

int createJava_Pack(JNIEnv* env, COrvanPackage* package, jobject* out) {
  return tPackWrapper::wrap(env, package, out);
}

int getCOrvanPackageFromPack(JNIEnv* env, jobject pack, COrvanPackage** out) {
  return tPackWrapper::getNative(env, pack, out);
}

int setPackNativeObject(JNIEnv* env, jobject pack, COrvanPackage* package) {
  return tPackWrapper::setNative(env, pack, package);
}

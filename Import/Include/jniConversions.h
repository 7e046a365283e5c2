// Conversions between the system's native values and Java objects, for the
// Java bridge, the class library's calls into Java and the native-call
// bracket (jniNativeCall.h).
//
// Every function takes the calling thread's environment first, returns 1
// for success and 0 for failure, and hands Java results out as new local
// references through its out-parameter. Objects built through a
// constructor are made with newJavaObject (jniJavaHost.h) and so count for
// the garbage-collection schedule; strings and arrays are made directly.
// Borrowed contents of Java arrays are given back without copying anything
// back to Java. A conversion that fills a native set or vector empties it
// first unless said otherwise; one that fills a Java array stops at the
// first element that fails.
//
// Null arguments are never dereferenced: where a function says nothing of
// them, a null Java object, array or pack makes it fail without an error.
//
// Errors recorded (uerErrors.h), and only these: 505 (not a Date), 51012
// (null GUID), 1003 (failed "intValue", a pack shorter than four bytes or
// otherwise not convertible), 1000 (no memory for a record list). A Java
// exception raised by a failing JNI call (a class that cannot be found, no
// memory in Java) stays pending for the caller.
//
// Concurrency: any thread attached to the virtual machine, with its own
// environment. The Java classes used are looked up once per process, on
// first use (a failed lookup is tried again next time).

#ifndef JNI_CONVERSIONS_H
#define JNI_CONVERSIONS_H

#include <jni.h>

#include "ItemIdentifier.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CXString;
class IPack;
template <typename T>
class CStdArray;
template <typename T>
class CStdSet;
template <typename T>
class CStdVector;
template <typename T, int N>
class CSimpleListOf;

// The basic Java classes, by the number that indexes their table: boxes
// (built through their one-value constructor) and arrays.
enum tJavaBasicType : int {
  kjniBoolean = 0,        // java/lang/Boolean (Z)V
  kjniBooleanArray = 1,   // [Z
  kjniByte = 2,           // java/lang/Byte (B)V
  kjniByteArray = 3,      // [B
  kjniCharacter = 4,      // java/lang/Character (C)V
  kjniCharArray = 5,      // [C
  kjniShort = 6,          // java/lang/Short (S)V
  kjniShortArray = 7,     // [S
  kjniInteger = 8,        // java/lang/Integer (I)V
  kjniIntArray = 9,       // [I
  kjniLong = 10,          // java/lang/Long (J)V
  kjniLongArray = 11,     // [J
  kjniFloat = 12,         // java/lang/Float (F)V
  kjniFloatArray = 13,    // [F
  kjniDouble = 14,        // java/lang/Double (D)V
  kjniDoubleArray = 15,   // [D
  kjniString = 16,        // java/lang/String
  kjniStringArray = 17,   // [Ljava/lang/String;
  kjniIntegerArray = 18,  // [Ljava/lang/Integer;
  kjniBasicTypeCount = 19
};

// ---- Class lookups. Each hands out a global reference that stays valid for
// the life of the process; every out-parameter but the class may be null.

// A type outside the table fails.
int getJavaClass(JNIEnv* env, tJavaBasicType type, jclass* out);
// The same, and the row's constructor (null for arrays and String).
int getJavaBasicClass(JNIEnv* env, tJavaBasicType type, jclass* out, jmethodID* constructor);
// com/orvan/velmora/GUID: constructor (JIIIIIIIIII)V, fields m_data1 (J),
// m_data2 and m_data3 (I), m_data4 ([B).
int getJavaGUIDClass(JNIEnv* env, jclass* out, jmethodID* constructor, jfieldID* data1, jfieldID* data2,
                     jfieldID* data3, jfieldID* data4);
// com/orvan/velmora/utils/JPack: constructor ([B)V, field coreData ([B), the
// pack in its external (big-endian) form.
int getJavaJPackClass(JNIEnv* env, jclass* out, jmethodID* constructor, jfieldID* coreData);
// com/orvan/velmora/UserContextData: constructor (Lcom/orvan/velmora/utils/JPack;)V.
int getJavaUserContextDataClass(JNIEnv* env, jclass* out, jmethodID* constructor);
// java/util/Date: constructor (J)V in milliseconds since 1970 UTC, method
// getTime ()J.
int getDateClass(JNIEnv* env, jclass* out, jmethodID* constructor, jmethodID* getTime);

// ---- Texts. CXString keeps CR as its only line separator; Java texts use
// LF. Only what goes to Java is changed, never the native text.

// The Java string's UTF-16 units, composed to NFC, replace the text; line
// feeds stay. A null string succeeds and leaves the text unchanged. Fails
// when the characters cannot be had.
int to_CXString(JNIEnv* env, jstring text, CXString* out);
// A Java string of the text's units in which every CR became LF.
int to_jstring(JNIEnv* env, const CXString& text, jstring* out);
// to_CXString, then the first "UTF-8" becomes "UTF-16" when it lies after
// the first character and before the first ">" (an XML declaration). A
// null `text` or string succeeds and leaves the text unchanged.
int to_xml_CXString(JNIEnv* env, const jstring* text, CXString* out);
// On a copy of the text, the first "UTF-16" becomes "UTF-8" under the same
// condition; then to_jstring.
int to_xml_jstring(JNIEnv* env, const CXString& text, jstring* out);
// For XML that is parsed from its UTF-8 bytes (pack XML): to_CXString,
// then the first "UTF-16" becomes "UTF-8" under the same condition, so
// that the declaration names the bytes the parser is handed. A null
// string fails.
int to_utf8_xml_CXString(JNIEnv* env, jstring text, CXString* out);
// For XML that Java keeps as its own text: on a copy of the text, the
// first "UTF-8" becomes "UTF-16" under the same condition, since a Java
// string is UTF-16; then to_jstring.
int to_utf16_xml_jstring(JNIEnv* env, const CXString& text, jstring* out);

// ---- Dates: native dates are unsigned seconds since 1970 UTC.

// The Date's milliseconds plus 500, divided by 1000, as 32 bits. An object
// that is not a java.util.Date is error 505; a null one fails.
int to_date(JNIEnv* env, jobject date, unsigned int* out);
// to_date for a value that is stored: a Date whose rounded seconds fall
// outside 0 to 4294967295 (before 1970 or after 2106-02-07 06:28:15 UTC)
// is error 28, since 32 bits would keep another date.
int to_storableDate(JNIEnv* env, jobject date, unsigned int* out);
// A new Date of seconds times 1000 milliseconds.
int to_jdate(JNIEnv* env, unsigned int seconds, jobject* out);

// ---- GUIDs. The Java form holds the first field as an unsigned long, the
// second and third as unsigned ints and the last eight bytes in an array.

// A null object is error 51012; a null or short m_data4 fails.
int to_GUID(JNIEnv* env, jobject guid, _GUID* out);
int to_jGUID(JNIEnv* env, const _GUID& guid, jobject* out);
// An array of `count` null GUID references.
int newJavaGUIDArray(JNIEnv* env, unsigned int count, jobjectArray* out);
// One converted element per member, in the container's order.
int to_jGUIDArray(JNIEnv* env, CStdSet<_GUID>& guids, jobjectArray* out);
int to_jGUIDArrayFromVector(JNIEnv* env, CStdVector<_GUID>& guids, jobjectArray* out);
// Each element converted and added; a null array or a null element fails.
int to_GUIDSet(JNIEnv* env, jobjectArray guids, CStdSet<_GUID>* out);

// ---- Packs travel to Java in their external form and live in host order.

// A copy of the pack, in external order, in a new JPack.
int to_JPack(JNIEnv* env, IPack* pack, jobject* out);
// A new pack (components factory) of the JPack's bytes in host order, with
// one reference for the caller. A null object or coreData fails; a pack
// that cannot be converted (fewer than four bytes included) is error 1003.
// Nothing is handed out on failure.
int to_IPack(JNIEnv* env, jobject jpack, IPack** out);
// to_JPack, then a new UserContextData holding it.
int to_jUserContextData(JNIEnv* env, IPack* pack, jobject* out);

// ---- Boxed values

int to_jBoolean(JNIEnv* env, int value, jobject* out);  // value != 0
int to_jInteger(JNIEnv* env, int value, jobject* out);
int to_jLong(JNIEnv* env, long long value, jobject* out);
int to_jDouble(JNIEnv* env, double value, jobject* out);
// The number's intValue(); a null object, a missing method or a Java
// exception during the call (cleared) is error 1003.
int to_int32FromNumber(JNIEnv* env, jobject number, int* out);

// ---- Integer arrays and collections. Unsigned values keep their 32 bits,
// so those from 2^31 on become negative Java ints.

// A null array gives an empty array and succeeds.
int to_int32Array(JNIEnv* env, jintArray values, CStdArray<int>* out);
// Appends to what the list holds; a null array empties the list and
// succeeds.
int to_float64Array(JNIEnv* env, jdoubleArray values, CSimpleListOf<double, 128>* out);
// A null array fails, here and below.
int to_int32Vector(JNIEnv* env, jintArray values, CStdVector<int>* out);
int to_int32Set(JNIEnv* env, jintArray values, CStdSet<int>* out);
// Exactly two elements: catalog identifier, record identifier.
int to_itemIdentifier(JNIEnv* env, jintArray values, tItemIdentifier* out);
// Pairs of consecutive elements; an odd last element is ignored.
int to_itemIdentifierVector(JNIEnv* env, jintArray values, CStdVector<tItemIdentifier>* out);
int to_itemIdentifierSet(JNIEnv* env, jintArray values, CStdSet<tItemIdentifier>* out);
// Two signed 32-bit values, as to_int32RecordList hands them out.
struct tInt32Record {
  int32 first;
  int32 second;
};
// A new block of *count records of consecutive element pairs, which the
// caller frees with ommDisposePtr (ommMemory.h). A null array or an odd
// length fails with *out null and *count 0; no memory is error 1000.
int to_int32RecordList(JNIEnv* env, jintArray values, tInt32Record** out, unsigned int* count);
// The bytes copied; a null array fails.
int to_StdArray(JNIEnv* env, jbyteArray bytes, CStdArray<unsigned char>* out);

int to_jbyteArray(JNIEnv* env, const CStdArray<unsigned char>& bytes, jbyteArray* out);
// `count` values from `values` (which may be null when count is 0).
int to_jintArrayFromInt32Array(JNIEnv* env, const int* values, unsigned int count, jintArray* out);
int to_jintArrayFromInt32Vector(JNIEnv* env, CStdVector<int>& values, jintArray* out);
int to_jintArrayFromUint32Vector(JNIEnv* env, CStdVector<unsigned int>& values, jintArray* out);
// Sets give their own order.
int to_jintArrayFromInt32Set(JNIEnv* env, CStdSet<int>& values, jintArray* out);
int to_jintArrayFromUint32Set(JNIEnv* env, CStdSet<unsigned int>& values, jintArray* out);
int to_jlongArrayFromInt64Set(JNIEnv* env, CStdSet<long long>& values, jlongArray* out);
// Catalog then record identifier, per identifier.
int to_jintArrayFromItemIdentifierVector(JNIEnv* env, CStdVector<tItemIdentifier>& items, jintArray* out);
int to_jintArrayFromItemIdentifier(JNIEnv* env, const tItemIdentifier& item, jintArray* out);

// ---- Object and string arrays

// A java.lang.Object array of the vector's references, in order.
int to_jObjectArrayFromVector(JNIEnv* env, CStdVector<jobject>& objects, jobjectArray* out);
// An array of `count` null String references.
int newJavaStringArray(JNIEnv* env, unsigned int count, jobjectArray* out);
// One to_jstring per member, in the container's order.
int to_jstringArrayFromVector(JNIEnv* env, CStdVector<CXString>& texts, jobjectArray* out);
int to_jstringArrayFromSet(JNIEnv* env, CStdSet<CXString>& texts, jobjectArray* out);
// The set is emptied; a null array gives the empty set; a null element
// fails.
int to_CXStringSetFromArray(JNIEnv* env, jobjectArray texts, CStdSet<CXString>* out);

#endif  // JNI_CONVERSIONS_H

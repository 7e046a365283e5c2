// The conversions between native values and Java objects, against a real
// virtual machine and the fixture classes of the Java API. Each case runs
// in a child process of its own (JavaTestSupport.h).

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CSimpleListOf.h"
#include "CStdArray.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "JavaTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "ommMemory.h"

namespace {

class JNIConversions : public JavaHostTest {
 protected:
  void SetUp() override {
    JavaHostTest::SetUp();
    writeConfig();
  }
};

std::u16string nativeUnits(const CXString& text) {
  u32 length = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&length);
  return std::u16string(reinterpret_cast<const char16_t*>(units), length);
}

CXString utf16(const std::u16string& units) {
  CXString text;
  text.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return text;
}

std::vector<jint> intsOf(JNIEnv* env, jintArray array) {
  std::vector<jint> values(size_t(env->GetArrayLength(array)));
  env->GetIntArrayRegion(array, 0, jsize(values.size()), values.data());
  return values;
}

jintArray newInts(JNIEnv* env, const std::vector<jint>& values) {
  const jintArray array = env->NewIntArray(jsize(values.size()));
  env->SetIntArrayRegion(array, 0, jsize(values.size()), values.data());
  return array;
}

std::string bytesOf(JNIEnv* env, jbyteArray array) {
  std::string bytes(size_t(env->GetArrayLength(array)), '\0');
  env->GetByteArrayRegion(array, 0, jsize(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
  return bytes;
}

jobject fieldOf(JNIEnv* env, jobject object, const char* name, const char* signature) {
  const jclass type = env->GetObjectClass(object);
  return env->GetObjectField(object, env->GetFieldID(type, name, signature));
}

// A java.util.Date of the milliseconds.
jobject newDate(JNIEnv* env, jlong milliseconds) {
  const jclass dateClass = env->FindClass("java/util/Date");
  const jobject date = env->NewObject(dateClass, env->GetMethodID(dateClass, "<init>", "(J)V"), milliseconds);
  env->DeleteLocalRef(dateClass);
  return date;
}

long long callLong(JNIEnv* env, jobject object, const char* method) {
  const jclass type = env->GetObjectClass(object);
  return env->CallLongMethod(object, env->GetMethodID(type, method, "()J"));
}

bool sameGUID(const _GUID& a, const _GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(JNIConversions, TextsChangeLineEndsOnlyTowardsJava) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);

    const CXString native = utf16(u"a\r\nb\rc");
    jstring java = nullptr;
    ASSERT_EQ(1, to_jstring(env, native, &java));
    EXPECT_EQ(u"a\n\nb\nc", javaText(env, java));
    EXPECT_EQ(u"a\r\nb\rc", nativeUnits(native));

    // From Java: composed to NFC, line feeds kept.
    CXString back;
    ASSERT_EQ(1, to_CXString(env, newJavaText(env, u"e\u0301\nx"), &back));
    EXPECT_EQ(u"\u00e9\nx", nativeUnits(back));

    // A null string succeeds and changes nothing.
    EXPECT_EQ(1, to_CXString(env, nullptr, &back));
    EXPECT_EQ(u"\u00e9\nx", nativeUnits(back));
  });
}

TEST_F(JNIConversions, XMLTextsSwapTheDeclaredEncodingOnlyInsideTheDeclaration) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    struct tCase {
      std::u16string native, java;
    };
    const tCase toJava[] = {
        {u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>UTF-16</a>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>UTF-16</a>"},
        {u"encoding UTF-16 without a tag end", u"encoding UTF-16 without a tag end"},
        {u"UTF-16<a/>", u"UTF-16<a/>"},
        {u"<a>UTF-16</a>", u"<a>UTF-16</a>"},
        {u"<?xml encoding='UTF-16'?>\r<a/>", u"<?xml encoding='UTF-8'?>\n<a/>"},
    };
    for (const tCase& c : toJava) {
      jstring java = nullptr;
      ASSERT_EQ(1, to_xml_jstring(env, utf16(c.native), &java));
      EXPECT_EQ(c.java, javaText(env, java));
    }

    const tCase fromJava[] = {
        {u"<?xml encoding='UTF-16'?><a>UTF-8</a>", u"<?xml encoding='UTF-8'?><a>UTF-8</a>"},
        {u"UTF-8<a/>", u"UTF-8<a/>"},
        {u"<a>UTF-8</a>", u"<a>UTF-8</a>"},
    };
    for (const tCase& c : fromJava) {
      const jstring java = newJavaText(env, c.java);
      CXString native;
      ASSERT_EQ(1, to_xml_CXString(env, &java, &native));
      EXPECT_EQ(c.native, nativeUnits(native));
    }

    // A null string leaves the text alone, its declaration included.
    CXString kept = utf16(u"<?xml encoding='UTF-8'?>");
    const jstring none = nullptr;
    EXPECT_EQ(1, to_xml_CXString(env, &none, &kept));
    EXPECT_EQ(u"<?xml encoding='UTF-8'?>", nativeUnits(kept));
  });
}

// Pack XML: Java holds it declared UTF-16 and the pack parser reads its
// UTF-8 bytes, so each way declares what the text then is.
TEST_F(JNIConversions, PackXMLIsDeclaredUTF16InJavaAndUTF8ForTheParser) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    struct tCase {
      std::u16string parsed, java;
    };
    const tCase cases[] = {
        {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<a>UTF-8</a>",
         u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a>UTF-8</a>"},
        {u"UTF-8<a/>", u"UTF-8<a/>"},
        {u"<a>UTF-8</a>", u"<a>UTF-8</a>"},
        {u"encoding UTF-8 without a tag end", u"encoding UTF-8 without a tag end"},
    };
    for (const tCase& c : cases) {
      jstring java = nullptr;
      ASSERT_EQ(1, to_utf16_xml_jstring(env, utf16(c.parsed), &java));
      EXPECT_EQ(c.java, javaText(env, java));
      CXString parsed;
      ASSERT_EQ(1, to_utf8_xml_CXString(env, java, &parsed));
      std::u16string expected = c.parsed;
      for (char16_t& unit : expected) unit = unit == u'\r' ? u'\n' : unit;
      EXPECT_EQ(expected, nativeUnits(parsed)) << "line feeds stay";
    }
    CXString none;
    EXPECT_EQ(0, to_utf8_xml_CXString(env, nullptr, &none));
  });
}

TEST_F(JNIConversions, StringArraysKeepTheContainersOrder) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    CStdVector<CXString> vector;
    for (const char* text : {"zeta", "alpha", "mid\rline"}) vector.add(CXString(text));
    jobjectArray array = nullptr;
    ASSERT_EQ(1, to_jstringArrayFromVector(env, vector, &array));
    ASSERT_EQ(3, env->GetArrayLength(array));
    const std::u16string expected[] = {u"zeta", u"alpha", u"mid\nline"};
    for (jsize i = 0; i < 3; ++i)
      EXPECT_EQ(expected[i], javaText(env, static_cast<jstring>(env->GetObjectArrayElement(array, i))));

    CStdSet<CXString> set;
    ASSERT_EQ(1, to_CXStringSetFromArray(env, array, &set));
    EXPECT_EQ(3u, set.size());
    EXPECT_EQ(1, set.contains(utf16(u"mid\nline")));  // what comes from Java keeps LF
    jobjectArray fromSet = nullptr;
    ASSERT_EQ(1, to_jstringArrayFromSet(env, set, &fromSet));
    CStdSet<CXString>::CIterator it;
    set.iterator(&it);
    CXString member;
    for (jsize i = 0; it.next(&member); ++i)
      EXPECT_EQ(nativeUnits(member), javaText(env, static_cast<jstring>(env->GetObjectArrayElement(fromSet, i))));

    // A null array is the empty set; a null element fails.
    EXPECT_EQ(1, to_CXStringSetFromArray(env, nullptr, &set));
    EXPECT_EQ(0u, set.size());
    jobjectArray withNull = nullptr;
    ASSERT_EQ(1, newJavaStringArray(env, 2, &withNull));
    env->SetObjectArrayElement(withNull, 0, newJavaText(env, u"x"));
    EXPECT_EQ(0, to_CXStringSetFromArray(env, withNull, &set));
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

TEST_F(JNIConversions, DatesRoundToTheNearestSecond) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    struct tCase {
      jlong milliseconds;
      unsigned seconds;
    };
    for (const tCase c : {tCase{1999, 2}, tCase{1499, 1}, tCase{1500, 2}, tCase{4294967295000LL, 4294967295u}}) {
      unsigned seconds = 0;
      ASSERT_EQ(1, to_date(env, newDate(env, c.milliseconds), &seconds));
      EXPECT_EQ(c.seconds, seconds) << c.milliseconds;
    }
    jobject date = nullptr;
    ASSERT_EQ(1, to_jdate(env, 4294967295u, &date));
    EXPECT_EQ(4294967295000LL, callLong(env, date, "getTime"));

    unsigned seconds = 7;
    EXPECT_EQ(0, to_date(env, newJavaText(env, u"not a date"), &seconds));
    EXPECT_EQ(505u, takeError());
    EXPECT_EQ(7u, seconds);
  });
}

// A stored date keeps 32 bits of seconds: dates whose rounded seconds fall
// outside them are refused instead of wrapping round to another date.
TEST_F(JNIConversions, StorableDatesAreThoseThirtyTwoBitsOfSecondsHold) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    const struct {
      jlong milliseconds;
      int result;
      unsigned seconds;
    } cases[] = {
        {-500, 1, 0},
        {499, 1, 0},
        {1999, 1, 2},
        {4294967295LL * 1000 + 499, 1, 4294967295u},
        {-501, 0, 7},
        {-86400000LL, 0, 7},
        {4294967295LL * 1000 + 500, 0, 7},
        {8640000000000000LL, 0, 7},
    };
    for (const auto& c : cases) {
      unsigned seconds = 7;
      EXPECT_EQ(c.result, to_storableDate(env, newDate(env, c.milliseconds), &seconds)) << c.milliseconds;
      EXPECT_EQ(c.seconds, seconds) << c.milliseconds;
      EXPECT_EQ(c.result ? 0u : 28u, takeError()) << c.milliseconds;
    }
    unsigned seconds = 7;
    EXPECT_EQ(0, to_storableDate(env, newJavaText(env, u"not a date"), &seconds));
    EXPECT_EQ(505u, takeError());
  });
}

TEST_F(JNIConversions, GUIDsRoundTripWithAllBitsSet) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    const _GUID full = {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    jobject java = nullptr;
    ASSERT_EQ(1, to_jGUID(env, full, &java));
    jclass guidClass;
    jfieldID data1, data2, data3, data4;
    ASSERT_EQ(1, getJavaGUIDClass(env, &guidClass, nullptr, &data1, &data2, &data3, &data4));
    EXPECT_EQ(4294967295LL, env->GetLongField(java, data1));
    EXPECT_EQ(65535, env->GetIntField(java, data2));
    EXPECT_EQ(65535, env->GetIntField(java, data3));
    _GUID back = {};
    ASSERT_EQ(1, to_GUID(env, java, &back));
    EXPECT_TRUE(sameGUID(full, back));

    const _GUID mixed = {0x80000001, 0x8002, 0x0003, {0x00, 0x80, 0x7F, 0xFE, 0x01, 0x02, 0x03, 0x04}};
    ASSERT_EQ(1, to_jGUID(env, mixed, &java));
    ASSERT_EQ(1, to_GUID(env, java, &back));
    EXPECT_TRUE(sameGUID(mixed, back));

    // A null GUID is error 51012; a GUID without its last bytes fails.
    EXPECT_EQ(0, to_GUID(env, nullptr, &back));
    EXPECT_EQ(51012u, takeError());
    env->SetObjectField(java, data4, nullptr);
    EXPECT_EQ(0, to_GUID(env, java, &back));
    env->SetObjectField(java, data4, env->NewByteArray(7));
    EXPECT_EQ(0, to_GUID(env, java, &back));
    EXPECT_TRUE(sameGUID(mixed, back));
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

TEST_F(JNIConversions, ThreadsThatMeetAClassFirstTogetherShareOneLookup) {
  inOwnProcess([] {
    ASSERT_NE(nullptr, attachedEnv());
    std::vector<std::thread> threads;
    std::atomic<int> converted{0};
    for (u32 n = 0; n < 4; ++n)
      threads.emplace_back([&converted, n] {
        JNIEnv* env = nullptr;
        ASSERT_EQ(1, jniAttachCurrentThread(&env));
        const _GUID guid = {n, 1, 2, {3, 4, 5, 6, 7, 8, 9, u8(n)}};
        for (int i = 0; i < 50; ++i) {
          jobject java = nullptr;
          _GUID back = {};
          if (to_jGUID(env, guid, &java) && to_GUID(env, java, &back) && sameGUID(guid, back)) ++converted;
          env->DeleteLocalRef(java);
        }
        EXPECT_EQ(1, jniDetachCurrentThread());
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(200, converted);
  });
}

TEST_F(JNIConversions, GUIDArraysKeepTheContainersOrder) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    CStdVector<_GUID> vector;
    for (u32 first : {3u, 1u, 2u}) vector.add(_GUID{first, 0, 0, {0, 0, 0, 0, 0, 0, 0, u8(first)}});
    jobjectArray array = nullptr;
    ASSERT_EQ(1, to_jGUIDArrayFromVector(env, vector, &array));
    ASSERT_EQ(3, env->GetArrayLength(array));
    for (jsize i = 0; i < 3; ++i) {
      _GUID element, expected;
      ASSERT_EQ(1, to_GUID(env, env->GetObjectArrayElement(array, i), &element));
      vector.get(unsigned(i), &expected);
      EXPECT_TRUE(sameGUID(expected, element)) << i;
    }

    CStdSet<_GUID> set;
    ASSERT_EQ(1, to_GUIDSet(env, array, &set));
    EXPECT_EQ(3u, set.size());
    jobjectArray fromSet = nullptr;
    ASSERT_EQ(1, to_jGUIDArray(env, set, &fromSet));
    CStdSet<_GUID>::CIterator it;
    set.iterator(&it);
    _GUID member;
    for (jsize i = 0; it.next(&member); ++i) {
      _GUID element;
      ASSERT_EQ(1, to_GUID(env, env->GetObjectArrayElement(fromSet, i), &element));
      EXPECT_TRUE(sameGUID(member, element)) << i;
    }

    // A null element fails (error 51012); a null array fails.
    jobjectArray withNull = nullptr;
    ASSERT_EQ(1, newJavaGUIDArray(env, 1, &withNull));
    EXPECT_EQ(0, to_GUIDSet(env, withNull, &set));
    EXPECT_EQ(51012u, takeError());
    EXPECT_EQ(0, to_GUIDSet(env, nullptr, &set));
  });
}

TEST_F(JNIConversions, BoxesAndNumbers) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    jobject box = nullptr;
    int value = 0;
    ASSERT_EQ(1, to_jInteger(env, -5, &box));
    EXPECT_EQ("java.lang.Integer", javaClassName(env, box));
    ASSERT_EQ(1, to_int32FromNumber(env, box, &value));
    EXPECT_EQ(-5, value);
    ASSERT_EQ(1, to_jLong(env, 0x100000007LL, &box));
    EXPECT_EQ(0x100000007LL, callLong(env, box, "longValue"));
    ASSERT_EQ(1, to_jDouble(env, 2.75, &box));
    ASSERT_EQ(1, to_int32FromNumber(env, box, &value));
    EXPECT_EQ(2, value);
    ASSERT_EQ(1, to_jBoolean(env, 7, &box));
    const jclass booleanClass = env->GetObjectClass(box);
    EXPECT_TRUE(env->CallBooleanMethod(box, env->GetMethodID(booleanClass, "booleanValue", "()Z")));

    // An object without intValue is error 1003, with no exception left.
    value = 9;
    EXPECT_EQ(0, to_int32FromNumber(env, newJavaText(env, u"12"), &value));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ(9, value);
    EXPECT_FALSE(env->ExceptionCheck());

    jclass type = nullptr;
    EXPECT_EQ(0, getJavaClass(env, tJavaBasicType(kjniBasicTypeCount), &type));
    ASSERT_EQ(1, getJavaClass(env, kjniIntegerArray, &type));
    EXPECT_TRUE(env->IsInstanceOf(env->NewObjectArray(0, env->FindClass("java/lang/Integer"), nullptr), type));
  });
}

TEST_F(JNIConversions, IntegerArraysAndItemIdentifiers) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    jintArray java = nullptr;

    // Unsigned values keep their bits; sets give their own order.
    CStdSet<unsigned int> unsignedSet;
    for (unsigned v : {4294967295u, 1u, 2147483648u}) unsignedSet.add(v);
    ASSERT_EQ(1, to_jintArrayFromUint32Set(env, unsignedSet, &java));
    EXPECT_EQ((std::vector<jint>{1, INT32_MIN, -1}), intsOf(env, java));
    CStdVector<unsigned int> unsignedVector;
    for (unsigned v : {4294967295u, 7u}) unsignedVector.add(v);
    ASSERT_EQ(1, to_jintArrayFromUint32Vector(env, unsignedVector, &java));
    EXPECT_EQ((std::vector<jint>{-1, 7}), intsOf(env, java));

    // Pairs: an odd last element is ignored.
    CStdVector<tItemIdentifier> items;
    ASSERT_EQ(1, to_itemIdentifierVector(env, newInts(env, {1, 10, 1, 11, 2}), &items));
    ASSERT_EQ(2u, items.size());
    tItemIdentifier item;
    items.get(1, &item);
    EXPECT_EQ((tItemIdentifier{1, 11}), item);
    ASSERT_EQ(1, to_jintArrayFromItemIdentifierVector(env, items, &java));
    EXPECT_EQ((std::vector<jint>{1, 10, 1, 11}), intsOf(env, java));
    CStdSet<tItemIdentifier> itemSet;
    ASSERT_EQ(1, to_itemIdentifierSet(env, newInts(env, {2, 5, 1, 9, 2, 5}), &itemSet));
    EXPECT_EQ(2u, itemSet.size());

    ASSERT_EQ(1, to_itemIdentifier(env, newInts(env, {4, -8}), &item));
    EXPECT_EQ((tItemIdentifier{4, -8}), item);
    EXPECT_EQ(0, to_itemIdentifier(env, newInts(env, {4, 8, 9}), &item));
    ASSERT_EQ(1, to_jintArrayFromItemIdentifier(env, item, &java));
    EXPECT_EQ((std::vector<jint>{4, -8}), intsOf(env, java));

    tInt32Record* records = nullptr;
    unsigned count = 0;
    ASSERT_EQ(1, to_int32RecordList(env, newInts(env, {1, 2, 3, 4}), &records, &count));
    ASSERT_EQ(2u, count);
    EXPECT_EQ(3, records[1].first);
    EXPECT_EQ(4, records[1].second);
    ommDisposePtr(records);
    EXPECT_EQ(0, to_int32RecordList(env, newInts(env, {1, 2, 3}), &records, &count));
    EXPECT_EQ(nullptr, records);
    EXPECT_EQ(0u, count);

    // The plain forms, in order.
    CStdVector<int> ints;
    ASSERT_EQ(1, to_int32Vector(env, newInts(env, {5, -1, 5}), &ints));
    EXPECT_EQ(3u, ints.size());
    ASSERT_EQ(1, to_jintArrayFromInt32Vector(env, ints, &java));
    EXPECT_EQ((std::vector<jint>{5, -1, 5}), intsOf(env, java));
    CStdSet<int> intSet;
    ASSERT_EQ(1, to_int32Set(env, newInts(env, {5, -1, 5}), &intSet));
    ASSERT_EQ(1, to_jintArrayFromInt32Set(env, intSet, &java));
    EXPECT_EQ((std::vector<jint>{-1, 5}), intsOf(env, java));
    CStdArray<int> array;
    ASSERT_EQ(1, to_int32Array(env, newInts(env, {8, 9}), &array));
    ASSERT_EQ(1, to_jintArrayFromInt32Array(env, array.elements, array.count, &java));
    EXPECT_EQ((std::vector<jint>{8, 9}), intsOf(env, java));
    ASSERT_EQ(1, to_int32Array(env, nullptr, &array));
    EXPECT_EQ(0u, array.count);

    CStdSet<long long> longs;
    for (long long v : {1LL << 40, -3LL}) longs.add(v);
    jlongArray longArray = nullptr;
    ASSERT_EQ(1, to_jlongArrayFromInt64Set(env, longs, &longArray));
    std::vector<jlong> longValues(2);
    env->GetLongArrayRegion(longArray, 0, 2, longValues.data());
    EXPECT_EQ((std::vector<jlong>{-3, 1LL << 40}), longValues);
  });
}

TEST_F(JNIConversions, DoublesBytesAndObjects) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    CSimpleListOf<double, 128> doubles;
    doubles.append(0.5);
    const jdoubleArray javaDoubles = env->NewDoubleArray(2);
    const jdouble values[] = {1.25, -2};
    env->SetDoubleArrayRegion(javaDoubles, 0, 2, values);
    ASSERT_EQ(1, to_float64Array(env, javaDoubles, &doubles));  // appended
    ASSERT_EQ(3, doubles.count);
    double last = 0;
    doubles.get(2, &last);
    EXPECT_EQ(-2, last);
    ASSERT_EQ(1, to_float64Array(env, nullptr, &doubles));
    EXPECT_EQ(0, doubles.count);

    CStdArray<unsigned char> bytes;
    ASSERT_EQ(1, bytes.initialize(3));
    bytes.elements[0] = 0;
    bytes.elements[1] = 0x80;
    bytes.elements[2] = 0xFF;
    jbyteArray javaBytes = nullptr;
    ASSERT_EQ(1, to_jbyteArray(env, bytes, &javaBytes));
    EXPECT_EQ(std::string("\x00\x80\xFF", 3), bytesOf(env, javaBytes));
    CStdArray<unsigned char> back;
    ASSERT_EQ(1, to_StdArray(env, javaBytes, &back));
    ASSERT_EQ(3u, back.count);
    EXPECT_EQ(0, std::memcmp(bytes.elements, back.elements, 3));

    CStdVector<jobject> objects;
    objects.add(newJavaText(env, u"first"));
    objects.add(nullptr);
    objects.add(javaBytes);
    jobjectArray array = nullptr;
    ASSERT_EQ(1, to_jObjectArrayFromVector(env, objects, &array));
    ASSERT_EQ(3, env->GetArrayLength(array));
    EXPECT_EQ(u"first", javaText(env, static_cast<jstring>(env->GetObjectArrayElement(array, 0))));
    EXPECT_EQ(nullptr, env->GetObjectArrayElement(array, 1));
    EXPECT_TRUE(env->IsSameObject(javaBytes, env->GetObjectArrayElement(array, 2)));
  });
}

TEST_F(JNIConversions, NullObjectsAndArraysFailCleanly) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    unsigned seconds = 0;
    IPack* pack = nullptr;
    CStdArray<unsigned char> bytes;
    CStdVector<int> ints;
    CStdSet<int> intSet;
    CStdVector<tItemIdentifier> items;
    CStdSet<tItemIdentifier> itemSet;
    tItemIdentifier item;
    int number = 0;
    EXPECT_EQ(0, to_date(env, nullptr, &seconds));
    EXPECT_EQ(0, to_IPack(env, nullptr, &pack));
    EXPECT_EQ(nullptr, pack);
    EXPECT_EQ(0, to_StdArray(env, nullptr, &bytes));
    EXPECT_EQ(0, to_int32Vector(env, nullptr, &ints));
    EXPECT_EQ(0, to_int32Set(env, nullptr, &intSet));
    EXPECT_EQ(0, to_itemIdentifierVector(env, nullptr, &items));
    EXPECT_EQ(0, to_itemIdentifierSet(env, nullptr, &itemSet));
    EXPECT_EQ(0, to_itemIdentifier(env, nullptr, &item));
    EXPECT_EQ(0u, takeError());  // none of these records an error
    EXPECT_EQ(0, to_int32FromNumber(env, nullptr, &number));
    EXPECT_EQ(1003u, takeError());
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

TEST_F(JNIConversions, PacksCrossInTheExternalOrder) {
  inOwnProcess([] {
    JNIEnv* env = attachedEnv();
    ASSERT_NE(nullptr, env);
    registerOrvanComponents();
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(0, createRecPackInstance(&pack));
    ASSERT_EQ(0, pack->putLong("abcd"_4cc, 0x01020304));
    ASSERT_EQ(0, pack->putString("name"_4cc, CXString("caf\xC3\xA9")));

    jobject jpack = nullptr;
    ASSERT_EQ(1, to_JPack(env, pack, &jpack));
    EXPECT_EQ("com.orvan.velmora.utils.JPack", javaClassName(env, jpack));
    const std::string external = bytesOf(env, static_cast<jbyteArray>(fieldOf(env, jpack, "coreData", "[B")));
    EXPECT_EQ("reco", external.substr(0, 4));  // the type word, big-endian
    EXPECT_NE(std::string::npos, external.find(std::string("\x01\x02\x03\x04", 4)));

    CInterfacePtr<IPack> back;
    ASSERT_EQ(1, to_IPack(env, jpack, &back));
    int value = 0;
    ASSERT_EQ(0, back->getLong("abcd"_4cc, &value));
    EXPECT_EQ(0x01020304, value);
    CXString name;
    ASSERT_EQ(0, back->getString("name"_4cc, &name));
    EXPECT_STREQ("caf\xC3\xA9", name.getCharBuf());

    jobject context = nullptr;
    ASSERT_EQ(1, to_jUserContextData(env, pack, &context));
    EXPECT_EQ("com.orvan.velmora.UserContextData", javaClassName(env, context));
    const jobject held = fieldOf(env, context, "pack", "Lcom/orvan/velmora/utils/JPack;");
    EXPECT_EQ(external, bytesOf(env, static_cast<jbyteArray>(fieldOf(env, held, "coreData", "[B"))));

    // Short or missing bytes: nothing is handed out.
    jclass jpackClass = nullptr;
    jmethodID constructor = nullptr;
    jfieldID coreData = nullptr;
    ASSERT_EQ(1, getJavaJPackClass(env, &jpackClass, &constructor, &coreData));
    for (jsize length : {0, 3}) {
      const jobject shortPack = env->NewObject(jpackClass, constructor, env->NewByteArray(length));
      IPack* none = nullptr;
      EXPECT_EQ(0, to_IPack(env, shortPack, &none)) << length;
      EXPECT_EQ(nullptr, none);
      EXPECT_EQ(1003u, takeError()) << length;
    }
    env->SetObjectField(jpack, coreData, nullptr);
    IPack* none = nullptr;
    EXPECT_EQ(0, to_IPack(env, jpack, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

}  // namespace

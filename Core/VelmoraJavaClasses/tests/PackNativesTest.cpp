// The natives of Pack and JPack, called from Java after a start in the
// case's application folder: the bytes a Pack hands out in either order,
// keyed and indexed items of every type, raw item data, packages inside
// packages and who owns them, texts and the XML forms, and the life cycle
// of the native package behind a Java object.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CObjectHeap.h"
#include "FourCharCode.h"
#include "OrvanGUID.h"
#include "jniConversions.h"

// Named, since the test sources are compiled together.
namespace pack_natives {
namespace {

constexpr char kPackClass[] = "com/orvan/velmora/Pack";
constexpr char kJPackClass[] = "com/orvan/velmora/utils/JPack";
constexpr char kGUIDClass[] = "com/orvan/velmora/GUID";

// Java has no unsigned int, so a four-character code crosses JNI as the jint with the same bits.
// The first character sits in the top byte, so codes that start with an ASCII letter stay
// positive.
constexpr jint code(u32 type) { return jint(type); }

const jint kKey = code("Key1"_4cc);
const jint kOtherKey = code("Key2"_4cc);
// Equal to -(2^40 + 1), which doesn't fit in 32 bits. Cut to its low word it would read back as
// -1, so a native that passes the value through an int can't return it unchanged.
constexpr jlong kLong = -0x10000000001;

// A Pack of the given state: constructed without a package, then made an
// empty record or list by the natives.
jobject newPack(JNIEnv* env, const char* initialise = nullptr) {
  // The zero handed to the constructor ends up in m_native and means that no native package is
  // attached.
  const jobject pack = newObject(env, kPackClass, "(J)V", jlong(0));
  // Without a method name the object stays without a package. The ownership and life cycle tests
  // rely on that state to see such a Pack refused.
  if (initialise) callMethod<tVoid>(env, pack, initialise, "()V");
  return pack;
}

jobject newRecord(JNIEnv* env) { return newPack(env, "initializeAsRecord"); }
jobject newList(JNIEnv* env) { return newPack(env, "initializeAsList"); }

// A null array and an array of length zero both come back as an empty vector. Tests that must tell
// the two apart compare the returned jobject with nullptr instead. The cast isn't checked, so the
// caller must pass a byte[].
std::vector<unsigned char> bytesOf(JNIEnv* env, jobject array) {
  if (!array) return {};
  const auto bytes = static_cast<jbyteArray>(array);
  std::vector<unsigned char> out(size_t(env->GetArrayLength(bytes)));
  env->GetByteArrayRegion(bytes, 0, jsize(out.size()), reinterpret_cast<jbyte*>(out.data()));
  return out;
}

// An empty vector becomes a Java array of length zero, not null. The difference matters to
// putItemData: the empty array stores an item without data, while null changes nothing.
jbyteArray javaBytes(JNIEnv* env, const std::vector<unsigned char>& bytes) {
  const jbyteArray array = env->NewByteArray(jsize(bytes.size()));
  env->SetByteArrayRegion(array, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

// Order 0 asks for the stream order, most significant byte first. Orders 1 and 2 give the bytes as
// the package holds them, normally in host order, so after swap(false) the default returns stream
// order. A null result turns into an empty vector here.
std::vector<unsigned char> dataOf(JNIEnv* env, jobject pack, jint order = 1) {
  return bytesOf(env, callMethod<jobject>(env, pack, "getData", "(I)[B", order));
}

// The words in the order of the bytes as written, most significant first.
std::vector<unsigned char> bigEndian(std::initializer_list<u32> words) {
  std::vector<unsigned char> bytes;
  // Shifting by 24, 16, 8 and 0 makes the result independent of the host: 0x01020304 always gives
  // 1, 2, 3, 4.
  for (const u32 word : words)
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((unsigned char)(word >> shift));
  return bytes;
}

// Copies the words as they lie in memory. On a little-endian host 0x01020304 becomes 4, 3, 2, 1,
// and the code "Long" reads as the characters gnoL.
std::vector<unsigned char> hostOrder(std::initializer_list<u32> words) {
  std::vector<unsigned char> bytes(words.size() * 4);
  std::memcpy(bytes.data(), std::data(words), bytes.size());
  return bytes;
}

// Whether a Java exception is pending; it is cleared.
bool threw(JNIEnv* env) { return !takeException(env).className.empty(); }

// Serves every native with the signature (I)I, not just the Java method getInt. The argument is a
// key for getItemType or getIndKey's record position, and an index for the methods whose names end
// in At.
jint getInt(JNIEnv* env, jobject pack, const char* method, jint argument) {
  return callMethod<jint>(env, pack, method, "(I)I", argument);
}

jint countOf(JNIEnv* env, jobject pack) { return callMethod<jint>(env, pack, "countItems", "()I"); }

// Every byte of this GUID has a different value, so a swapped field or a misplaced byte can't go
// unnoticed. The values must stay the same as those in isTheGUID.
jobject newGUID(JNIEnv* env) {
  return newObject(env, kGUIDClass, "(JIIIIIIIIII)V", jlong(0x01020304), jint(0x0506), jint(0x0708), 9, 10, 11, 12, 13,
                   14, 15, 16);
}

bool isTheGUID(JNIEnv* env, jobject guid) {
  const _GUID expected = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  _GUID read{};
  // A null object counts as a mismatch and is never handed to to_GUID. Comparing whole structures
  // with memcmp works because the 4 + 2 + 2 + 8 bytes of a _GUID leave no padding.
  return guid && to_GUID(env, guid, &read) && std::memcmp(&read, &expected, sizeof read) == 0;
}

using PackNatives = JavaBridgeTest;

TEST_F(PackNatives, AnEmptyRecordAndARecordWithOneIntHaveTheirLayoutByteForByte) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject record = newRecord(env);
    // getSize leaves out the four-byte type tag and getDataSize includes it, so an empty record
    // measures 4 by the one and 8 by the other.
    EXPECT_EQ(4, callMethod<jint>(env, record, "getSize", "()I"));
    EXPECT_EQ(8, callMethod<jint>(env, record, "getDataSize", "()I"));
    EXPECT_EQ(code("reco"_4cc), callMethod<jint>(env, record, "getType", "()I"));

    callMethod<tVoid>(env, record, "putInt", "(II)V", kKey, jint(1));
    // Spelt out byte by byte, so that the expected layout doesn't depend on the helpers. The
    // comparison with bigEndian below then proves that helper against the same 24 bytes.
    const std::vector<unsigned char> external = {'r', 'e', 'c', 'o', 0, 0, 0, 1, 0,   0,   0,   4,
                                                 'K', 'e', 'y', '1', 'L', 'o', 'n', 'g', 0, 0, 0, 1};
    EXPECT_EQ(external, dataOf(env, record, 0));
    EXPECT_EQ(bigEndian({"reco"_4cc, 1, 4, "Key1"_4cc, "Long"_4cc, 1}), external);
    const std::vector<unsigned char> host = hostOrder({"reco"_4cc, 1, 4, "Key1"_4cc, "Long"_4cc, 1});
    EXPECT_EQ(host, dataOf(env, record, 1));
    EXPECT_EQ(host, dataOf(env, record, 2));
    EXPECT_EQ(host, dataOf(env, record, 1)) << "handing out the other order leaves the package as it was";

    // Input is accepted in either byte order, and the package ends up in host order both times.
    // That is why both rounds expect the same host bytes.
    for (const auto& input : {external, host}) {
      const jobject read = newRecord(env);
      callMethod<tVoid>(env, read, "initializeFromData", "([B)V", javaBytes(env, input));
      ASSERT_FALSE(threw(env));
      EXPECT_EQ(1, getInt(env, read, "getInt", kKey));
      EXPECT_EQ(host, dataOf(env, read));
    }

    const jobject empty = newObject(env, kPackClass, "([B)V", jobject(nullptr));
    // Compared as a pointer, since dataOf would turn null into an empty vector and hide the
    // difference. A Pack built from a null byte array answers with null and size 0, not with an
    // exception.
    EXPECT_EQ(nullptr, callMethod<jobject>(env, empty, "getData", "(I)[B", jint(0)));
    EXPECT_FALSE(threw(env));
    EXPECT_EQ(0, callMethod<jint>(env, empty, "getDataSize", "()I"));
  });
}

// A record with an item of every type and a record holding a list two
// levels down.
jobject everyType(JNIEnv* env) {
  const jobject record = newRecord(env);
  callMethod<tVoid>(env, record, "putBoolean", "(IZ)V", code("bool"_4cc), JNI_TRUE);
  callMethod<tVoid>(env, record, "putByte", "(IB)V", code("byte"_4cc), jbyte(-3));
  callMethod<tVoid>(env, record, "putShort", "(IS)V", code("shrt"_4cc), jshort(0x1234));
  callMethod<tVoid>(env, record, "putInt", "(II)V", code("long"_4cc), jint(0x01020304));
  callMethod<tVoid>(env, record, "putLong", "(IJ)V", code("lo64"_4cc), jlong(0x0102030405060708));
  callMethod<tVoid>(env, record, "putDouble", "(ID)V", code("dble"_4cc), 2.5);
  callMethod<tVoid>(env, record, "putGUID", "(ILcom/orvan/velmora/GUID;)V", code("guid"_4cc), newGUID(env));
  // NewStringUTF takes modified UTF-8, in which the two bytes C3 A9 are one character, so the Java
  // string has three characters from four bytes.
  callMethod<tVoid>(env, record, "putString", "(ILjava/lang/String;)V", code("uchr"_4cc), env->NewStringUTF("h\xC3\xA9y"));
  callMethod<tVoid>(env, record, "putIntArray", "(I[I)V", code("arry"_4cc), env->NewIntArray(3));
  const jobject list = newList(env);
  callMethod<tVoid>(env, list, "putIntAt", "(II)V", jint(0x0A0B0C0D), jint(0));
  callMethod<tVoid>(env, list, "putShortAt", "(SI)V", jshort(7), jint(1));
  // Built from the inside out: the list goes into the middle record before that goes into the
  // outer one, so both levels are complete when the outer item is stored.
  const jobject middle = newRecord(env);
  callMethod<tVoid>(env, middle, "putPackage", "(ILcom/orvan/velmora/Pack;)V", code("list"_4cc), list);
  callMethod<tVoid>(env, record, "putPackage", "(ILcom/orvan/velmora/Pack;)V", code("midl"_4cc), middle);
  return record;
}

TEST_F(PackNatives, SwappingThereAndBackRestoresEveryByteOfNestedPacks) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject record = everyType(env);
    ASSERT_FALSE(threw(env));
    // Nine plain items and the nested record make ten. A further item in everyType has to be
    // counted here too.
    ASSERT_EQ(10, countOf(env, record));
    const std::vector<unsigned char> host = dataOf(env, record), external = dataOf(env, record, 0);
    // Without this check the comparisons below could pass with a swap that does nothing. It
    // expects a host whose byte order differs from the stream order.
    ASSERT_NE(host, external);
    // False turns the package from host order to stream order, and true turns it back. The package
    // doesn't convert when read with order 1, so dataOf shows the bytes as they are held in
    // between.
    callMethod<tVoid>(env, record, "swap", "(Z)V", JNI_FALSE);
    EXPECT_EQ(external, dataOf(env, record)) << "the package holds the stream order";
    callMethod<tVoid>(env, record, "swap", "(Z)V", JNI_TRUE);
    EXPECT_FALSE(threw(env));
    EXPECT_EQ(host, dataOf(env, record));
  });
}

// One Java type: its keyed and indexed put of a sample value and whether
// the matching get reads it back.
struct TypedCase {
  // The jint passed to put and reads is a key, and the one passed to putAt and readsAt is an
  // index. The type is what getItemType and getItemTypeAt must report for the stored item.
  const char* name;
  u32 type;
  std::function<void(JNIEnv*, jobject, jint)> put;
  std::function<bool(JNIEnv*, jobject, jint)> reads;
  std::function<void(JNIEnv*, jobject, jint)> putAt;
  std::function<bool(JNIEnv*, jobject, jint)> readsAt;
};

// A Java primitive: put<Method>(key, value), get<Method>(key) and their
// indexed forms put<Method>At(value, index), get<Method>At(index), with
// `signature` the type's letter in the JNI signatures.
template <class Java>
TypedCase scalarCase(const char* name, u32 type, const std::string& method, char signature, Java value) {
  // Method "Boolean" with letter Z gives putBoolean (IZ)V, getBoolean (I)Z, putBooleanAt (ZI)V and
  // getBooleanAt (I)Z. A keyed put takes the key first but an indexed put takes the index last;
  // both gets share one signature, since key and index are both ints.
  const std::string letter(1, signature);
  const std::string put = "put" + method, get = "get" + method, putAt = put + "At", getAt = get + "At";
  const std::string putSignature = "(I" + letter + ")V", getSignature = "(I)" + letter,
                    putAtSignature = "(" + letter + "I)V";
  // The lambdas outlive this call inside the returned TypedCase, so they capture the strings by
  // value and take c_str() from their own copies when they run. Captured references, or pointers
  // taken here, would dangle.
  return {name, type,
          [=](JNIEnv* env, jobject p, jint k) { callMethod<tVoid>(env, p, put.c_str(), putSignature.c_str(), k, value); },
          [=](JNIEnv* env, jobject p, jint k) {
            return callMethod<Java>(env, p, get.c_str(), getSignature.c_str(), k) == value;
          },
          [=](JNIEnv* env, jobject p, jint i) {
            callMethod<tVoid>(env, p, putAt.c_str(), putAtSignature.c_str(), value, i);
          },
          [=](JNIEnv* env, jobject p, jint i) {
            return callMethod<Java>(env, p, getAt.c_str(), getSignature.c_str(), i) == value;
          }};
}

// The numbers are chosen so that a narrower type can't hold them: -300 doesn't fit in a byte, nor
// -70000 in a short. The double -0.125 is exact in binary, so comparing it with == is sound.
std::vector<TypedCase> typedCases() {
  return {
      scalarCase<jboolean>("boolean", "Bool"_4cc, "Boolean", 'Z', JNI_TRUE),
      scalarCase<jbyte>("byte", "Byte"_4cc, "Byte", 'B', -5),
      scalarCase<jshort>("short", "Shrt"_4cc, "Short", 'S', -300),
      scalarCase<jint>("int", "Long"_4cc, "Int", 'I', -70000),
      scalarCase<jlong>("long", "Lo64"_4cc, "Long", 'J', kLong),
      scalarCase<jdouble>("double", "Dble"_4cc, "Double", 'D', -0.125),
      {"GUID", "gUid"_4cc,
       [](JNIEnv* env, jobject p, jint k) {
         callMethod<tVoid>(env, p, "putGUID", "(ILcom/orvan/velmora/GUID;)V", k, newGUID(env));
       },
       [](JNIEnv* env, jobject p, jint k) {
         return isTheGUID(env, callMethod<jobject>(env, p, "getGUID", "(I)Lcom/orvan/velmora/GUID;", k));
       },
       [](JNIEnv* env, jobject p, jint i) {
         callMethod<tVoid>(env, p, "putGUIDAt", "(Lcom/orvan/velmora/GUID;I)V", newGUID(env), i);
       },
       [](JNIEnv* env, jobject p, jint i) {
         // This getter is spelt getGuidAt, unlike getGUID and putGUIDAt. JNI looks methods up by
         // their exact name, so the spelling must match.
         return isTheGUID(env, callMethod<jobject>(env, p, "getGuidAt", "(I)Lcom/orvan/velmora/GUID;", i));
       }},
      {"String", "UChr"_4cc,
       [](JNIEnv* env, jobject p, jint k) {
         callMethod<tVoid>(env, p, "putString", "(ILjava/lang/String;)V", k, env->NewStringUTF("caf\xC3\xA9"));
       },
       [](JNIEnv* env, jobject p, jint k) {
         return javaString(env, callMethod<jobject>(env, p, "getString", "(I)Ljava/lang/String;", k)) ==
                "caf\xC3\xA9";
       },
       [](JNIEnv* env, jobject p, jint i) {
         callMethod<tVoid>(env, p, "putStringAt", "(Ljava/lang/String;I)V", env->NewStringUTF("caf\xC3\xA9"), i);
       },
       [](JNIEnv* env, jobject p, jint i) {
         return javaString(env, callMethod<jobject>(env, p, "getStringAt", "(I)Ljava/lang/String;", i)) ==
                "caf\xC3\xA9";
       }},
      {"Pack", "list"_4cc,
       [](JNIEnv* env, jobject p, jint k) {
         // The stored item takes the package's own tag as its type. Because an empty list goes in,
         // the case expects the item type "list".
         callMethod<tVoid>(env, p, "putPackage", "(ILcom/orvan/velmora/Pack;)V", k, newList(env));
       },
       [](JNIEnv* env, jobject p, jint k) {
         const jobject read = callMethod<jobject>(env, p, "getPackage", "(I)Lcom/orvan/velmora/Pack;", k);
         return read && callMethod<jint>(env, read, "getType", "()I") == code("list"_4cc) && countOf(env, read) == 0;
       },
       [](JNIEnv* env, jobject p, jint i) {
         callMethod<tVoid>(env, p, "putPackageAt", "(Lcom/orvan/velmora/Pack;I)V", newList(env), i);
       },
       [](JNIEnv* env, jobject p, jint i) {
         const jobject read = callMethod<jobject>(env, p, "getPackageAt", "(I)Lcom/orvan/velmora/Pack;", i);
         return read && callMethod<jint>(env, read, "getType", "()I") == code("list"_4cc) && countOf(env, read) == 0;
       }},
  };
}

TEST_F(PackNatives, EveryTypeReadsBackByKeyAndByIndexAndAKeyedPutReplacesInPlace) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    for (const TypedCase& c : typedCases()) {
      SCOPED_TRACE(c.name);
      const jobject record = newRecord(env);
      // One item before and one after put kKey at position 1. Had the second put removed the item
      // and appended a new one, kKey would move to position 2 and getIndKey(1) would return the
      // key "last".
      callMethod<tVoid>(env, record, "putInt", "(II)V", kOtherKey, jint(0));
      c.put(env, record, kKey);
      callMethod<tVoid>(env, record, "putInt", "(II)V", code("last"_4cc), jint(0));
      ASSERT_FALSE(threw(env));
      EXPECT_TRUE(c.reads(env, record, kKey));
      EXPECT_EQ(code(c.type), getInt(env, record, "getItemType", kKey));
      // Stored again under its key: same place, same count.
      c.put(env, record, kKey);
      EXPECT_TRUE(c.reads(env, record, kKey));
      EXPECT_EQ(3, countOf(env, record));
      EXPECT_EQ(kKey, getInt(env, record, "getIndKey", 1));
      ASSERT_FALSE(threw(env));

      const jobject list = newList(env);
      // Gives the insertion at index 0 something to push along to index 1. In the int case both
      // items have type Long, and the value read back at 0, -70000 and not 0, tells them apart.
      callMethod<tVoid>(env, list, "putIntAt", "(II)V", jint(0), jint(0));
      c.putAt(env, list, 0);
      ASSERT_FALSE(threw(env));
      EXPECT_TRUE(c.readsAt(env, list, 0));
      EXPECT_EQ(code(c.type), getInt(env, list, "getItemTypeAt", 0));
      EXPECT_EQ(code("Long"_4cc), getInt(env, list, "getItemTypeAt", 1)) << "inserted before the item there";
      EXPECT_FALSE(threw(env));
    }
  });
}

TEST_F(PackNatives, IndexesAndKeysAreCheckedAndEachKindRefusesTheOthersOperations) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject list = newList(env);
    callMethod<tVoid>(env, list, "putIntAt", "(II)V", jint(7), jint(0));
    // Inserting 5 at index 0 moves the 7 to index 1, so the list reads 5, 7. Appending 9 at index
    // 2 then makes it 5, 7, 9.
    callMethod<tVoid>(env, list, "putIntAt", "(II)V", jint(5), jint(0));
    EXPECT_EQ(5, getInt(env, list, "getIntAt", 0)) << "putIntAt takes (value, index)";
    EXPECT_EQ(7, getInt(env, list, "getIntAt", 1));
    callMethod<tVoid>(env, list, "putIntAt", "(II)V", jint(9), jint(2));
    EXPECT_FALSE(threw(env)) << "the count appends";
    EXPECT_EQ(9, getInt(env, list, "getIntAt", 2));
    // With three items, index 3 would still append, so 4 is the first index past the valid range.
    for (const jint index : {4, -1}) {
      SCOPED_TRACE(index);
      callMethod<tVoid>(env, list, "putIntAt", "(II)V", jint(1), index);
      EXPECT_TRUE(threw(env));
      EXPECT_EQ(3, countOf(env, list));
    }
    callMethod<tVoid>(env, list, "deleteItemAt", "(I)V", jint(0));
    EXPECT_EQ(7, getInt(env, list, "getIntAt", 0));
    EXPECT_EQ(2, countOf(env, list));

    const jobject record = newRecord(env);
    // Key and value differ so that their order shows. If they were taken the other way round, 5
    // would be stored under key 0 and the read of key 5 would fail.
    callMethod<tVoid>(env, record, "putInt", "(II)V", jint(5), jint(0));
    EXPECT_EQ(0, getInt(env, record, "getInt", 5)) << "putInt takes (key, value)";
    EXPECT_EQ(5, getInt(env, record, "getIndKey", 0));
    EXPECT_EQ(0, getInt(env, record, "getIndKey", 1));
    EXPECT_FALSE(threw(env)) << "a position past the end has key 0";
    EXPECT_EQ(JNI_FALSE, callMethod<jboolean>(env, record, "hasItem", "(I)Z", jint(6)));
    EXPECT_EQ(JNI_TRUE, callMethod<jboolean>(env, record, "hasItem", "(I)Z", jint(5)));
    EXPECT_FALSE(threw(env));
    callMethod<tVoid>(env, record, "deleteItem", "(I)V", jint(5));
    EXPECT_EQ(0, countOf(env, record));

    // Each entry calls an operation of one kind of package on the other kind: keyed calls go to
    // the list, which holds 7 and 9, and indexed calls to the empty record. Index 0 equals the
    // record's count and would be valid for a list, so putIntAt is refused there for the kind of
    // package and not for the index.
    const struct {
      const char* name;
      bool onList;  // else on the record
      std::function<void(JNIEnv*, jobject)> call;
    } refused[] = {
        {"getInt", true, [](JNIEnv* env, jobject p) { getInt(env, p, "getInt", 7); }},
        {"putInt", true, [](JNIEnv* env, jobject p) { callMethod<tVoid>(env, p, "putInt", "(II)V", jint(1), jint(1)); }},
        {"getIndKey", true, [](JNIEnv* env, jobject p) { getInt(env, p, "getIndKey", 0); }},
        {"hasItem", true, [](JNIEnv* env, jobject p) { callMethod<jboolean>(env, p, "hasItem", "(I)Z", jint(1)); }},
        {"getItemType", true, [](JNIEnv* env, jobject p) { getInt(env, p, "getItemType", 1); }},
        {"deleteItem", true, [](JNIEnv* env, jobject p) { callMethod<tVoid>(env, p, "deleteItem", "(I)V", jint(1)); }},
        {"getIntAt", false, [](JNIEnv* env, jobject p) { getInt(env, p, "getIntAt", 0); }},
        {"putIntAt", false,
         [](JNIEnv* env, jobject p) { callMethod<tVoid>(env, p, "putIntAt", "(II)V", jint(1), jint(0)); }},
        {"getItemTypeAt", false, [](JNIEnv* env, jobject p) { getInt(env, p, "getItemTypeAt", 0); }},
        {"deleteItemAt", false,
         [](JNIEnv* env, jobject p) { callMethod<tVoid>(env, p, "deleteItemAt", "(I)V", jint(0)); }},
    };
    for (const auto& r : refused) {
      SCOPED_TRACE(r.name);
      r.call(env, r.onList ? list : record);
      EXPECT_TRUE(threw(env));
    }
    // The refused puts and deletes must not have touched either package, so both counts are still
    // those from before the loop.
    EXPECT_EQ(2, countOf(env, list));
    EXPECT_EQ(0, countOf(env, record));
    EXPECT_FALSE(threw(env));
  });
}

TEST_F(PackNatives, TypedReadsRefuseOtherTypesAndShortItemsAndIntArraysAreLongItems) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject record = newRecord(env);
    callMethod<tVoid>(env, record, "putShort", "(IS)V", code("shrt"_4cc), jshort(3));
    // The type is right but two bytes are too few for an int, which separates the size check from
    // the type check that the "shrt" item runs into.
    callMethod<tVoid>(env, record, "putItemData", "(II[B)V", code("half"_4cc), code("Long"_4cc),
                      javaBytes(env, {1, 2}));
    callMethod<tVoid>(env, record, "putDouble", "(ID)V", code("dble"_4cc), 1.0);
    const jintArray values = env->NewIntArray(3);
    const jint elements[] = {4, 5, 6};
    env->SetIntArrayRegion(values, 0, 3, elements);
    callMethod<tVoid>(env, record, "putIntArray", "(I[I)V", code("arry"_4cc), values);
    // A null array still creates an item, of type Long and size 0, as the checks at the end of the
    // test show.
    callMethod<tVoid>(env, record, "putIntArray", "(I[I)V", code("none"_4cc), jobject(nullptr));
    ASSERT_FALSE(threw(env));

    // Three different reasons to fail: another type, too little data and a missing key. The
    // returned value means nothing here and is ignored.
    for (const u32 key : {"shrt"_4cc, "half"_4cc, "miss"_4cc}) {
      getInt(env, record, "getInt", code(key));
      EXPECT_TRUE(threw(env));
    }
    // getInt needs at least four bytes, not exactly four, so the twelve bytes of 4, 5, 6 are
    // accepted and the first four of them returned.
    EXPECT_EQ(4, getInt(env, record, "getInt", code("arry"_4cc))) << "the first element";
    const jobject read = callMethod<jobject>(env, record, "getIntArray", "(I)[I", code("arry"_4cc));
    ASSERT_NE(nullptr, read);
    jint readElements[3] = {};
    ASSERT_EQ(3, env->GetArrayLength(static_cast<jintArray>(read)));
    env->GetIntArrayRegion(static_cast<jintArray>(read), 0, 3, readElements);
    EXPECT_EQ(0, std::memcmp(elements, readElements, sizeof elements));

    callMethod<jobject>(env, record, "getIntArray", "(I)[I", code("dble"_4cc));
    // Reads the exception itself, because threw would drop the error number.
    EXPECT_EQ(1003, takeException(env).number);
    EXPECT_EQ(code("Long"_4cc), getInt(env, record, "getItemType", code("none"_4cc)));
    EXPECT_EQ(0, getInt(env, record, "getItemSize", code("none"_4cc)));
    EXPECT_FALSE(threw(env));
  });
}

TEST_F(PackNatives, RawDataOfAnotherTypeIsNullByKeyAndAFailureByIndex) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::vector<unsigned char> data = {1, 2, 3, 4, 5};
    const jobject record = newRecord(env);
    callMethod<tVoid>(env, record, "putItemData", "(II[B)V", kKey, code("Blob"_4cc), javaBytes(env, data));
    // An empty array does create an item, one with no bytes. Reading it gives null without an
    // exception, just as reading another type by key does, so a null result alone doesn't tell a
    // caller which of the two it met.
    callMethod<tVoid>(env, record, "putItemData", "(II[B)V", kOtherKey, code("Blob"_4cc), javaBytes(env, {}));
    const jobject list = newList(env);
    callMethod<tVoid>(env, list, "putItemDataAt", "(I[BI)V", code("Blob"_4cc), javaBytes(env, data), jint(0));
    callMethod<tVoid>(env, list, "putItemDataAt", "(I[BI)V", code("Blob"_4cc), javaBytes(env, {}), jint(1));
    ASSERT_FALSE(threw(env));

    const auto keyed = [&](jint key, u32 type) {
      return callMethod<jobject>(env, record, "getItemData", "(II)[B", key, code(type));
    };
    const auto indexed = [&](jint index, u32 type) {
      return callMethod<jobject>(env, list, "getItemDataAt", "(II)[B", index, code(type));
    };
    EXPECT_EQ(data, bytesOf(env, keyed(kKey, "Blob"_4cc)));
    EXPECT_EQ(data, bytesOf(env, indexed(0, "Blob"_4cc)));
    EXPECT_EQ(5, getInt(env, list, "getItemSizeAt", 0));
    EXPECT_EQ(5, getInt(env, record, "getItemSize", kKey));
    EXPECT_FALSE(threw(env));

    // The two reads differ on a wrong type: the keyed one returns null quietly, the indexed one
    // returns null and throws. A missing key or an index past the end throws in both.
    EXPECT_EQ(nullptr, keyed(kKey, "Long"_4cc));
    EXPECT_FALSE(threw(env)) << "another type by key";
    EXPECT_EQ(nullptr, indexed(0, "Long"_4cc));
    EXPECT_TRUE(threw(env)) << "another type by index";
    EXPECT_EQ(nullptr, keyed(kOtherKey, "Blob"_4cc));
    EXPECT_EQ(nullptr, indexed(1, "Blob"_4cc));
    EXPECT_FALSE(threw(env)) << "no data";
    keyed(code("miss"_4cc), "Blob"_4cc);
    EXPECT_TRUE(threw(env));
    indexed(2, "Blob"_4cc);
    EXPECT_TRUE(threw(env));

    const std::vector<unsigned char> recordBefore = dataOf(env, record), listBefore = dataOf(env, list);
    // Null isn't treated alike by all puts. Here it stores nothing, keeps the old item and raises
    // no exception, while putString and putIntArray store an item of size 0 and putPackage throws.
    callMethod<tVoid>(env, record, "putItemData", "(II[B)V", kKey, code("Blob"_4cc), jobject(nullptr));
    callMethod<tVoid>(env, list, "putItemDataAt", "(I[BI)V", code("Blob"_4cc), jobject(nullptr), jint(0));
    EXPECT_FALSE(threw(env));
    EXPECT_EQ(recordBefore, dataOf(env, record));
    EXPECT_EQ(listBefore, dataOf(env, list));
  });
}

TEST_F(PackNatives, APackageReadOutOfAnItemIsACopyThatItsNewJavaObjectAloneOwns) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject record = newRecord(env);
    callMethod<tVoid>(env, record, "putInt", "(II)V", kKey, jint(0x11223344));
    const std::vector<unsigned char> parent = dataOf(env, record);

    // Taken once the record exists, so its own native package is part of the count and only the
    // package read out of it can change the number.
    const int before = CObjectHeap::countObjects();
    // The item is a plain int and not a nested package. getPackage still wraps it, as a package of
    // type Long with the four-byte tag and four bytes of data, eight in all.
    const jobject item = callMethod<jobject>(env, record, "getPackage", "(I)Lcom/orvan/velmora/Pack;", kKey);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(before + 1, CObjectHeap::countObjects());
    EXPECT_EQ(code("Long"_4cc), callMethod<jint>(env, item, "getType", "()I"));
    EXPECT_EQ(8, callMethod<jint>(env, item, "getDataSize", "()I"));
    EXPECT_EQ(hostOrder({"Long"_4cc, 0x11223344}), dataOf(env, item));
    callMethod<tVoid>(env, item, "initializeAsRecord", "()V");
    callMethod<tVoid>(env, item, "putInt", "(II)V", kOtherKey, jint(1));
    EXPECT_EQ(parent, dataOf(env, record)) << "changing the copy leaves the parent";
    // Releases the native package at once without waiting for the garbage collector, so the count
    // can be compared right away. It also sets m_native to 0.
    callMethod<tVoid>(env, item, "finalizeNative", "()V");
    EXPECT_FALSE(threw(env));
    EXPECT_EQ(before, CObjectHeap::countObjects()) << "the Java object held the only reference";
    EXPECT_EQ(0, longField(env, item, "m_native"));

    const jobject other = newList(env);
    callMethod<tVoid>(env, other, "putIntAt", "(II)V", jint(3), jint(0));
    const std::vector<unsigned char> otherBytes = dataOf(env, other);
    callMethod<tVoid>(env, record, "putPackage", "(ILcom/orvan/velmora/Pack;)V", kOtherKey, other);
    EXPECT_EQ(code("list"_4cc), getInt(env, record, "getItemType", kOtherKey));
    // A package's own bytes begin with its four-byte tag. Inside a parent the tag is kept as the
    // item's type instead, so the item data is everything after those four bytes.
    EXPECT_EQ(std::vector<unsigned char>(otherBytes.begin() + 4, otherBytes.end()),
              bytesOf(env, callMethod<jobject>(env, record, "getItemData", "(II)[B", kOtherKey, code("list"_4cc))));
    EXPECT_EQ(otherBytes, dataOf(env, other));
    EXPECT_FALSE(threw(env));

    const std::vector<unsigned char> stored = dataOf(env, record);
    // A Pack with no package attached is refused just like null. Since kKey already holds an item,
    // the comparison after the loop also proves that a refused put doesn't remove or replace the
    // old one.
    for (const jobject argument : {newPack(env), jobject(nullptr)}) {
      callMethod<tVoid>(env, record, "putPackage", "(ILcom/orvan/velmora/Pack;)V", kKey, argument);
      EXPECT_TRUE(threw(env));
      callMethod<tVoid>(env, other, "putPackageAt", "(Lcom/orvan/velmora/Pack;I)V", argument, jint(0));
      EXPECT_TRUE(threw(env));
    }
    EXPECT_EQ(stored, dataOf(env, record));
  });
}

TEST_F(PackNatives, TextsReadWithLineFeedsAndTheXMLFormsRoundTrip) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject record = newRecord(env);
    callMethod<tVoid>(env, record, "putString", "(ILjava/lang/String;)V", code("null"_4cc), jobject(nullptr));
    // The text goes in with carriage returns and getString hands it out with line feeds in their
    // place.
    callMethod<tVoid>(env, record, "putString", "(ILjava/lang/String;)V", code("crlf"_4cc),
                      env->NewStringUTF("one\rtwo\r"));
    // getString reads this item of type "text" as well as the UChr items that putString makes.
    callMethod<tVoid>(env, record, "putItemData", "(II[B)V", code("text"_4cc), code("text"_4cc),
                      javaBytes(env, {'a', 'b', 'c'}));
    callMethod<tVoid>(env, record, "putInt", "(II)V", kKey, jint(-2));
    ASSERT_FALSE(threw(env));
    EXPECT_EQ(code("UChr"_4cc), getInt(env, record, "getItemType", code("null"_4cc)));
    EXPECT_EQ(0, getInt(env, record, "getItemSize", code("null"_4cc)));
    const auto text = [&](u32 key) {
      return javaString(env, callMethod<jobject>(env, record, "getString", "(I)Ljava/lang/String;", code(key)));
    };
    EXPECT_EQ("", text("null"_4cc));
    EXPECT_EQ("one\ntwo\n", text("crlf"_4cc));
    EXPECT_EQ("abc", text("text"_4cc));
    EXPECT_FALSE(threw(env));

    const jobject xml = callMethod<jobject>(env, record, "toString", "()Ljava/lang/String;");
    const std::string written = javaString(env, xml);
    // Only the part up to the first > is searched, so the text of an item can't satisfy the checks
    // on the declaration.
    const std::string declaration = written.substr(0, written.find('>'));
    EXPECT_NE(std::string::npos, declaration.find("<?xml")) << written;
    EXPECT_NE(std::string::npos, declaration.find("\"UTF-16\"")) << written;

    const jobject jpack =
        callStatic<jobject>(env, kJPackClass, "fromXML1", "(Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;", xml);
    ASSERT_FALSE(threw(env));
    ASSERT_NE(nullptr, jpack);
    const jobject coreData = env->GetObjectField(jpack, env->GetFieldID(env->GetObjectClass(jpack), "coreData", "[B"));
    // The JPack's bytes equal what getData(0) gives, the stream order. A plain dataOf would
    // compare host order and not match.
    EXPECT_EQ(dataOf(env, record, 0), bytesOf(env, coreData)) << "a JPack holds the other byte order";
    const jobject fromText = newObject(env, kPackClass, "(Ljava/lang/String;)V", xml);
    ASSERT_FALSE(threw(env));
    EXPECT_EQ(dataOf(env, record), dataOf(env, fromText));

    // The two writers declare different encodings: toString of a Pack names UTF-16, toXML1 names
    // UTF-8.
    const std::string back = javaString(
        env, callStatic<jobject>(env, kJPackClass, "toXML1", "(Lcom/orvan/velmora/utils/JPack;)Ljava/lang/String;",
                                 jpack));
    EXPECT_FALSE(threw(env));
    EXPECT_NE(std::string::npos, back.substr(0, back.find('>')).find("\"UTF-8\"")) << back;
  });
}

TEST_F(PackNatives, APackAttachesEmptiesReInitialisesAndFinalisesItsPackageOnce) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject pack = newPack(env);
    EXPECT_EQ(0, longField(env, pack, "m_native"));
    countOf(env, pack);
    EXPECT_TRUE(threw(env)) << "no package attached";
    callMethod<tVoid>(env, pack, "initializeAsRecord", "()V");
    const jlong attached = longField(env, pack, "m_native");
    EXPECT_NE(0, attached);
    callMethod<tVoid>(env, pack, "putInt", "(II)V", kKey, jint(1));
    callMethod<tVoid>(env, pack, "initializeAsList", "()V");
    // The same native object is used again: the record's item is gone and the type has changed,
    // but the address in m_native stays.
    EXPECT_EQ(attached, longField(env, pack, "m_native")) << "emptied in place";
    EXPECT_EQ(code("list"_4cc), callMethod<jint>(env, pack, "getType", "()I"));
    EXPECT_EQ(0, countOf(env, pack));
    callMethod<tVoid>(env, pack, "putIntAt", "(II)V", jint(7), jint(0));
    ASSERT_FALSE(threw(env));

    // A rejected input leaves the package as it was, whatever its length;
    // null changes nothing.
    const std::vector<unsigned char> held = dataOf(env, pack);
    // An error of 0 means that only the exception itself is checked and not its number. Three
    // bytes can't even hold a tag; the second input is 16 bytes long and fails because of its tag.
    const struct {
      const char* name;
      std::vector<unsigned char> bytes;
      int error;
    } rejected[] = {{"3 bytes", {'l', 'i', 's'}, 0}, {"unknown tag", bigEndian({"Zzzz"_4cc, 0, 1, 2}), 28}};
    for (const auto& r : rejected) {
      SCOPED_TRACE(r.name);
      callMethod<tVoid>(env, pack, "initializeFromData", "([B)V", javaBytes(env, r.bytes));
      const tThrown thrown = takeException(env);
      EXPECT_NE("", thrown.className);
      if (r.error) {
        EXPECT_EQ(r.error, thrown.number);
      }
      EXPECT_EQ(held, dataOf(env, pack));
    }
    callMethod<tVoid>(env, pack, "initializeFromData", "([B)V", jobject(nullptr));
    EXPECT_FALSE(threw(env));
    EXPECT_EQ(held, dataOf(env, pack));

    callMethod<tVoid>(env, pack, "finalizeNative", "()V");
    EXPECT_FALSE(threw(env));
    EXPECT_EQ(0, longField(env, pack, "m_native"));
    // The first call has already cleared m_native, so the second finds no package and throws
    // instead of releasing it again.
    callMethod<tVoid>(env, pack, "finalizeNative", "()V");
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

TEST_F(PackNatives, PacksMadeAndFinalisedFromJavaLeaveNoPackageBehind) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    // Counted after startBridge, so objects that the start itself creates are on both sides of the
    // comparison.
    const int before = CObjectHeap::countObjects();
    callStaticVoid(env, "com/orvan/velmora/fixtures/PackChurn", "run", "(I)V", jint(100000));
    EXPECT_FALSE(threw(env));
    EXPECT_EQ(before, CObjectHeap::countObjects());
  });
}

}  // namespace
}  // namespace pack_natives

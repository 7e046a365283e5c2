// The natives of Item and RecordItem, called from Java on the items of a
// real local catalog that the test's native side hands to Java through
// createJava_Item: field values by type before and after a save, the
// guard on rights and triggers, wrapping by the item's kind, deleting,
// and the class library's validation answered by the item's Java object.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CStdArray.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"

namespace {

constexpr char kRecordItemClass[] = "com.orvan.velmora.RecordItem";
constexpr char kInvalidArgument[] = "com.orvan.velmora.exceptions.InvalidArgumentException";
constexpr char kFieldNotFound[] = "com.orvan.velmora.exceptions.FieldNotFoundException";

constexpr char kGUIDSig[] = "(Lcom/orvan/velmora/GUID;)";

// The Java item's value of `field` through the getter `name` returning
// `type` (a JNI type letter or class), as a text.
std::string javaRead(JNIEnv* env, jobject item, const _GUID& field, const char* name, const std::string& type) {
  const std::string signature = kGUIDSig + type;
  const jobject id = javaGUID(env, field);
  if (type == "Z") return std::to_string(callMethod<jboolean>(env, item, name, signature.c_str(), id));
  if (type == "I") return std::to_string(callMethod<jint>(env, item, name, signature.c_str(), id));
  if (type == "J") return std::to_string(callMethod<jlong>(env, item, name, signature.c_str(), id));
  if (type == "D") return std::to_string(callMethod<jdouble>(env, item, name, signature.c_str(), id));
  const jobject value = callMethod<jobject>(env, item, name, signature.c_str(), id);
  if (type == "[B") {
    std::string bytes;
    if (!value) return "<null>";
    const jsize count = env->GetArrayLength(static_cast<jbyteArray>(value));
    std::vector<jbyte> read(size_t(count), 0);
    env->GetByteArrayRegion(static_cast<jbyteArray>(value), 0, count, read.data());
    for (jbyte byte : read) bytes += std::to_string(int(byte)) + ",";
    return bytes;
  }
  if (type == "Ljava/util/Date;")
    return value ? std::to_string(callMethod<jlong>(env, value, "getTime", "()J")) : "<null>";
  return javaString(env, value);
}

// One field of each kind the Java item reads and writes directly.
struct tValueCase {
  const char* kind;
  const _GUID* field;
  const char* getter;
  const char* type;
  std::function<void(JNIEnv*, jobject item, jobject field)> write;
  const char* expected;
};

template <class Java>
std::function<void(JNIEnv*, jobject, jobject)> writes(const char* setter, const char* type, Java value) {
  return [=](JNIEnv* env, jobject item, jobject field) {
    const std::string signature = std::string("(Lcom/orvan/velmora/GUID;") + type + ")V";
    callMethod<tVoid>(env, item, setter, signature.c_str(), field, value);
  };
}

const std::vector<tValueCase>& valueCases() {
  static const std::vector<tValueCase> cases = {
      {"string", &g_fidNotes, "getStringValue1", "Ljava/lang/String;",
       [](JNIEnv* env, jobject item, jobject field) {
         writes("setStringValue1", "Ljava/lang/String;", jobject(env->NewStringUTF("noted")))(env, item, field);
       },
       "noted"},
      {"boolean", &g_fidCannotBeDeleted, "getBooleanValue1", "Z", writes("setBooleanValue1", "Z", jboolean(JNI_TRUE)),
       "1"},
      {"int32", &g_fidPixelX, "getIntValue1", "I", writes("setIntValue1", "I", jint(-640)), "-640"},
      {"int64", &g_fidAssetDataSize64Bit, "getLongValue1", "J", writes("setLongValue1", "J", jlong(-5000000000LL)),
       "-5000000000"},
      {"real", &g_fidWidth, "getDoubleValue1", "D", writes("setDoubleValue1", "D", jdouble(2.5)), "2.500000"},
      {"date", &g_fidAssetCreationDate, "getDateValue1", "Ljava/util/Date;",
       [](JNIEnv* env, jobject item, jobject field) {
         const jobject date = newObject(env, "java/util/Date", "(J)V", jlong(3000000000LL * 1000));
         writes("setDateValue1", "Ljava/util/Date;", date)(env, item, field);
       },
       "3000000000000"},
      {"binary", &g_fidThumbnail, "getBinaryValue1", "[B",
       [](JNIEnv* env, jobject item, jobject field) {
         const jbyte bytes[] = {1, 2, 0, -3};
         const jbyteArray array = env->NewByteArray(4);
         env->SetByteArrayRegion(array, 0, 4, bytes);
         writes("setBinaryValue1", "[B", jobject(array))(env, item, field);
       },
       "1,2,0,-3,"},
  };
  return cases;
}

void setDate(JNIEnv* env, jobject item, const _GUID& field, jlong milliseconds) {
  const jobject date = newObject(env, "java/util/Date", "(J)V", milliseconds);
  callMethod<tVoid>(env, item, "setDateValue1", "(Lcom/orvan/velmora/GUID;Ljava/util/Date;)V", javaGUID(env, field),
                    date);
}

// The bytes of a small record pack, which the permissions field takes.
std::vector<unsigned char> packBytes() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  EXPECT_EQ(kcomSuccess, pack->putLong(1, 1));
  EXPECT_EQ(kcomSuccess, pack->swap(1));
  unsigned size = 0;
  const unsigned char* data = nullptr;
  EXPECT_EQ(kcomSuccess, pack->getSize(&size));
  EXPECT_EQ(kcomSuccess, pack->getPtr(&data));
  std::vector<unsigned char> bytes(data, data + size);
  EXPECT_EQ(kcomSuccess, pack->releasePtr());
  return bytes;
}

jbyteArray javaBytes(JNIEnv* env, const std::vector<unsigned char>& bytes) {
  const jbyteArray array = env->NewByteArray(jsize(bytes.size()));
  env->SetByteArrayRegion(array, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

// What the item holds for `field`: its bytes, or for the rights and the
// triggers, which the record keeps as entries of their own outside the
// layout, whether the entry is set.
std::vector<unsigned char> heldFor(CItem* item, const _GUID& field) {
  if (field == g_fidPermissions || field == g_fidTriggers) {
    int set = -1;
    EXPECT_EQ(1,
              item->isFieldValueSet(field == g_fidPermissions ? kRecordEntryPermissions : kRecordEntryTriggers, &set));
    return {static_cast<unsigned char>(set)};
  }
  CStdArray<unsigned char> bytes;
  if (!item->getBinaryValue(field, &bytes)) takeError();
  return std::vector<unsigned char>(bytes.elements, bytes.elements + bytes.count);
}

using ItemNatives = JavaBridgeTest;

}  // namespace

TEST_F(ItemNatives, AStoredRecordIsARecordItemWithItsID) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    tRecords catalog = openRecords(root.path("Photos.vkf"));
    ASSERT_TRUE(catalog.records);
    CInterfacePtr<CRecordItem> item = catalog.saved("first");
    ASSERT_TRUE(item);
    const jobject java = javaItem(env, item);
    ASSERT_NE(nullptr, java);
    EXPECT_EQ(kRecordItemClass, className(env, java));
    int id = 0;
    ASSERT_EQ(1, item->getID(nullptr, &id));
    EXPECT_EQ(id, callMethod<jint>(env, java, "getID1", "()I"));
    EXPECT_EQ("", takeException(env).className);
  });
}

// Each value written from Java reads back through its getter at once and,
// after save1, through a second item read from the catalog.
TEST_F(ItemNatives, ValuesOfEveryKindReadBackBeforeAndAfterSaving) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    for (const tValueCase& c : valueCases()) {
      SCOPED_TRACE(c.kind);
      c.write(env, record.java, javaGUID(env, *c.field));
      EXPECT_EQ("", takeException(env).className);
      EXPECT_EQ(c.expected, javaRead(env, record.java, *c.field, c.getter, c.type));
    }
    callMethod<tVoid>(env, record.java, "save1", "()V");
    const tThrown saving = takeException(env);
    ASSERT_EQ("", saving.className) << saving.number << " " << saving.module << " " << saving.message;
    CInterfacePtr<CRecordItem> again = record.catalog.reread(record.item);
    ASSERT_TRUE(again);
    const jobject second = javaItem(env, again);
    for (const tValueCase& c : valueCases()) {
      SCOPED_TRACE(c.kind);
      EXPECT_EQ(c.expected, javaRead(env, second, *c.field, c.getter, c.type));
      EXPECT_EQ("", takeException(env).className);
    }
  });
}

// Dates are rounded to whole seconds; one that 32 bits of seconds cannot
// hold is refused and nothing is stored.
TEST_F(ItemNatives, DatesRoundToSecondsAndThoseOutsideThirtyTwoBitsAreRefused) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    const _GUID& field = g_fidAssetCreationDate;
    const struct {
      jlong milliseconds;
      unsigned seconds;
    } kept[] = {{1999, 2}, {1499, 1}, {-500, 0}, {4294967295LL * 1000 + 499, 4294967295u}};
    for (const auto& c : kept) {
      SCOPED_TRACE(c.milliseconds);
      setDate(env, record.java, field, c.milliseconds);
      EXPECT_EQ("", takeException(env).className);
      unsigned seconds = 7;
      EXPECT_EQ(1, record.item->getDateValue(field, &seconds)) << takeError();
      EXPECT_EQ(c.seconds, seconds);
      EXPECT_EQ(std::to_string(jlong(c.seconds) * 1000),
                javaRead(env, record.java, field, "getDateValue1", "Ljava/util/Date;"));
    }
    ASSERT_EQ(1, record.item->setDateValue(field, 5));
    for (const jlong refused : {jlong(-501), jlong(-86400000LL * 365), jlong(4294967295LL * 1000 + 500)}) {
      SCOPED_TRACE(refused);
      setDate(env, record.java, field, refused);
      const tThrown thrown = takeException(env);
      EXPECT_EQ(kInvalidArgument, thrown.className);
      EXPECT_EQ(28, thrown.number);
      unsigned seconds = 0;
      EXPECT_EQ(1, record.item->getDateValue(field, &seconds));
      EXPECT_EQ(5u, seconds);
    }
  });
}

// Null arguments: a null text is the empty text; a null Date or byte array
// throws and changes nothing; a null GUID throws with its own error.
TEST_F(ItemNatives, NullArgumentsAreTheEmptyTextOrRefused) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    ASSERT_EQ(1, record.item->setStringValue(g_fidNotes, CXString("before")));
    callMethod<tVoid>(env, record.java, "setStringValue1", "(Lcom/orvan/velmora/GUID;Ljava/lang/String;)V",
                      javaGUID(env, g_fidNotes), jobject(nullptr));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ("", javaRead(env, record.java, g_fidNotes, "getStringValue1", "Ljava/lang/String;"));

    ASSERT_EQ(1, record.item->setStringValue(g_fidNotes, CXString("one\rtwo")));
    EXPECT_EQ("one\ntwo", javaRead(env, record.java, g_fidNotes, "getStringValue1", "Ljava/lang/String;"));

    ASSERT_EQ(1, record.item->setDateValue(g_fidAssetCreationDate, 5));
    callMethod<tVoid>(env, record.java, "setDateValue1", "(Lcom/orvan/velmora/GUID;Ljava/util/Date;)V",
                      javaGUID(env, g_fidAssetCreationDate), jobject(nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className);
    unsigned seconds = 0;
    EXPECT_EQ(1, record.item->getDateValue(g_fidAssetCreationDate, &seconds));
    EXPECT_EQ(5u, seconds);

    unsigned char bytes[] = {9};
    ASSERT_EQ(1, record.item->setBinaryValue(g_fidContainedAssets, bytes, 1));
    callMethod<tVoid>(env, record.java, "setBinaryValue1", "(Lcom/orvan/velmora/GUID;[B)V",
                      javaGUID(env, g_fidContainedAssets), jobject(nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className);
    EXPECT_EQ("9,", javaRead(env, record.java, g_fidContainedAssets, "getBinaryValue1", "[B"));

    callMethod<jint>(env, record.java, "getIntValue1", "(Lcom/orvan/velmora/GUID;)I", jobject(nullptr));
    EXPECT_EQ(51012, takeException(env).number);

    const _GUID unknown = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    callMethod<jint>(env, record.java, "getIntValue1", "(Lcom/orvan/velmora/GUID;)I", javaGUID(env, unknown));
    EXPECT_EQ(kFieldNotFound, takeException(env).className);
  });
}

// Rights and triggers are written only from the XML import's handler,
// directly or through methods of Item; any other caller gets the general
// exception and the value stays. Other fields are not guarded.
TEST_F(ItemNatives, OnlyTheXMLImportWritesRightsAndTriggers) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    constexpr char kWriter[] = "com/orvan/velmora/fixtures/ItemWriter";
    constexpr char kImport[] = "com/orvan/velmora/utils/MetadataExchange$XMLImport$XMLHandler";
    const std::vector<unsigned char> permissions = packBytes();
    const std::vector<unsigned char> triggers = {7, 7, 7};
    const std::vector<unsigned char> thumbnail = {9, 8};
    const struct {
      const char* caller;
      const char* method;
      const _GUID* field;
      const std::vector<unsigned char>* bytes;
      bool written;
    } cases[] = {
        {kWriter, "writeDirectly", &g_fidPermissions, &permissions, false},
        {kWriter, "writeThroughItem", &g_fidPermissions, &permissions, false},
        {kWriter, "writeDirectly", &g_fidTriggers, &triggers, false},
        {kWriter, "writeThroughItem", &g_fidTriggers, &triggers, false},
        {kWriter, "writeDirectly", &g_fidThumbnail, &thumbnail, true},
        {kImport, "writeDirectly", &g_fidPermissions, &permissions, true},
        {kImport, "writeThroughItem", &g_fidTriggers, &triggers, true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.caller) + "." + c.method);
      const std::vector<unsigned char> before = heldFor(record.item, *c.field);
      callStatic<tVoid>(env, c.caller, c.method, "(Lcom/orvan/velmora/Item;Lcom/orvan/velmora/GUID;[B)V", record.java,
                        javaGUID(env, *c.field), javaBytes(env, *c.bytes));
      const tThrown thrown = takeException(env);
      EXPECT_EQ(c.written ? "" : kGeneral, thrown.className) << thrown.number << " " << thrown.message;
      const bool entry = c.field != &g_fidThumbnail;
      const std::vector<unsigned char> written = entry ? std::vector<unsigned char>{1} : *c.bytes;
      EXPECT_EQ(c.written ? written : before, heldFor(record.item, *c.field));
    }
  });
}

// deleteItem1(false) removes the record; usage is logged with and without
// a text, and formula fields are updated from a null array.
TEST_F(ItemNatives, DeletingLoggingAndFormulasTakeNullArguments) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    callMethod<tVoid>(env, record.java, "logUsage1", "(ILjava/lang/String;)V", jint(1), jobject(nullptr));
    EXPECT_EQ("", takeException(env).className);
    callMethod<tVoid>(env, record.java, "logUsage1", "(ILjava/lang/String;)V", jint(1),
                      jobject(env->NewStringUTF("copied for print")));
    EXPECT_EQ("", takeException(env).className);
    callMethod<tVoid>(env, record.java, "updateFormulaFields1", "([Lcom/orvan/velmora/GUID;Z)V", jobject(nullptr),
                      jboolean(JNI_FALSE));
    EXPECT_EQ("", takeException(env).className);

    int id = 0;
    ASSERT_EQ(1, record.item->getID(nullptr, &id));
    callMethod<tVoid>(env, record.java, "deleteItem1", "(Z)V", jboolean(JNI_FALSE));
    const tThrown thrown = takeException(env);
    ASSERT_EQ("", thrown.className) << thrown.number << " " << thrown.message;
    CInterfacePtr<CRecordItem> gone;
    EXPECT_EQ(0, record.catalog.records->getRecordItemByID(id, &gone));
    takeError();
  });
}

// Without a check-out there is no working copy to check in; the natives
// that need an asset refuse a null one, and a run needs its GUID.
TEST_F(ItemNatives, CheckInOutAndUpdateRefuseWhatTheyCannotUse) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    EXPECT_EQ(JNI_FALSE, callMethod<jboolean>(env, record.java, "isCheckedOut1", "()Z"));
    EXPECT_EQ("", takeException(env).className);
    const jobject checkedIn = callMethod<jobject>(
        env, record.java, "checkin1", "(Ljava/lang/String;Lcom/orvan/velmora/Asset;Ljava/lang/String;ZZZ)[I",
        jobject(nullptr), jobject(nullptr), jobject(nullptr), jboolean(JNI_FALSE), jboolean(JNI_FALSE),
        jboolean(JNI_FALSE));
    EXPECT_NE("", takeException(env).className);
    EXPECT_EQ(nullptr, checkedIn);
    for (const char* native : {"checkout1", "copyAsset1", "moveAsset1"}) {
      SCOPED_TRACE(native);
      const std::string signature =
          std::string("(Lcom/orvan/velmora/Asset;)") +
          (native == std::string("checkout1") ? "Lcom/orvan/velmora/Asset;" : "[Lcom/orvan/velmora/Asset;");
      callMethod<jobject>(env, record.java, native, signature.c_str(), jobject(nullptr));
      EXPECT_EQ(kGeneral, takeException(env).className);
    }
    callMethod<jobject>(env, record.java, "update1",
                        "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;ZZZ[Lcom/orvan/velmora/GUID;)[I",
                        jobject(nullptr), jobject(nullptr), jobject(nullptr), jboolean(JNI_FALSE), jboolean(JNI_FALSE),
                        jboolean(JNI_FALSE), jobject(nullptr));
    EXPECT_EQ(51012, takeException(env).number);
  });
}

// A record hands out the collection it was read from, as a record
// collection holding it; a table value is asked of the class library,
// which refuses a field that is no table.
TEST_F(ItemNatives, CollectionGettersHandOutTheParentAndTableRows) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    const jobject parent =
        callMethod<jobject>(env, record.java, "getItemCollection1", "()Lcom/orvan/velmora/ItemCollection;");
    ASSERT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ("com.orvan.velmora.RecordItemCollection", className(env, parent));
    EXPECT_EQ(1, callMethod<jint>(env, parent, "getItemCount1", "()I"));
    int catalogID = 0, itemID = 0;
    ASSERT_EQ(1, record.item->getID(&catalogID, &itemID));
    EXPECT_EQ(JNI_TRUE, callMethod<jboolean>(env, parent, "hasItem1", "(I)Z", jint(itemID)));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(nullptr, callMethod<jobject>(env, record.java, "getTableValue1",
                                           "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/ItemCollection;",
                                           javaGUID(env, g_fidNotes)));
    EXPECT_EQ(28, takeException(env).number);
  });
}

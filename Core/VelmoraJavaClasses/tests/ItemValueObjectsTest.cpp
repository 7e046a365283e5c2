// The item natives that hand out and take value objects, on a record of a
// real local catalog: each getter's object wraps a native value equal to
// the item's own (unwrapped here through the bridge's exported functions),
// and an object changed natively and passed back changes the item.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CDataSizeFieldValue.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CLabelFieldValue.h"
#include "CLengthInInchFieldValue.h"
#include "CRatingFieldValue.h"
#include "CStdArray.h"
#include "CStringEnumFieldValue.h"
#include "CUserUIDFieldValue.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"

namespace {

constexpr char kFieldValuePackage[] = "com.orvan.velmora.fieldvalue.";

// The native value inside a Java value object of class `name`, through the
// bridge's get<Native>From<Class>.
template <class Value>
Value* nativeValue(JNIEnv* env, const std::string& name, const std::string& nativeName, jobject object) {
  using tUnwrap = int (*)(JNIEnv*, jobject, Value**);
  const std::string function = "get" + nativeName + "From" + name;
  const auto unwrap = bridgeFunction<tUnwrap>(function.c_str());
  Value* native = nullptr;
  EXPECT_TRUE(unwrap && unwrap(env, object, &native)) << function;
  return native;
}

template <class Value>
std::string shown(Value* value) {
  CXString text;
  EXPECT_EQ(1, value->getDisplayString(&text)) << takeError();
  return text.getUTF8String();
}

template <class Value>
int holds(Value* value) {
  int has = -1;
  EXPECT_EQ(1, value->hasValue(&has));
  return has;
}

// One getter: the Java object's class, and whether its native value shows
// and holds what the item's own value object does.
struct tValueGetter {
  const char* name;
  const _GUID* field;
  std::function<void(JNIEnv*, CItem*, const _GUID&)> check;
};

template <class Value>
tValueGetter getter(const char* name, const char* nativeName, const char* method, const _GUID& field,
                    int (CItem::*read)(const _GUID&, Value**)) {
  return {name, &field, [=](JNIEnv* env, CItem* item, const _GUID& id) {
            const std::string signature =
                std::string("(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/") + name + ";";
            const jobject object =
                callMethod<jobject>(env, javaItem(env, item), method, signature.c_str(), javaGUID(env, id));
            const tThrown thrown = takeException(env);
            ASSERT_EQ("", thrown.className) << thrown.number << " " << thrown.message;
            ASSERT_NE(nullptr, object);
            EXPECT_EQ(kFieldValuePackage + std::string(name), className(env, object));
            Value* const native = nativeValue<Value>(env, name, nativeName, object);
            ASSERT_NE(nullptr, native);
            CInterfacePtr<Value> own;
            ASSERT_EQ(1, (item->*read)(id, &own)) << takeError();
            EXPECT_NE(static_cast<Value*>(own), native) << "each object has a value of its own";
            EXPECT_EQ(shown<Value>(own), shown(native));
            EXPECT_EQ(holds<Value>(own), holds(native));
          }};
}

using ItemValueObjects = JavaBridgeTest;

}  // namespace

// Fields with values and without; the asset reference needs its field's
// bytes, empty ones at least, and a user UID lives in a text field.
TEST_F(ItemValueObjects, EachGetterWrapsAValueEqualToTheItems) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    CItem* const item = record.item;
    ASSERT_EQ(1, item->setRealValue(g_fidHeight, 2)) << takeError();
    ASSERT_EQ(1, item->setInt64Value(g_fidAssetDataSize64Bit, 12345)) << takeError();
    ASSERT_EQ(1, item->setStringValue(g_fidNotes, CXString("u-17"))) << takeError();
    ASSERT_EQ(1, item->setBinaryValue(g_fidAssetReference, CStdArray<unsigned char>())) << takeError();
    int (CItem::*const reference)(const _GUID&, CAssetReference**) = &CItem::getAssetReferenceValue;
    const std::vector<tValueGetter> getters = {
        getter("StringEnumFieldValue", "CStringEnumFieldValue", "getStringEnumValue1", g_fidColorMode,
               &CItem::getStringEnumValue),
        getter("LabelFieldValue", "CLabelFieldValue", "getLabelValue1", g_fidLabel, &CItem::getLabelValue),
        getter("RatingFieldValue", "CRatingFieldValue", "getRatingValue1", g_fidRating, &CItem::getRatingValue),
        getter("DataSizeFieldValue", "CDataSizeFieldValue", "getDataSizeValue1", g_fidAssetDataSize64Bit,
               &CItem::getDataSizeValue),
        getter("LengthInInchFieldValue", "CLengthInInchFieldValue", "getLengthInInchValue1", g_fidHeight,
               &CItem::getLengthInInchValue),
        getter("AssetXRefFieldValue", "CAssetXRefFieldValue", "getAssetXRefValue1", g_fidContainedAssets,
               &CItem::getAssetXRefValue),
        getter("AssetReference", "CAssetReference", "getAssetReferenceValue1", g_fidAssetReference, reference),
        getter("UserUIDFieldValue", "CUserUIDFieldValue", "getUserUIDValue1", g_fidNotes, &CItem::getUserUIDValue),
    };
    for (const tValueGetter& g : getters) {
      SCOPED_TRACE(g.name);
      g.check(env, item, *g.field);
    }
  });
}

// An empty data size is null, an empty label an object without a value; a
// data-size object is made with false as its second argument.
TEST_F(ItemValueObjects, EmptyValuesAreNullForADataSizeAndEmptyObjectsElse) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    const jobject size =
        callMethod<jobject>(env, record.java, "getDataSizeValue1",
                            "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/DataSizeFieldValue;",
                            javaGUID(env, g_fidAssetDataSize64Bit));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(nullptr, size);
    const jobject label = callMethod<jobject>(
        env, record.java, "getLabelValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/LabelFieldValue;",
        javaGUID(env, g_fidLabel));
    EXPECT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, label);
    CLabelFieldValue* const native = nativeValue<CLabelFieldValue>(env, "LabelFieldValue", "CLabelFieldValue", label);
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(0, holds(native));

    ASSERT_EQ(1, record.item->setInt64Value(g_fidAssetDataSize64Bit, 1)) << takeError();
    const jobject set =
        callMethod<jobject>(env, record.java, "getDataSizeValue1",
                            "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/DataSizeFieldValue;",
                            javaGUID(env, g_fidAssetDataSize64Bit));
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(JNI_FALSE, env->GetBooleanField(set, env->GetFieldID(env->GetObjectClass(set), "flag", "Z")));
  });
}

// The value in a Java object changes the item only when passed back; a
// null object or one without a native value throws and changes nothing.
TEST_F(ItemValueObjects, AValuePassedBackThroughItsSetterChangesTheItem) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    const jobject field = javaGUID(env, g_fidAssetDataSize64Bit);
    constexpr char kGetSig[] = "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/DataSizeFieldValue;";
    constexpr char kSetSig[] = "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/DataSizeFieldValue;)V";
    ASSERT_EQ(1, record.item->setInt64Value(g_fidAssetDataSize64Bit, 12345)) << takeError();
    const jobject value = callMethod<jobject>(env, record.java, "getDataSizeValue1", kGetSig, field);
    ASSERT_NE(nullptr, value);
    CDataSizeFieldValue* const native =
        nativeValue<CDataSizeFieldValue>(env, "DataSizeFieldValue", "CDataSizeFieldValue", value);
    ASSERT_NE(nullptr, native);
    ASSERT_EQ(1, native->setCoreValue(777));
    long long stored = 0;
    ASSERT_EQ(1, record.item->getInt64Value(g_fidAssetDataSize64Bit, &stored));
    EXPECT_EQ(12345, stored) << "the object is the item's only once passed back";

    callMethod<tVoid>(env, record.java, "setDataSizeValue1", kSetSig, field, value);
    EXPECT_EQ("", takeException(env).className);
    ASSERT_EQ(1, record.item->getInt64Value(g_fidAssetDataSize64Bit, &stored));
    EXPECT_EQ(777, stored);

    const jobject detached =
        newObject(env, "com/orvan/velmora/fieldvalue/DataSizeFieldValue", "(JZ)V", jlong(0), jboolean(JNI_FALSE));
    for (const jobject refused : {jobject(nullptr), detached}) {
      callMethod<tVoid>(env, record.java, "setDataSizeValue1", kSetSig, field, refused);
      EXPECT_EQ(kGeneral, takeException(env).className);
      ASSERT_EQ(1, record.item->getInt64Value(g_fidAssetDataSize64Bit, &stored));
      EXPECT_EQ(777, stored);
    }
    callMethod<tVoid>(env, value, "finalizeNative1", "()V");
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, longField(env, value, "m_native"));
  });
}

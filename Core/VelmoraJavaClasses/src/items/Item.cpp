// The Java class com/orvan/velmora/Item (Item.h): its registration with the
// Java method "validate", wrapping by the item's kind, and the natives that
// read and write an item's field values by type, save and delete it, log
// its usage, update its formula fields and its asset, and its check-out
// state, hand out and take its value objects, and copy, move, convert,
// check out and check in its asset, and hand out the collection it was
// read from and the rows of its table fields. Relies on the class
// library's items (CItem.h) and the base library's conversions
// (jniConversions.h).

#include "Item.h"

#include <jni.h>

#include <iterator>
#include <type_traits>

#include "Asset.h"
#include "AssetCollection.h"
#include "AssetReference.h"
#include "AssetXRefFieldValue.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CDataSizeFieldValue.h"
#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CLabelFieldValue.h"
#include "CLengthInInchFieldValue.h"
#include "CRatingFieldValue.h"
#include "CStdArray.h"
#include "CStdPtrVector.h"
#include "CStringEnumFieldValue.h"
#include "CUserUIDFieldValue.h"
#include "CVelmoraSession.h"
#include "CategoryItem.h"
#include "DataSizeFieldValue.h"
#include "FieldIdentifiers.h"
#include "FieldReadFailure.h"
#include "ItemCollection.h"
#include "JavaFrame.h"
#include "JavaRuntime.h"
#include "LabelFieldValue.h"
#include "LengthInInchFieldValue.h"
#include "RatingFieldValue.h"
#include "RecordItem.h"
#include "StringEnumFieldValue.h"
#include "UserUIDFieldValue.h"
#include "VelmoraSession.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

// The length of a GUID's brace form, which heads each answer of validate.
constexpr u32 kBracedGUIDLength = 38;
// The one Java method, "validate".
constexpr unsigned kValidate = 0;

// ---- The shape every native shares

// `body(item, out)` on the receiver's item inside the bracket; fails when
// none is attached.
template <class Result, class Body>
Result withItem(JNIEnv* env, jobject self, Body body) {
  return jcNativeCall<Result>(env, [&](Result* out) {
    CItem* item = nullptr;
    if (!getCItemFromItem(env, self, &item)) return 0;
    if (!item) {
      jniNoteNativeFailure(kjniNoteNoNativeObject, "com/orvan/velmora/Item");
      return 0;
    }
    if (body(*item, out)) return 1;
    jcTellServerLoss(item);
    return 0;
  });
}

template <class Body>
void withItemVoid(JNIEnv* env, jobject self, Body body) {
  withItem<jboolean>(env, self, [&](CItem& item, jboolean*) { return body(item); });
}

// `body(item, field, out)` once the field's GUID is converted.
template <class Result, class Body>
Result withField(JNIEnv* env, jobject self, jobject field, Body body) {
  return withItem<Result>(env, self, [&](CItem& item, Result* out) {
    _GUID id;
    return to_GUID(env, field, &id) && body(item, id, out);
  });
}

template <class Body>
void withFieldVoid(JNIEnv* env, jobject self, jobject field, Body body) {
  withField<jboolean>(env, self, field, [&](CItem& item, const _GUID& id, jboolean*) { return body(item, id); });
}

// A text argument; null is the empty text.
int toText(JNIEnv* env, jstring text, CXString* out) {
  *out = CXString();
  return !text || to_CXString(env, text, out);
}

// A GUID array argument; null is the empty set.
int toFieldSet(JNIEnv* env, jobjectArray fields, CStdSet<_GUID>* out) {
  out->clear();
  return !fields || to_GUIDSet(env, fields, out);
}

// ---- Typed values

template <class Java, class Native>
Java toJava(Native value) {
  if constexpr (std::is_same_v<Java, jboolean>)
    return value ? JNI_TRUE : JNI_FALSE;
  else
    return Java(value);
}

// A typed read of `field` as `kind` by `read`, whose failure says whether
// the field was empty or of another type (FieldReadFailure.h).
template <class Read>
int readField(CItem& item, const _GUID& field, tFieldRead kind, Read read) {
  if (read()) return 1;
  jcExplainFailedRead(item, field, kind);
  return 0;
}

// Member pointers reach the item kind's own getStringValue and
// setInt32Value.
template <class Java, class Native, int (CItem::*read)(const _GUID&, Native*), tFieldRead kind>
Java JNICALL getValue(JNIEnv* env, jobject self, jobject field) {
  return withField<Java>(env, self, field, [&](CItem& item, const _GUID& id, Java* out) {
    Native value{};
    if (!readField(item, id, kind, [&] { return (item.*read)(id, &value); })) return 0;
    *out = toJava<Java>(value);
    return 1;
  });
}

template <class Java, class Native, int (CItem::*write)(const _GUID&, Native)>
void JNICALL setValue(JNIEnv* env, jobject self, jobject field, Java value) {
  withFieldVoid(env, self, field, [&](CItem& item, const _GUID& id) { return (item.*write)(id, Native(value)); });
}

jobject JNICALL JNI_Item_getDateValue1(JNIEnv* env, jobject self, jobject field) {
  return withField<jobject>(env, self, field, [&](CItem& item, const _GUID& id, jobject* out) {
    unsigned int seconds = 0;
    return readField(item, id, tFieldRead::kDate, [&] { return item.getDateValue(id, &seconds); }) &&
           to_jdate(env, seconds, out);
  });
}

void JNICALL JNI_Item_setDateValue1(JNIEnv* env, jobject self, jobject field, jobject date) {
  withFieldVoid(env, self, field, [&](CItem& item, const _GUID& id) {
    unsigned int seconds = 0;
    return to_storableDate(env, date, &seconds) && item.setDateValue(id, seconds);
  });
}

jstring JNICALL JNI_Item_getStringValue1(JNIEnv* env, jobject self, jobject field) {
  return withField<jstring>(env, self, field, [&](CItem& item, const _GUID& id, jstring* out) {
    CXString value;
    return readField(item, id, tFieldRead::kText, [&] { return item.getStringValue(id, &value); }) &&
           to_jstring(env, value, out);
  });
}

void JNICALL JNI_Item_setStringValue1(JNIEnv* env, jobject self, jobject field, jstring value) {
  withFieldVoid(env, self, field, [&](CItem& item, const _GUID& id) {
    CXString text;
    return toText(env, value, &text) && item.setStringValue(id, text);
  });
}

jbyteArray JNICALL JNI_Item_getBinaryValue1(JNIEnv* env, jobject self, jobject field) {
  return withField<jbyteArray>(env, self, field, [&](CItem& item, const _GUID& id, jbyteArray* out) {
    CStdArray<unsigned char> bytes;
    return readField(item, id, tFieldRead::kBytes, [&] { return item.getBinaryValue(id, &bytes); }) &&
           to_jbyteArray(env, bytes, out);
  });
}

// Permissions and triggers are written only by the XML import (through
// Item's own methods or not), so that no other Java code can grant itself
// rights; the class library still demands its own rights for them.
int mayWriteBinary(JNIEnv* env, const _GUID& field) {
  if (field != g_fidPermissions && field != g_fidTriggers) return 1;
  CStdSet<CXString> allowed;
  CStdSet<CXString> skipped;
  return allowed.add(CXString("com.orvan.velmora.utils.MetadataExchange$XMLImport$XMLHandler")) &&
         skipped.add(CXString("com.orvan.velmora.Item")) && JJavaLangThread_isCallingClass(env, &allowed, &skipped);
}

void JNICALL JNI_Item_setBinaryValue1(JNIEnv* env, jobject self, jobject field, jbyteArray value) {
  withFieldVoid(env, self, field, [&](CItem& item, const _GUID& id) {
    CStdArray<unsigned char> bytes;
    return value && mayWriteBinary(env, id) && to_StdArray(env, value, &bytes) && item.setBinaryValue(id, bytes);
  });
}

jboolean JNICALL JNI_Item_hasValue1(JNIEnv* env, jobject self, jobject field) {
  return withField<jboolean>(env, self, field, [&](CItem& item, const _GUID& id, jboolean* out) {
    int has = 0;
    if (!item.hasValue(id, &has)) return 0;
    *out = toJava<jboolean>(has);
    return 1;
  });
}

void JNICALL JNI_Item_clearValue1(JNIEnv* env, jobject self, jobject field) {
  withFieldVoid(env, self, field, [](CItem& item, const _GUID& id) { return item.clearValue(id); });
}

// ---- Value objects

// The value object of `field` that `read` makes, wrapped by `wrap`; the
// Java object takes its own reference and the native's is released.
template <class Value, int (CItem::*read)(const _GUID&, Value**), int (*wrap)(JNIEnv*, Value*, jobject*)>
jobject JNICALL getValueObject(JNIEnv* env, jobject self, jobject field) {
  return withField<jobject>(env, self, field, [&](CItem& item, const _GUID& id, jobject* out) {
    CInterfacePtr<Value> value;
    return (item.*read)(id, &value) && wrap(env, value, out);
  });
}

// The class library answers an empty data-size field with an empty value;
// Java is given null for it.
jobject JNICALL JNI_Item_getDataSizeValue1(JNIEnv* env, jobject self, jobject field) {
  return withField<jobject>(env, self, field, [&](CItem& item, const _GUID& id, jobject* out) {
    CInterfacePtr<CDataSizeFieldValue> value;
    int has = 0;
    return item.getDataSizeValue(id, &value) && value->hasValue(&has) &&
           createJava_DataSizeFieldValue(env, has ? static_cast<CDataSizeFieldValue*>(value) : nullptr, out);
  });
}

// Writes the native value of a Java value object, which must be given and
// attached.
template <class Value, int (CItem::*write)(const _GUID&, Value*), int (*unwrap)(JNIEnv*, jobject, Value**)>
void JNICALL setValueObject(JNIEnv* env, jobject self, jobject field, jobject given) {
  withFieldVoid(env, self, field, [&](CItem& item, const _GUID& id) {
    Value* value = nullptr;
    return unwrap(env, given, &value) && value && (item.*write)(id, value);
  });
}

// ---- Assets

jobject JNICALL JNI_Item_convertAsset1(JNIEnv* env, jobject self, jobject destination, jobject converter,
                                       jstring parameters) {
  return withItem<jobject>(env, self, [&](CItem& item, jobject* out) {
    CInterfacePtr<CAsset> target;
    _GUID id;
    CXString text;
    CInterfacePtr<CAsset> result;
    return jcAssetArgument(env, destination, target) && to_GUID(env, converter, &id) &&
           toText(env, parameters, &text) && item.convertAsset(target, id, text, &result) &&
           createJava_Asset(env, result, out);
  });
}

// A null asset passes none.
jobject JNICALL JNI_Item_doAssetAction1(JNIEnv* env, jobject self, jobject asset, jstring action) {
  return withItem<jobject>(env, self, [&](CItem& item, jobject* out) {
    CInterfacePtr<CAsset> given;
    CXString name;
    CInterfacePtr<CAssetCollection> result;
    return (!asset || jcAssetArgument(env, asset, given)) && toText(env, action, &name) &&
           item.doAssetAction(name, given, &result) && createJava_AssetCollection(env, result, out);
  });
}

// copyAsset1 and moveAsset1: the new asset and its side-car copies.
template <int (CItem::*transfer)(CAsset*, CStdPtrVector<CAsset*>*)>
jobjectArray JNICALL transferAsset(JNIEnv* env, jobject self, jobject destination) {
  return withItem<jobjectArray>(env, self, [&](CItem& item, jobjectArray* out) {
    CInterfacePtr<CAsset> target;
    CStdPtrVector<CAsset*> assets;
    return jcAssetArgument(env, destination, target) && (item.*transfer)(target, &assets) &&
           createJava_Asset_ArrayFromVector(env, assets, out);
  });
}

// ---- The item itself

jobject JNICALL JNI_Item_getVelmoraSession1(JNIEnv* env, jobject self) {
  return withItem<jobject>(env, self, [&](CItem& item, jobject* out) {
    CInterfacePtr<CVelmoraSession> session;
    return item.getVelmoraSession(&session) && createJava_VelmoraSession(env, session, out);
  });
}

// Wrapped by its kind: a record's collection comes back as a record
// collection.
jobject JNICALL JNI_Item_getItemCollection1(JNIEnv* env, jobject self) {
  return withItem<jobject>(env, self, [&](CItem& item, jobject* out) {
    CInterfacePtr<CItemCollection> collection;
    return item.getParent(&collection) && createJava_ItemCollection(env, collection, out);
  });
}

jint JNICALL JNI_Item_getID1(JNIEnv* env, jobject self) {
  return withItem<jint>(env, self, [](CItem& item, jint* out) {
    int catalogID = 0;
    int itemID = 0;
    if (!item.getID(&catalogID, &itemID)) return 0;
    *out = itemID;
    return 1;
  });
}

void JNICALL JNI_Item_save1(JNIEnv* env, jobject self) {
  withItemVoid(env, self, [](CItem& item) { return item.save(); });
}

void JNICALL JNI_Item_deleteItem1(JNIEnv* env, jobject self, jboolean deleteAsset) {
  withItemVoid(env, self, [&](CItem& item) { return item.deleteItem(deleteAsset ? 1 : 0); });
}

void JNICALL JNI_Item_logUsage1(JNIEnv* env, jobject self, jint usage, jstring text) {
  withItemVoid(env, self, [&](CItem& item) {
    CXString comment;
    if (!text) return item.logUsage(tAssetUsage(usage), nullptr);
    return to_CXString(env, text, &comment) && item.logUsage(tAssetUsage(usage), &comment) ? 1 : 0;
  });
}

void JNICALL JNI_Item_updateFormulaFields1(JNIEnv* env, jobject self, jobjectArray fields, jboolean stamp) {
  withItemVoid(env, self, [&](CItem& item) {
    CStdSet<_GUID> ids;
    return toFieldSet(env, fields, &ids) && item.updateFormulaFields(ids, stamp ? 1 : 0);
  });
}

// ---- Synchronisation with the asset

// The orphaned item IDs as a Java int array in ascending order.
int toIDArray(JNIEnv* env, CStdSet<int>& ids, jintArray* out) { return to_jintArrayFromInt32Set(env, ids, out); }

jintArray JNICALL JNI_Item_update1(JNIEnv* env, jobject self, jobject run, jstring setName, jstring templateName,
                                   jboolean force, jboolean includeContained, jboolean deleteOrphans,
                                   jobjectArray fields) {
  return withItem<jintArray>(env, self, [&](CItem& item, jintArray* out) {
    _GUID id;
    CXString set;
    CXString template_;
    CStdSet<_GUID> given;
    if (!to_GUID(env, run, &id) || !toText(env, setName, &set) || !toText(env, templateName, &template_) ||
        !toFieldSet(env, fields, &given))
      return 0;
    const CStdSet<_GUID>* const passed = given.isEmpty() ? nullptr : &given;
    if (deleteOrphans) return item.update(id, set, template_, force, includeContained, 1, passed, nullptr);
    CStdSet<int> gone;
    return item.update(id, set, template_, force, includeContained, passed, &gone, nullptr) && toIDArray(env, gone, out)
               ? 1
               : 0;
  });
}

void JNICALL JNI_Item_updateAssetReference1(JNIEnv* env, jobject self, jstring setName) {
  withItemVoid(env, self, [&](CItem& item) {
    CXString set;
    return toText(env, setName, &set) && item.updateAssetReference(set);
  });
}

void JNICALL JNI_Item_updateAsset1(JNIEnv* env, jobject self, jstring setName, jobjectArray fields) {
  withItemVoid(env, self, [&](CItem& item) {
    CXString set;
    CStdSet<_GUID> given;
    return toText(env, setName, &set) && toFieldSet(env, fields, &given) &&
           item.updateAsset(set, given.isEmpty() ? nullptr : &given);
  });
}

jstring JNICALL JNI_Item_renameAsset1(JNIEnv* env, jobject self, jstring name, jboolean makeUnique) {
  return withItem<jstring>(env, self, [&](CItem& item, jstring* out) {
    CXString wanted;
    CXString given;
    return toText(env, name, &wanted) && item.renameAsset(wanted, makeUnique ? 1 : 0, &given) &&
           to_jstring(env, given, out);
  });
}

// ---- Check-out state

jobject JNICALL JNI_Item_checkout1(JNIEnv* env, jobject self, jobject destination) {
  return withItem<jobject>(env, self, [&](CItem& item, jobject* out) {
    CInterfacePtr<CAsset> target;
    CInterfacePtr<CAsset> workingCopy;
    return jcAssetArgument(env, destination, target) && item.checkout(target, &workingCopy) &&
           createJava_Asset(env, workingCopy, out);
  });
}

// The asset of the new version: the given one, else the working copy that
// the check-out location names.
int checkinAsset(JNIEnv* env, CItem& item, jobject given, CInterfacePtr<CAsset>& out) {
  if (given) return jcAssetArgument(env, given, out);
  CInterfacePtr<CAssetReference> location;
  return item.getAssetReferenceValue(g_fidCheckoutLocation, &location) && location->getAsset(0, &out);
}

// The orphaned items are deleted with errors silenced: those that cannot be
// deleted stay, and the check-in still succeeds.
void deleteOrphans(CItem& item, CStdSet<int>* orphans) {
  {
    CuerSilentScope silent;
    item.deleteItems(*orphans);
  }
  orphans->clear();
}

jintArray JNICALL JNI_Item_checkin1(JNIEnv* env, jobject self, jstring setName, jobject asset, jstring comment,
                                    jboolean keepCheckedOut, jboolean keepLocalCopy, jboolean deleteOrphaned) {
  return withItem<jintArray>(env, self, [&](CItem& item, jintArray* out) {
    CInterfacePtr<CAsset> version;
    CXString set;
    CXString text;
    CStdSet<int> orphans;
    if (!checkinAsset(env, item, asset, version) || !toText(env, setName, &set) || !toText(env, comment, &text) ||
        !item.checkin(set, version, text, keepCheckedOut ? 1 : 0, keepLocalCopy ? 1 : 0, nullptr, &orphans))
      return 0;
    if (deleteOrphaned) deleteOrphans(item, &orphans);
    return toIDArray(env, orphans, out);
  });
}

void JNICALL JNI_Item_undoCheckout1(JNIEnv* env, jobject self, jboolean keepLocalCopy) {
  withItemVoid(env, self, [&](CItem& item) { return item.undoCheckout(keepLocalCopy ? 1 : 0); });
}

jboolean JNICALL JNI_Item_isCheckedOut1(JNIEnv* env, jobject self) {
  return withItem<jboolean>(env, self, [](CItem& item, jboolean* out) {
    int checkedOut = 0;
    if (!item.isCheckedOut(&checkedOut)) return 0;
    *out = checkedOut ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

void JNICALL JNI_Item_rollback1(JNIEnv* env, jobject self, jint version) {
  withItemVoid(env, self, [&](CItem& item) { return item.rollback(u32(version)); });
}

void JNICALL JNI_Item_finalizeNative1(JNIEnv* env, jobject self);

// ---- The registration

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_Item_getVelmoraSession1),
    jcNative("getID1", "()I", JNI_Item_getID1),
    jcNative("getItemCollection1", "()Lcom/orvan/velmora/ItemCollection;", JNI_Item_getItemCollection1),
    jcNative("save1", "()V", JNI_Item_save1),
    jcNative("deleteItem1", "(Z)V", JNI_Item_deleteItem1),
    jcNative("hasValue1", "(Lcom/orvan/velmora/GUID;)Z", JNI_Item_hasValue1),
    jcNative("clearValue1", "(Lcom/orvan/velmora/GUID;)V", JNI_Item_clearValue1),
    jcNative("getBooleanValue1", "(Lcom/orvan/velmora/GUID;)Z",
             getValue<jboolean, int, &CItem::getBooleanValue, tFieldRead::kBoolean>),
    jcNative("getDateValue1", "(Lcom/orvan/velmora/GUID;)Ljava/util/Date;", JNI_Item_getDateValue1),
    jcNative("getIntValue1", "(Lcom/orvan/velmora/GUID;)I",
             getValue<jint, int, &CItem::getInt32Value, tFieldRead::kInteger>),
    jcNative("getLongValue1", "(Lcom/orvan/velmora/GUID;)J",
             getValue<jlong, long long, &CItem::getInt64Value, tFieldRead::kLongInteger>),
    jcNative("getDoubleValue1", "(Lcom/orvan/velmora/GUID;)D",
             getValue<jdouble, double, &CItem::getRealValue, tFieldRead::kReal>),
    jcNative("getStringValue1", "(Lcom/orvan/velmora/GUID;)Ljava/lang/String;", JNI_Item_getStringValue1),
    jcNative("getBinaryValue1", "(Lcom/orvan/velmora/GUID;)[B", JNI_Item_getBinaryValue1),
    jcNative("getStringEnumValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/StringEnumFieldValue;",
             getValueObject<CStringEnumFieldValue, &CItem::getStringEnumValue, createJava_StringEnumFieldValue>),
    jcNative("getLabelValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/LabelFieldValue;",
             getValueObject<CLabelFieldValue, &CItem::getLabelValue, createJava_LabelFieldValue>),
    jcNative("getRatingValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/RatingFieldValue;",
             getValueObject<CRatingFieldValue, &CItem::getRatingValue, createJava_RatingFieldValue>),
    jcNative("getDataSizeValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/DataSizeFieldValue;",
             JNI_Item_getDataSizeValue1),
    jcNative("getLengthInInchValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/LengthInInchFieldValue;",
             getValueObject<CLengthInInchFieldValue, &CItem::getLengthInInchValue, createJava_LengthInInchFieldValue>),
    jcNative("getAssetXRefValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/AssetXRefFieldValue;",
             getValueObject<CAssetXRefFieldValue, &CItem::getAssetXRefValue, createJava_AssetXRefFieldValue>),
    jcNative("getAssetReferenceValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/AssetReference;",
             getValueObject<CAssetReference, &CItem::getAssetReferenceValue, createJava_AssetReference>),
    jcNative("getUserUIDValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/UserUIDFieldValue;",
             getValueObject<CUserUIDFieldValue, &CItem::getUserUIDValue, createJava_UserUIDFieldValue>),
    jcNative("getTableValue1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/ItemCollection;",
             getValueObject<CItemCollection, &CItem::getTableValue, createJava_ItemCollection>),
    jcNative("setBooleanValue1", "(Lcom/orvan/velmora/GUID;Z)V", setValue<jboolean, int, &CItem::setBooleanValue>),
    jcNative("setDateValue1", "(Lcom/orvan/velmora/GUID;Ljava/util/Date;)V", JNI_Item_setDateValue1),
    jcNative("setIntValue1", "(Lcom/orvan/velmora/GUID;I)V", setValue<jint, int, &CItem::setInt32Value>),
    jcNative("setLongValue1", "(Lcom/orvan/velmora/GUID;J)V", setValue<jlong, long long, &CItem::setInt64Value>),
    jcNative("setDoubleValue1", "(Lcom/orvan/velmora/GUID;D)V", setValue<jdouble, double, &CItem::setRealValue>),
    jcNative("setStringValue1", "(Lcom/orvan/velmora/GUID;Ljava/lang/String;)V", JNI_Item_setStringValue1),
    jcNative("setBinaryValue1", "(Lcom/orvan/velmora/GUID;[B)V", JNI_Item_setBinaryValue1),
    jcNative("setStringEnumValue1", "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/StringEnumFieldValue;)V",
             setValueObject<CStringEnumFieldValue, &CItem::setStringEnumValue,
                            getCStringEnumFieldValueFromStringEnumFieldValue>),
    jcNative("setLabelValue1", "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/LabelFieldValue;)V",
             setValueObject<CLabelFieldValue, &CItem::setLabelValue, getCLabelFieldValueFromLabelFieldValue>),
    jcNative("setRatingValue1", "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/RatingFieldValue;)V",
             setValueObject<CRatingFieldValue, &CItem::setRatingValue, getCRatingFieldValueFromRatingFieldValue>),
    jcNative(
        "setDataSizeValue1", "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/DataSizeFieldValue;)V",
        setValueObject<CDataSizeFieldValue, &CItem::setDataSizeValue, getCDataSizeFieldValueFromDataSizeFieldValue>),
    jcNative("setLengthInInchValue1",
             "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/LengthInInchFieldValue;)V",
             setValueObject<CLengthInInchFieldValue, &CItem::setLengthInInchValue,
                            getCLengthInInchFieldValueFromLengthInInchFieldValue>),
    jcNative("setAssetXRefValue1", "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/AssetXRefFieldValue;)V",
             setValueObject<CAssetXRefFieldValue, &CItem::setAssetXRefValue,
                            getCAssetXRefFieldValueFromAssetXRefFieldValue>),
    jcNative("setAssetReferenceValue1", "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/AssetReference;)V",
             setValueObject<CAssetReference, &CItem::setAssetReferenceValue, getCAssetReferenceFromAssetReference>),
    jcNative("convertAsset1",
             "(Lcom/orvan/velmora/Asset;Lcom/orvan/velmora/GUID;Ljava/lang/String;)Lcom/orvan/velmora/Asset;",
             JNI_Item_convertAsset1),
    jcNative("doAssetAction1", "(Lcom/orvan/velmora/Asset;Ljava/lang/String;)Lcom/orvan/velmora/AssetCollection;",
             JNI_Item_doAssetAction1),
    jcNative("update1", "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;ZZZ[Lcom/orvan/velmora/GUID;)[I",
             JNI_Item_update1),
    jcNative("updateAssetReference1", "(Ljava/lang/String;)V", JNI_Item_updateAssetReference1),
    jcNative("updateAsset1", "(Ljava/lang/String;[Lcom/orvan/velmora/GUID;)V", JNI_Item_updateAsset1),
    jcNative("renameAsset1", "(Ljava/lang/String;Z)Ljava/lang/String;", JNI_Item_renameAsset1),
    jcNative("copyAsset1", "(Lcom/orvan/velmora/Asset;)[Lcom/orvan/velmora/Asset;", transferAsset<&CItem::copyAsset>),
    jcNative("moveAsset1", "(Lcom/orvan/velmora/Asset;)[Lcom/orvan/velmora/Asset;", transferAsset<&CItem::moveAsset>),
    jcNative("checkout1", "(Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/Asset;", JNI_Item_checkout1),
    jcNative("undoCheckout1", "(Z)V", JNI_Item_undoCheckout1),
    jcNative("checkin1", "(Ljava/lang/String;Lcom/orvan/velmora/Asset;Ljava/lang/String;ZZZ)[I", JNI_Item_checkin1),
    jcNative("isCheckedOut1", "()Z", JNI_Item_isCheckedOut1),
    jcNative("rollback1", "(I)V", JNI_Item_rollback1),
    jcNative("logUsage1", "(ILjava/lang/String;)V", JNI_Item_logUsage1),
    jcNative("updateFormulaFields1", "([Lcom/orvan/velmora/GUID;Z)V", JNI_Item_updateFormulaFields1),
    jcNative("finalizeNative1", "()V", JNI_Item_finalizeNative1),
};

tJavaMethodDescriptor g_JavaMethods[] = {
    {0, "validate", "([Lcom/orvan/velmora/GUID;)[Ljava/lang/String;", nullptr},
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Item", "(JII)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), g_JavaMethods,
                                             unsigned(std::size(g_JavaMethods)));

using tItemWrapper = CJavaWrapper<CItem, g_JNIClassRegistration>;

void JNICALL JNI_Item_finalizeNative1(JNIEnv* env, jobject self) { tItemWrapper::finalizeNative(env, self); }

// ---- Validation by Java

// Stores the message of each answer under the GUID that heads it; the
// first answer without one fails, those before it stay stored.
int storeMessages(const CStdSet<CXString>& answers, CStdMap<_GUID, CXString>* messages) {
  CStdSet<CXString>::CIterator it;
  CXString answer;
  answers.iterator(&it);
  while (it.next(&answer)) {
    _GUID field;
    if (answer.length() < kBracedGUIDLength ||
        !CGUIDUtils::convertStringToGUID(answer.substring(0, kBracedGUIDLength), &field) ||
        !messages->put(field, answer.substring(kBracedGUIDLength, answer.length())))
      return 0;
  }
  return 1;
}

// The Java GUID array of the fields, null for none.
int toFieldArray(JNIEnv* env, const CStdSet<_GUID>& fields, jobjectArray* out) {
  *out = nullptr;
  if (fields.isEmpty()) return 1;
  CStdSet<_GUID> copy;
  return copy.addAll(fields) && to_jGUIDArray(env, copy, out);
}

}  // namespace

int createJava_Item(JNIEnv* env, CItem* item, jobject* out) {
  *out = nullptr;
  if (!item) return 1;
  if (auto* record = dynamic_cast<CRecordItem*>(item)) return createJava_RecordItem(env, record, out);
  if (auto* category = dynamic_cast<CCategoryItem*>(item)) return createJava_CategoryItem(env, category, out);
  int catalogID = 0;
  int itemID = 0;
  return item->getID(&catalogID, &itemID) && tItemWrapper::wrap(env, item, out, jint(catalogID), jint(itemID));
}

int getCItemFromItem(JNIEnv* env, jobject object, CItem** out) { return tItemWrapper::getNative(env, object, out); }

int setItemNativeObject(JNIEnv* env, jobject object, CItem* item) { return tItemWrapper::setNative(env, object, item); }

int JItem_validate(CItem* item, const CStdSet<_GUID>& fields, CStdMap<_GUID, CXString>* messages) {
  if (!messages->clear()) return 0;
  int answered = 0;
  const int called = jcCallJava(g_JNIClassRegistration, kValidate, [&](JNIEnv* env, jclass, jmethodID validate) {
    jobjectArray given = nullptr;
    jobject object = nullptr;
    if (!toFieldArray(env, fields, &given) || !createJava_Item(env, item, &object) || !object) return;
    const auto answer = static_cast<jobjectArray>(env->CallObjectMethod(object, validate, given));
    CStdSet<CXString> answers;
    answered = !env->ExceptionCheck() && answer && to_CXStringSetFromArray(env, answer, &answers) &&
               storeMessages(answers, messages);
  });
  return called && answered ? 1 : 0;
}

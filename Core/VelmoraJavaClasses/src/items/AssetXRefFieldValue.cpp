// The Java class com/orvan/velmora/fieldvalue/AssetXRefFieldValue (AssetXRefFieldValue.h): its registration, wrapping
// and finalising, the field-value natives (FieldValueNatives.h), making a value empty or from a field's stored bytes,
// and the natives that read, add and remove the references by relation.
// Relies on the class library's CAssetXRefFieldValue.h and the base library's conversions (jniConversions.h).

#include "AssetXRefFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CAssetXRefFieldValue.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CStdArray.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FieldValueNatives.h"
#include "IPack.h"
#include "JavaFrame.h"
#include "OrvanGUID.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

// A null array: the bridge's exception table gives this unit's 28 the
// invalid-argument exception.
constexpr int kInvalidArgument = 28;

extern CJNIClassRegistration g_JNIClassRegistration;
using tXRefWrapper = CJavaWrapper<CAssetXRefFieldValue, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CAssetXRefFieldValue, g_JNIClassRegistration>;

// A value made from the stored bytes, or an empty one for a null array.
int newValue(JNIEnv* env, jbyteArray stored, CAssetXRefFieldValue** out) {
  if (!stored) return CAssetXRefFieldValue::newObject(out);
  CStdArray<unsigned char> bytes;
  return to_StdArray(env, stored, &bytes) && CAssetXRefFieldValue::newObject(bytes, out);
}

// The field is written whatever the outcome, so that a value that could not
// be made leaves 0 there rather than an address from before.
void JNICALL JNI_AssetXRefFieldValue_initNative1(JNIEnv* env, jobject self, jbyteArray stored) {
  jcNativeCallVoid(env, [&] {
    CInterfacePtr<CAssetXRefFieldValue> made;
    const int created = newValue(env, stored, &made);
    CAssetXRefFieldValue* const kept = created ? static_cast<CAssetXRefFieldValue*>(made) : nullptr;
    if (!setAssetXRefFieldValueNativeObject(env, self, kept) || !created) return 0;
    made.detach();
    return 1;
  });
}

jobjectArray JNICALL JNI_AssetXRefFieldValue_getRelations1(JNIEnv* env, jobject self) {
  return tXRefWrapper::withNative<jobjectArray>(env, self, [env](CAssetXRefFieldValue* value, jobjectArray* out) {
    CStdSet<_GUID> relations;
    return value->getRelations(&relations) && to_jGUIDArray(env, relations, out);
  });
}

jintArray JNICALL JNI_AssetXRefFieldValue_getReferences1(JNIEnv* env, jobject self, jobject relation) {
  return tXRefWrapper::withNative<jintArray>(env, self, [&](CAssetXRefFieldValue* value, jintArray* out) {
    _GUID id{};
    CStdSet<int> items;
    return to_GUID(env, relation, &id) && value->getReferences(id, &items) && to_jintArrayFromInt32Set(env, items, out);
  });
}

jboolean JNICALL JNI_AssetXRefFieldValue_containsReference1(JNIEnv* env, jobject self, jobject relation, jint item) {
  return tXRefWrapper::withNative<jboolean>(env, self, [&](CAssetXRefFieldValue* value, jboolean* out) {
    _GUID id{};
    int contains = 0;
    if (!to_GUID(env, relation, &id) || !value->containsReference(id, item, &contains)) return 0;
    *out = contains ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// A record pack of one string item per name, keyed by the item's ID.
int namesPack(const CStdMap<int, CXString>& names, IPack** out) {
  CInterfacePtr<IPack> pack;
  CStdSet<int> items;
  CStdSet<int>::CIterator it;
  if (comFailed(createRecPackInstance(&pack)) || !names.getKeys(&items) || !items.iterator(&it)) return 0;
  for (int item = 0; it.next(&item);) {
    CXString name;
    if (!names.get(item, &name) || comFailed(pack->putString(unsigned(item), name))) return 0;
  }
  *out = pack.detach();
  return 1;
}

jobject JNICALL JNI_AssetXRefFieldValue_getReferencedItemNames1(JNIEnv* env, jobject self, jintArray itemIDs) {
  return tXRefWrapper::withNative<jobject>(env, self, [&](CAssetXRefFieldValue* value, jobject* out) {
    if (!itemIDs) return uerNoError(kInvalidArgument);
    CStdSet<int> items;
    CStdMap<int, CXString> names;
    CInterfacePtr<IPack> pack;
    return to_int32Set(env, itemIDs, &items) && value->getReferencedItemNames(items, &names) &&
                   namesPack(names, &pack) && to_JPack(env, pack, out)
               ? 1
               : 0;
  });
}

void JNICALL JNI_AssetXRefFieldValue_addReference1(JNIEnv* env, jobject self, jobject relation, jint item,
                                                   jstring name) {
  tXRefWrapper::withNativeVoid(env, self, [&](CAssetXRefFieldValue* value) {
    _GUID id{};
    CXString text;
    return to_GUID(env, relation, &id) && (!name || to_CXString(env, name, &text)) &&
           value->addReference(id, item, text);
  });
}

void JNICALL JNI_AssetXRefFieldValue_removeReference1(JNIEnv* env, jobject self, jobject relation, jint item) {
  tXRefWrapper::withNativeVoid(env, self, [&](CAssetXRefFieldValue* value) {
    _GUID id{};
    return to_GUID(env, relation, &id) && value->removeReference(id, item);
  });
}

void JNICALL JNI_AssetXRefFieldValue_removeAllReferences1(JNIEnv* env, jobject self, jobject relation) {
  tXRefWrapper::withNativeVoid(env, self, [&](CAssetXRefFieldValue* value) {
    _GUID id{};
    return to_GUID(env, relation, &id) && value->removeAllReferences(id);
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("initNative1", "([B)V", JNI_AssetXRefFieldValue_initNative1),
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    tFieldValue::getDisplayString2(),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("getRelations1", "()[Lcom/orvan/velmora/GUID;", JNI_AssetXRefFieldValue_getRelations1),
    jcNative("getReferences1", "(Lcom/orvan/velmora/GUID;)[I", JNI_AssetXRefFieldValue_getReferences1),
    jcNative("containsReference1", "(Lcom/orvan/velmora/GUID;I)Z", JNI_AssetXRefFieldValue_containsReference1),
    jcNative("getReferencedItemNames1", "([I)Lcom/orvan/velmora/utils/JPack;",
             JNI_AssetXRefFieldValue_getReferencedItemNames1),
    jcNative("addReference1", "(Lcom/orvan/velmora/GUID;ILjava/lang/String;)V", JNI_AssetXRefFieldValue_addReference1),
    jcNative("removeReference1", "(Lcom/orvan/velmora/GUID;I)V", JNI_AssetXRefFieldValue_removeReference1),
    jcNative("removeAllReferences1", "(Lcom/orvan/velmora/GUID;)V", JNI_AssetXRefFieldValue_removeAllReferences1),
    tFieldValue::finalizeNative1(),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/AssetXRefFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_AssetXRefFieldValue(JNIEnv* env, CAssetXRefFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tXRefWrapper::wrap(env, value, out);
}

int getCAssetXRefFieldValueFromAssetXRefFieldValue(JNIEnv* env, jobject object, CAssetXRefFieldValue** out) {
  return tXRefWrapper::getNative(env, object, out);
}

int setAssetXRefFieldValueNativeObject(JNIEnv* env, jobject object, CAssetXRefFieldValue* value) {
  return tXRefWrapper::setNative(env, object, value);
}

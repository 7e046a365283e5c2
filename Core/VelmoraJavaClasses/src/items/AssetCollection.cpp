// The Java classes com/orvan/velmora/AssetCollection and its Iterator (AssetCollection.h): their registrations,
// wrapping and finalising, building a collection from a Java array of assets, and walking one.
// Relies on the class library's CAssetCollection.h.

#include "AssetCollection.h"

#include <jni.h>

#include <iterator>

#include "Asset.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CVelmoraSession.h"
#include "JavaFrame.h"
#include "VelmoraSession.h"
#include "uerErrors.h"

namespace {

// A null array or element given to create1: the bridge's exception table
// gives this unit's 28 the invalid-argument exception.
constexpr int kjcMissingAsset = 28;

using tIterator = CAssetCollection::CIterator;

// Declared ahead because the definitions form a circle: the wrapper types below take a
// registration as template argument, the natives use the wrappers, the method tables name the
// natives, and each registration is built from its table. With extern these lines only declare,
// and the objects are defined further down.
extern CJNIClassRegistration g_JNIClassRegistration;
extern CJNIClassRegistration g_iteratorRegistration;
using tAssetCollectionWrapper = CJavaWrapper<CAssetCollection, g_JNIClassRegistration>;
using tIteratorWrapper = CJavaWrapper<tIterator, g_iteratorRegistration>;

// ---- AssetCollection

// The asset of element `index`, held for the call; a null element fails
// with kjcMissingAsset, one without an asset with the general exception.
int elementAsset(JNIEnv* env, jobjectArray assets, jsize index, CInterfacePtr<CAsset>& out) {
  // Each call makes a new JNI local reference, so it is deleted here, not left until the native
  // returns; a long array walked by create1 would otherwise pile up one per element. The deletion
  // comes after jcAssetArgument, which needs the Java object; from then on the reference in `out`
  // keeps the asset.
  const jobject element = env->GetObjectArrayElement(assets, index);
  const int held = element ? jcAssetArgument(env, element, out) : uerNoError(kjcMissingAsset);
  env->DeleteLocalRef(element);
  return held;
}

// The session of the first asset, or the process's local one for none.
int sessionFor(JNIEnv* env, jobjectArray assets, jsize count, CInterfacePtr<CVelmoraSession>& out) {
  // An empty array has no element to ask, and fetching index 0 from it would raise a Java
  // exception, so this test must come first.
  if (count < 1) return CVelmoraSession::getLocalVelmoraSession(&out);
  CInterfacePtr<CAsset> first;
  // `first` holds the asset only until the session has been fetched. create1 reads element 0 again
  // in its loop, so nothing has been added to a collection at this point.
  return elementAsset(env, assets, 0, first) && first->getVelmoraSession(&out);
}

// For an array of three assets, the session comes from element 0, an empty collection is made in
// it, and elements 0, 1 and 2 are added in that order. If element 1 is null, element 0 has already
// been added, but the call fails and Java gets no partly filled collection. An empty array gives
// an empty collection in the local session.
jobject JNICALL JNI_AssetCollection_create1(JNIEnv* env, jobject, jobjectArray assets) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    // Must stay ahead of GetArrayLength, which JNI does not allow on a null array.
    if (!assets) return uerNoError(kjcMissingAsset);
    const jsize count = env->GetArrayLength(assets);
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CCustomAssetCollection> collection;
    // The order matters: newObject takes the session that sessionFor fills, and the || skips it
    // when no session was found.
    if (!sessionFor(env, assets, count, session) || !CCustomAssetCollection::newObject(session, &collection)) return 0;
    for (jsize index = 0; index < count; ++index) {
      // Declared inside the loop so that each asset's hold ends with its own pass and `out` starts
      // empty for the next element.
      CInterfacePtr<CAsset> asset;
      if (!elementAsset(env, assets, index, asset) || !collection->add(asset)) return 0;
    }
    // The Java object takes its own reference, so the local `collection` can give up its hold on
    // return.
    return createJava_AssetCollection(env, collection, out);
  });
}

void JNICALL JNI_AssetCollection_close1(JNIEnv* env, jobject self) {
  tAssetCollectionWrapper::withNativeVoid(env, self, [](CAssetCollection* collection) { return collection->close(); });
}

jobject JNICALL JNI_AssetCollection_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tAssetCollectionWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CAssetCollection* collection, CVelmoraSession** out) { return collection->getVelmoraSession(out); },
      createJava_VelmoraSession);
}

// Each call asks the collection for an iterator and wraps it in a Java object of its own, which is
// finalised apart from the collection's object.
jobject JNICALL JNI_AssetCollection_iterator1(JNIEnv* env, jobject self) {
  return tAssetCollectionWrapper::wrapMade<tIterator>(
      env, self, [](CAssetCollection* collection, tIterator** out) { return collection->iterator(out); },
      createJava_AssetCollection$Iterator);
}

void JNICALL JNI_AssetCollection_finalizeNative1(JNIEnv* env, jobject self) {
  tAssetCollectionWrapper::finalizeNative(env, self);
}

// JNI binds a native by both name and signature, so each string must match the Java declaration
// and the C++ parameters after `self`. For create1, "([L...;)L...;" reads as one array of assets
// in, one collection out.
JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("create1", "([Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/AssetCollection;", JNI_AssetCollection_create1),
    jcNative("close1", "()V", JNI_AssetCollection_close1),
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_AssetCollection_getVelmoraSession1),
    jcNative("iterator1", "()Lcom/orvan/velmora/AssetCollection$Iterator;", JNI_AssetCollection_iterator1),
    jcNative("finalizeNative1", "()V", JNI_AssetCollection_finalizeNative1),
};

// Defined after its table because objects in one source file are initialised in order, so the
// entries are filled in before the constructor receives them. std::size makes the count follow the
// table when a native is added.
CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/AssetCollection", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

// ---- AssetCollection$Iterator

// Running out is an answer, not a failure.
jboolean JNICALL JNI_AssetCollection_Iterator_hasNext1(JNIEnv* env, jobject self) {
  return tIteratorWrapper::withNative<jboolean>(env, self, [](tIterator* iterator, jboolean* out) {
    *out = iterator->hasNext() ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// Does no hasNext check of its own: whether there is another asset is left to the iterator's next,
// whose result decides if createJava_Asset has anything to wrap.
jobject JNICALL JNI_AssetCollection_Iterator_next1(JNIEnv* env, jobject self) {
  return tIteratorWrapper::wrapMade<CAsset>(
      env, self, [](tIterator* iterator, CAsset** out) { return iterator->next(out); }, createJava_Asset);
}

void JNICALL JNI_AssetCollection_Iterator_finalizeNative1(JNIEnv* env, jobject self) {
  tIteratorWrapper::finalizeNative(env, self);
}

JNINativeMethod g_iteratorMethods[] = {
    jcNative("hasNext1", "()Z", JNI_AssetCollection_Iterator_hasNext1),
    jcNative("next1", "()Lcom/orvan/velmora/Asset;", JNI_AssetCollection_Iterator_next1),
    jcNative("finalizeNative1", "()V", JNI_AssetCollection_Iterator_finalizeNative1),
};

// The $ is how the JVM spells a nested class, so this finds Iterator inside AssetCollection. It
// needs its own registration because a wrapper type is tied to exactly one class.
CJNIClassRegistration g_iteratorRegistration("com/orvan/velmora/AssetCollection$Iterator", "(J)V", nullptr,
                                             g_iteratorMethods, unsigned(std::size(g_iteratorMethods)), nullptr, 0);

}  // namespace

// Clearing *out first means a caller finds null there, not a stale object, when `value` is null.
int createJava_AssetCollection(JNIEnv* env, CAssetCollection* value, jobject* out) {
  *out = nullptr;
  return value && tAssetCollectionWrapper::wrap(env, value, out);
}

int getCAssetCollectionFromAssetCollection(JNIEnv* env, jobject object, CAssetCollection** out) {
  return tAssetCollectionWrapper::getNative(env, object, out);
}

// Since no reference is counted here, a caller must see to it that the object owns one before its
// finaliser gives it up, and that an address already stored is not lost with its reference.
int setAssetCollectionNativeObject(JNIEnv* env, jobject object, CAssetCollection* value) {
  return tAssetCollectionWrapper::setNative(env, object, value);
}

int createJava_AssetCollection$Iterator(JNIEnv* env, CAssetCollection::CIterator* value, jobject* out) {
  *out = nullptr;
  return value && tIteratorWrapper::wrap(env, value, out);
}

int getCAssetCollectionCIteratorFromAssetCollection$Iterator(JNIEnv* env, jobject object,
                                                             CAssetCollection::CIterator** out) {
  return tIteratorWrapper::getNative(env, object, out);
}

// The same ownership rule holds as for the collection's setter, but on the iterator's own
// registration; the two classes' objects are not interchangeable.
int setAssetCollection$IteratorNativeObject(JNIEnv* env, jobject object, CAssetCollection::CIterator* value) {
  return tIteratorWrapper::setNative(env, object, value);
}

// The Java class com/orvan/velmora/ItemCollection: one item collection of
// the class library (CItemCollection.h), a filtered and sorted view of one
// table of an open catalog. Its subclasses RecordItemCollection,
// CategoryItemCollection and AllCategoriesItemCollection inherit the field
// "m_native" and read it through getCItemCollectionFromItemCollection.
//
// The unit also hands every item collection's collection and cataloging
// events to the static "fire" methods of the Java class, from whatever
// thread raises them, once the class is registered.

#ifndef VELMORAJC_ITEM_COLLECTION_H
#define VELMORAJC_ITEM_COLLECTION_H

#include <jni.h>

#include "CStdVector.h"
#include "ICollection.h"
#include "JavaFrame.h"

class CItemCollection;
template <class T>
class CStdSet;

// A new Java object of the class that matches the collection (a record
// collection as RecordItemCollection, any category collection as
// CategoryItemCollection, any other as ItemCollection with its Catalog and
// table name), owning one new reference on it. *out is null on failure: a
// null collection, one whose final release has begun, or one whose Java
// object cannot be made.
VELMORAJC_EXPORT int createJava_ItemCollection(JNIEnv* env, CItemCollection* collection, jobject* out);
// The address in "m_native" of an object of the class or a subclass; 1
// when `object` is not null and the field is known, *out possibly null.
VELMORAJC_EXPORT int getCItemCollectionFromItemCollection(JNIEnv* env, jobject object, CItemCollection** out);
// Writes "m_native", counting no reference.
int setItemCollectionNativeObject(JNIEnv* env, jobject object, CItemCollection* collection);
// The class's on-registered callback: from now on every item collection of
// the process reports its events to Java.
void registerClassListener();

// The native finalizeNative1 of the class and its subclasses: releases the
// object's reference and clears "m_native".
void JNICALL jcFinalizeItemCollection(JNIEnv* env, jobject self);

// What the subclasses' wrapping shares: a new object of `registration`'s
// class made from (address, Catalog, table name), owning one new reference.
int jcWrapItemCollection(JNIEnv* env, CJNIClassRegistration& registration, CItemCollection* collection, jobject* out);

// The subclasses' unwrapping: the native collection of `object` when it is
// a `Collection`; a null object, an empty field or a collection of another
// kind fails without an error of its own, so Java sees the general
// exception and the class library is not called.
template <class Collection>
int jcCollectionOf(JNIEnv* env, jobject object, Collection** out) {
  CItemCollection* collection = nullptr;
  *out =
      getCItemCollectionFromItemCollection(env, object, &collection) ? dynamic_cast<Collection*>(collection) : nullptr;
  return *out ? 1 : 0;
}

// A subclass native's body on its typed collection: `body(collection, out)`
// inside the call bracket.
template <class Collection, class Result, class Body>
Result jcWithCollectionOf(JNIEnv* env, jobject object, Body body) {
  return jcNativeCall<Result>(env, [&](Result* out) {
    Collection* collection = nullptr;
    return jcCollectionOf(env, object, &collection) && body(collection, out) ? 1 : 0;
  });
}

// The IDs of a Java array that must be given, as a set (repetitions
// collapse); a null array is an invalid argument.
int jcRequiredIDSet(JNIEnv* env, jintArray ids, CStdSet<int>* out);

// The keys' fields and directions as two Java arrays in key order.
int jcSortKeysToJava(JNIEnv* env, const CStdVector<tSortFieldDescriptor>& keys, jobjectArray* fields,
                     jintArray* directions);
// The keys of fields[i] and directions[i]; a null array, or a direction
// array shorter than the field array, is an invalid argument.
int jcToSortKeys(JNIEnv* env, jobjectArray fields, jintArray directions, CStdVector<tSortFieldDescriptor>* keys);

#endif  // VELMORAJC_ITEM_COLLECTION_H

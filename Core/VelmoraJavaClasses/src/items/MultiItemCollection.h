// The Java classes com/orvan/velmora/MultiItemCollection and its two
// subclasses MultiRecordItemCollection and MultiCategoryItemCollection:
// multi-catalog collections of the class library (CMultiItemCollection.h,
// CItemCollection.h). The field "m_native" is the base class's; the
// subclasses inherit it. Exported by name for the natives of other units
// and the class library.

#ifndef VELMORAJC_MULTI_ITEM_COLLECTION_H
#define VELMORAJC_MULTI_ITEM_COLLECTION_H

#include <jni.h>

#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "JavaFrame.h"

// A new Java object of the collection's own class (a record or category
// collection becomes its subclass; any other is a MultiItemCollection made
// with its table name), owning one new reference on it. *out is null on
// failure: a null collection, one whose final release has begun, or one
// whose Java object cannot be made.
VELMORAJC_EXPORT int createJava_MultiItemCollection(JNIEnv* env, CMultiItemCollection* collection, jobject* out);
VELMORAJC_EXPORT int createJava_MultiRecordItemCollection(JNIEnv* env, CMultiRecordItemCollection* collection,
                                                          jobject* out);
VELMORAJC_EXPORT int createJava_MultiCategoryItemCollection(JNIEnv* env, CMultiCategoryItemCollection* collection,
                                                            jobject* out);
// The address in "m_native" of an object of any of the three classes; 1
// when `object` is not null and the field is known, *out possibly null.
VELMORAJC_EXPORT int getCMultiItemCollectionFromMultiItemCollection(JNIEnv* env, jobject object,
                                                                    CMultiItemCollection** out);
// Writes "m_native", counting no reference.
int setMultiItemCollectionNativeObject(JNIEnv* env, jobject object, CMultiItemCollection* collection);

// A subclass native's body on its typed collection: `body(collection, out)`
// inside the call bracket. A null object, an empty field or a collection
// of another kind fails without an error of its own, so Java sees the
// general exception and the class library is not called.
template <class Collection, class Result, class Body>
Result jcWithMultiCollectionOf(JNIEnv* env, jobject object, Body body) {
  return jcNativeCall<Result>(env, [&](Result* out) {
    CMultiItemCollection* collection = nullptr;
    auto* const typed = getCMultiItemCollectionFromMultiItemCollection(env, object, &collection)
                            ? dynamic_cast<Collection*>(collection)
                            : nullptr;
    return typed && body(typed, out) ? 1 : 0;
  });
}

// A subclass native whose result the class library hands out with a
// reference of its own: `make(collection, &made)` makes it and
// `wrap(env, made, out)` wraps it; that first reference goes when the
// native ends.
template <class Collection, class Made, class Make, class Wrap>
jobject jcWrapMadeOfMulti(JNIEnv* env, jobject self, Make make, Wrap wrap) {
  return jcWithMultiCollectionOf<Collection, jobject>(env, self, [&](Collection* collection, jobject* out) -> int {
    CInterfacePtr<Made> made;
    return make(collection, &made) && wrap(env, made, out);
  });
}

#endif  // VELMORAJC_MULTI_ITEM_COLLECTION_H

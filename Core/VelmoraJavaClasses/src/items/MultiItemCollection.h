// The Java classes com/orvan/velmora/MultiItemCollection and its two
// subclasses MultiRecordItemCollection and MultiCategoryItemCollection:
// multi-catalog collections of the class library (CMultiItemCollection.h,
// CItemCollection.h). The field "m_native" is the base class's; the
// subclasses inherit it. Exported by name for the natives of other units
// and the class library.

#ifndef VELMORAJC_MULTI_ITEM_COLLECTION_H
#define VELMORAJC_MULTI_ITEM_COLLECTION_H

#include <jni.h>

#include "JavaFrame.h"

class CMultiCategoryItemCollection;
class CMultiItemCollection;
class CMultiRecordItemCollection;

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

#endif  // VELMORAJC_MULTI_ITEM_COLLECTION_H

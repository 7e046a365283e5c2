// The Java class com/orvan/velmora/AllCategoriesItemCollection: the collection of all of a catalog's
// categories
// (CCategoryItemCollection.h). It inherits the natives and the field "m_native" of
// ItemCollection (ItemCollection.h); its own native answers category
// queries.

#ifndef VELMORAJC_ALL_CATEGORIES_ITEM_COLLECTION_H
#define VELMORAJC_ALL_CATEGORIES_ITEM_COLLECTION_H

#include <jni.h>

#include "JavaFrame.h"

class CAllCategoriesItemCollection;

// A new AllCategoriesItemCollection for the collection, owning one new reference on it;
// *out is null for a null collection, one whose final release has begun,
// or one whose Java object cannot be made.
VELMORAJC_EXPORT int createJava_AllCategoriesItemCollection(JNIEnv* env, CAllCategoriesItemCollection* collection, jobject* out);

#endif  // VELMORAJC_ALL_CATEGORIES_ITEM_COLLECTION_H

// The Java class com/orvan/velmora/CategoryItemCollection: a collection of a catalog's categories
// (CCategoryItemCollection.h). It inherits the natives and the field "m_native" of
// ItemCollection (ItemCollection.h); its own natives answer for the
// category tree as a list of rows, its statistics and its lookups.

#ifndef VELMORAJC_CATEGORY_ITEM_COLLECTION_H
#define VELMORAJC_CATEGORY_ITEM_COLLECTION_H

#include <jni.h>

#include "JavaFrame.h"

class CCategoryItemCollection;

// A new CategoryItemCollection for the collection, owning one new reference on it;
// *out is null for a null collection, one whose final release has begun,
// or one whose Java object cannot be made.
VELMORAJC_EXPORT int createJava_CategoryItemCollection(JNIEnv* env, CCategoryItemCollection* collection, jobject* out);

#endif  // VELMORAJC_CATEGORY_ITEM_COLLECTION_H

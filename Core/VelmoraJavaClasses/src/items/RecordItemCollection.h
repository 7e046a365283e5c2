// The Java class com/orvan/velmora/RecordItemCollection: the collection of a catalog's asset records,
// whose items are record items
// (CItemCollection.h). It inherits the natives and the field "m_native" of
// ItemCollection (ItemCollection.h); its own natives make and fetch record
// items and find the records of categories.

#ifndef VELMORAJC_RECORD_ITEM_COLLECTION_H
#define VELMORAJC_RECORD_ITEM_COLLECTION_H

#include <jni.h>

#include "JavaFrame.h"

class CRecordItemCollection;

// A new RecordItemCollection for the collection, owning one new reference on it;
// *out is null for a null collection, one whose final release has begun,
// or one whose Java object cannot be made.
VELMORAJC_EXPORT int createJava_RecordItemCollection(JNIEnv* env, CRecordItemCollection* collection, jobject* out);

#endif  // VELMORAJC_RECORD_ITEM_COLLECTION_H

// The Java class com/orvan/velmora/RecordItem: an item of an asset record
// (CItem.h, CRecordItem), a subclass of Item made with the same three
// constructor arguments, whose natives read Item's "m_native".

#ifndef VELMORAJC_RECORD_ITEM_H
#define VELMORAJC_RECORD_ITEM_H

#include <jni.h>

#include "JavaFrame.h"

class CRecordItem;

// A new RecordItem for `item`, owning one new reference on it; a null item
// fails.
VELMORAJC_EXPORT int createJava_RecordItem(JNIEnv* env, CRecordItem* item, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCRecordItemFromRecordItem(JNIEnv* env, jobject object, CRecordItem** out);
// Writes "m_native", counting no reference.
int setRecordItemNativeObject(JNIEnv* env, jobject object, CRecordItem* item);

#endif  // VELMORAJC_RECORD_ITEM_H

// The Java class com/orvan/velmora/Item: one item of an open catalog's
// table as the class library holds it (CItem.h), made with its address,
// catalog ID and item ID; its subclasses RecordItem (asset records) and
// CategoryItem (categories) read the same "m_native". Also what the class
// library calls to have an item checked by its Java object.

#ifndef VELMORAJC_ITEM_H
#define VELMORAJC_ITEM_H

#include <jni.h>

#include "CStdMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "JavaFrame.h"
#include "OrvanGUID.h"

class CItem;

// A new Java object for `item` of the class of its kind (RecordItem,
// CategoryItem, else Item), owning one new reference on it; null, with
// success, for a null item.
VELMORAJC_EXPORT int createJava_Item(JNIEnv* env, CItem* item, jobject* out);
// The address in "m_native" of an Item, RecordItem or CategoryItem.
VELMORAJC_EXPORT int getCItemFromItem(JNIEnv* env, jobject object, CItem** out);
// Writes "m_native", counting no reference.
int setItemNativeObject(JNIEnv* env, jobject object, CItem* item);

// Has the item's Java object check the fields (none: null) with its method
// "validate" and stores one message per faulty field in `messages`, which
// is emptied first. Each answer is a field GUID in brace form followed by
// the message; two answers for one field keep the one that sorts last.
// Fails for an answer that is null, holds null or a text without a GUID
// head, and for a Java exception (error 51003 with its message). Callable
// on any thread, which stays attached to the virtual machine.
VELMORAJC_EXPORT int JItem_validate(CItem* item, const CStdSet<_GUID>& fields, CStdMap<_GUID, CXString>* messages);

#endif  // VELMORAJC_ITEM_H

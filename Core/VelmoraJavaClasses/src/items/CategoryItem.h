// The Java class com/orvan/velmora/CategoryItem: an item of a category
// (CItem.h, CCategoryItem), a subclass of Item made with the same three
// constructor arguments, whose natives read Item's "m_native".

#ifndef VELMORAJC_CATEGORY_ITEM_H
#define VELMORAJC_CATEGORY_ITEM_H

#include <jni.h>

#include "JavaFrame.h"

class CCategoryItem;

// A new CategoryItem for `item`, owning one new reference on it; a null item
// fails.
VELMORAJC_EXPORT int createJava_CategoryItem(JNIEnv* env, CCategoryItem* item, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCCategoryItemFromCategoryItem(JNIEnv* env, jobject object, CCategoryItem** out);
// Writes "m_native", counting no reference.
int setCategoryItemNativeObject(JNIEnv* env, jobject object, CCategoryItem* item);

// The category item that a Java Item (of any of its classes) wraps; a null
// object, an empty field or an item of another kind fails without an
// error of its own, so Java sees the general exception.
int jcCategoryOfItem(JNIEnv* env, jobject object, CCategoryItem** out);

#endif  // VELMORAJC_CATEGORY_ITEM_H

// The Java class com/orvan/velmora/CategoryItem (CategoryItem.h): its
// registration and wrapping. Its natives, the category tree and its
// editing, come with the category collections' Java classes; until then
// a CategoryItem serves the natives of Item. Relies on the class library's
// category items (CItem.h).

#include "CategoryItem.h"

#include <jni.h>

#include "CItem.h"
#include "CJNIClassRegistration.h"
#include "JavaFrame.h"

namespace {

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/CategoryItem", "(JII)V", nullptr, nullptr, 0, nullptr,
                                             0);

using tCategoryItemWrapper = CJavaWrapper<CCategoryItem, g_JNIClassRegistration>;

}  // namespace

int createJava_CategoryItem(JNIEnv* env, CCategoryItem* item, jobject* out) {
  *out = nullptr;
  int catalogID = 0;
  int itemID = 0;
  return item && item->getID(&catalogID, &itemID) &&
         tCategoryItemWrapper::wrap(env, item, out, jint(catalogID), jint(itemID));
}

int getCCategoryItemFromCategoryItem(JNIEnv* env, jobject object, CCategoryItem** out) {
  return tCategoryItemWrapper::getNative(env, object, out);
}

int setCategoryItemNativeObject(JNIEnv* env, jobject object, CCategoryItem* item) {
  return tCategoryItemWrapper::setNative(env, object, item);
}

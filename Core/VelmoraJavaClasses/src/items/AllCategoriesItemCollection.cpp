// The Java class com/orvan/velmora/AllCategoriesItemCollection (AllCategoriesItemCollection.h): its
// registration record and wrapping. Relies on ItemCollection.h for the
// inherited field and the shared wrapping steps.

#include "AllCategoriesItemCollection.h"

#include <jni.h>

#include <iterator>

#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "ItemCollection.h"

namespace {

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", jcFinalizeItemCollection),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/AllCategoriesItemCollection",
                                             "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_AllCategoriesItemCollection(JNIEnv* env, CAllCategoriesItemCollection* collection, jobject* out) {
  return jcWrapItemCollection(env, g_JNIClassRegistration, collection, out);
}

// The Java class com/orvan/velmora/CategoryItemCollection (CategoryItemCollection.h): its
// registration record and wrapping. Relies on ItemCollection.h for the
// inherited field and the shared wrapping steps.

#include "CategoryItemCollection.h"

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

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/CategoryItemCollection",
                                             "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_CategoryItemCollection(JNIEnv* env, CCategoryItemCollection* collection, jobject* out) {
  return jcWrapItemCollection(env, g_JNIClassRegistration, collection, out);
}

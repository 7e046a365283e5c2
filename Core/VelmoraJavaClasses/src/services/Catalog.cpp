// The Java class com/orvan/velmora/Catalog (Catalog.h): its registration,
// wrapping and finalising. Relies on the class library's catalogs
// (CCatalog.h).

#include "Catalog.h"

#include <jni.h>

#include <iterator>

#include "CCatalog.h"
#include "CJNIClassRegistration.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_Catalog_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_Catalog_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Catalog", "(JI)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

using tCatalogWrapper = CJavaWrapper<CCatalog, g_JNIClassRegistration>;

void JNICALL JNI_Catalog_finalizeNative1(JNIEnv* env, jobject self) { tCatalogWrapper::finalizeNative(env, self); }

}  // namespace

int createJava_Catalog(JNIEnv* env, CCatalog* catalog, jobject* out) {
  *out = nullptr;
  int id = 0;
  return catalog && catalog->getID(&id) && tCatalogWrapper::wrap(env, catalog, out, jint(id));
}

int getCCatalogFromCatalog(JNIEnv* env, jobject object, CCatalog** out) {
  return tCatalogWrapper::getNative(env, object, out);
}

int setCatalogNativeObject(JNIEnv* env, jobject object, CCatalog* catalog) {
  return tCatalogWrapper::setNative(env, object, catalog);
}

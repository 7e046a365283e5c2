// The Java class com/orvan/velmora/Catalog: one open catalog of the class
// library (CCatalog.h), local or on a server, made with its catalog ID.

#ifndef VELMORAJC_CATALOG_H
#define VELMORAJC_CATALOG_H

#include <jni.h>

class CCatalog;

// A new Catalog for `catalog`, owning one new reference on it.
int createJava_Catalog(JNIEnv* env, CCatalog* catalog, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCCatalogFromCatalog(JNIEnv* env, jobject object, CCatalog** out);
// Writes "m_native", counting no reference.
int setCatalogNativeObject(JNIEnv* env, jobject object, CCatalog* catalog);

#endif  // VELMORAJC_CATALOG_H

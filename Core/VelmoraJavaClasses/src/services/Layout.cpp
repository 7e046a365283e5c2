// The Java class com/orvan/velmora/Layout (Layout.h): the field identifiers
// of a table and its catalog. Relies on the class library's layouts
// (CLayout.h) and the Java field definitions (FieldDefinition.h).

#include "Layout.h"

#include <jni.h>

#include <iterator>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CLayout.h"
#include "CStdSet.h"
#include "CXString.h"
#include "Catalog.h"
#include "FieldDefinition.h"
#include "JavaFrame.h"
#include "jniConversions.h"

namespace {

void JNICALL JNI_Layout_finalizeNative1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Layout_getCatalog1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Layout_findFieldUID1(JNIEnv* env, jobject self, jint shortID);
jobjectArray JNICALL JNI_Layout_getFieldUIDs1(JNIEnv* env, jobject self, jboolean withLanguageFields);
jobjectArray JNICALL JNI_Layout_getFieldUIDsWithValidators1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_Layout_hasFieldDefinition1(JNIEnv* env, jobject self, jobject field);
jobject JNICALL JNI_Layout_getFieldDefinition1(JNIEnv* env, jobject self, jobject field);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getCatalog1", "()Lcom/orvan/velmora/Catalog;", JNI_Layout_getCatalog1),
    jcNative("findFieldUID1", "(I)Lcom/orvan/velmora/GUID;", JNI_Layout_findFieldUID1),
    jcNative("getFieldUIDs1", "(Z)[Lcom/orvan/velmora/GUID;", JNI_Layout_getFieldUIDs1),
    jcNative("getFieldUIDsWithValidators1", "()[Lcom/orvan/velmora/GUID;", JNI_Layout_getFieldUIDsWithValidators1),
    jcNative("hasFieldDefinition1", "(Lcom/orvan/velmora/GUID;)Z", JNI_Layout_hasFieldDefinition1),
    jcNative("getFieldDefinition1", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/FieldDefinition;",
             JNI_Layout_getFieldDefinition1),
    jcNative("finalizeNative1", "()V", JNI_Layout_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Layout", "(JLjava/lang/String;)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tLayoutWrapper = CJavaWrapper<CLayout, g_JNIClassRegistration>;

jobject JNICALL JNI_Layout_getCatalog1(JNIEnv* env, jobject self) {
  return tLayoutWrapper::withNative<jobject>(env, self, [&](CLayout* layout, jobject* out) {
    CInterfacePtr<CCatalog> catalog;
    return layout->getParent(&catalog) && createJava_Catalog(env, catalog, out);
  });
}

jobject JNICALL JNI_Layout_findFieldUID1(JNIEnv* env, jobject self, jint shortID) {
  return tLayoutWrapper::withNative<jobject>(env, self, [&](CLayout* layout, jobject* out) {
    _GUID uid{};
    return layout->findFieldUID(u32(shortID), &uid) && to_jGUID(env, uid, out);
  });
}

// The GUIDs that `read(layout, &uids)` gives, as a Java array.
template <class Read>
jobjectArray fieldUIDs(JNIEnv* env, jobject self, Read read) {
  return tLayoutWrapper::withNative<jobjectArray>(env, self, [&](CLayout* layout, jobjectArray* out) {
    CStdSet<_GUID> uids;
    return read(layout, &uids) && to_jGUIDArray(env, uids, out);
  });
}

jobjectArray JNICALL JNI_Layout_getFieldUIDs1(JNIEnv* env, jobject self, jboolean withLanguageFields) {
  return fieldUIDs(env, self, [&](CLayout* layout, CStdSet<_GUID>* uids) {
    return layout->getFieldUIDs(withLanguageFields ? 1 : 0, uids);
  });
}

jobjectArray JNICALL JNI_Layout_getFieldUIDsWithValidators1(JNIEnv* env, jobject self) {
  return fieldUIDs(env, self,
                   [](CLayout* layout, CStdSet<_GUID>* uids) { return layout->getFieldUIDsWithValidators(uids); });
}

jboolean JNICALL JNI_Layout_hasFieldDefinition1(JNIEnv* env, jobject self, jobject field) {
  return tLayoutWrapper::withNative<jboolean>(env, self, [&](CLayout* layout, jboolean* out) {
    _GUID uid{};
    int has = 0;
    if (!to_GUID(env, field, &uid) || !layout->hasFieldDefinition(uid, &has)) return 0;
    *out = has ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

jobject JNICALL JNI_Layout_getFieldDefinition1(JNIEnv* env, jobject self, jobject field) {
  return tLayoutWrapper::wrapMade<CFieldDefinition>(
      env, self,
      [&](CLayout* layout, CFieldDefinition** out) {
        _GUID uid{};
        return to_GUID(env, field, &uid) && layout->getFieldDefinition(uid, out);
      },
      createJava_FieldDefinition);
}

void JNICALL JNI_Layout_finalizeNative1(JNIEnv* env, jobject self) { tLayoutWrapper::finalizeNative(env, self); }

}  // namespace

int createJava_Layout(JNIEnv* env, CLayout* layout, jobject* out) {
  *out = nullptr;
  CXString table;
  jstring text = nullptr;
  if (!layout || !layout->getTableName(&table) || !to_jstring(env, table, &text)) return 0;
  const int made = tLayoutWrapper::wrap(env, layout, out, text);
  env->DeleteLocalRef(text);
  return made;
}

int getCLayoutFromLayout(JNIEnv* env, jobject object, CLayout** out) {
  return tLayoutWrapper::getNative(env, object, out);
}

int setLayoutNativeObject(JNIEnv* env, jobject object, CLayout* layout) {
  return tLayoutWrapper::setNative(env, object, layout);
}

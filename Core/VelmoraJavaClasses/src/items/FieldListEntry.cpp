// The Java class com/orvan/velmora/FieldListEntry (FieldListEntry.h): its registration, wrapping with the values its
// constructor takes, wrapping a set of entries as an array, finalising, and the natives that give names, enumeration
// values and the columns of a table field. Relies on the class library's CModuleField.h and CNativeModule.h and the
// base library's conversions (jniConversions.h).

#include "FieldListEntry.h"

#include <jni.h>

#include <iterator>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CModuleField.h"
#include "CNativeModule.h"
#include "CStdPtrSet.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "JavaFrame.h"
#include "ModuleIdentity.h"
#include "OrvanGUID.h"
#include "VelmoraSession.h"
#include "jniConversions.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tEntryWrapper = CJavaWrapper<CFieldListEntry, g_JNIClassRegistration>;

// What the Java constructor takes after the address, gathered in the order
// the class library is asked, which stops at the first it cannot give.
struct tEntryValues {
  _GUID field{};
  CInterfacePtr<CNativeModule> module;
  _GUID moduleUID{};
  unsigned type = 0;
  unsigned interpretation = 0;
  unsigned flags = 0;
  CXString name;
  CXString moduleName;
  CXString masterCategoryName;

  int gather(CFieldListEntry* entry) {
    return entry->getFieldUID(&field) && entry->getNativeModule(&module) && module->getModuleUID(&moduleUID) &&
                   entry->getFieldType(&type) && entry->getFieldValueInterpretation(&interpretation) &&
                   entry->getFieldSupportFlags(&flags) && entry->getName(&name) &&
                   module->getName(getModuleDefaultLanguage(), &moduleName) &&
                   (field != g_fidCategories || entry->getDefaultMasterCategoryName(&masterCategoryName))
               ? 1
               : 0;
  }
};

// The Java texts of the values; the master category name only for the
// categories field and only when it is not empty, else null.
struct tJavaEntryValues {
  jobject moduleUID = nullptr;
  jobject field = nullptr;
  jstring moduleName = nullptr;
  jstring name = nullptr;
  jstring masterCategoryName = nullptr;

  int convert(JNIEnv* env, const tEntryValues& values) {
    return to_jGUID(env, values.moduleUID, &moduleUID) && to_jGUID(env, values.field, &field) &&
                   to_jstring(env, values.moduleName, &moduleName) && to_jstring(env, values.name, &name) &&
                   (values.masterCategoryName.isEmpty() ||
                    to_jstring(env, values.masterCategoryName, &masterCategoryName))
               ? 1
               : 0;
  }

  void release(JNIEnv* env) {
    for (jobject made : {moduleUID, field, static_cast<jobject>(moduleName), static_cast<jobject>(name),
                         static_cast<jobject>(masterCategoryName)})
      if (made) env->DeleteLocalRef(made);
  }
};

jobject JNICALL JNI_FieldListEntry_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tEntryWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CFieldListEntry* entry, CVelmoraSession** out) { return entry->getVelmoraSession(out); },
      createJava_VelmoraSession);
}

jstring JNICALL JNI_FieldListEntry_getModuleName1(JNIEnv* env, jobject self, jint language) {
  return tEntryWrapper::withNative<jstring>(env, self, [&](CFieldListEntry* entry, jstring* out) {
    CInterfacePtr<CNativeModule> module;
    CXString name;
    return entry->getNativeModule(&module) && module->getName(unsigned(language), &name) && to_jstring(env, name, out);
  });
}

jstring JNICALL JNI_FieldListEntry_getName1(JNIEnv* env, jobject self, jint language) {
  return tEntryWrapper::withNative<jstring>(env, self, [&](CFieldListEntry* entry, jstring* out) {
    CXString name;
    return entry->getName(unsigned(language), nullptr, &name) && to_jstring(env, name, out);
  });
}

jintArray JNICALL JNI_FieldListEntry_getStringEnumIDs1(JNIEnv* env, jobject self, jint language) {
  return tEntryWrapper::withNative<jintArray>(env, self, [&](CFieldListEntry* entry, jintArray* out) {
    CStdVector<int> ids;
    return entry->getStringEnumIDs(unsigned(language), &ids) && to_jintArrayFromInt32Vector(env, ids, out);
  });
}

jstring JNICALL JNI_FieldListEntry_getStringEnumName1(JNIEnv* env, jobject self, jint id, jint language) {
  return tEntryWrapper::withNative<jstring>(env, self, [&](CFieldListEntry* entry, jstring* out) {
    CXString name;
    return entry->getStringEnumName(id, unsigned(language), &name, nullptr) && to_jstring(env, name, out);
  });
}

// A field without columns gives null and succeeds.
jobjectArray JNICALL JNI_FieldListEntry_getTableFieldUIDs1(JNIEnv* env, jobject self) {
  return tEntryWrapper::withNative<jobjectArray>(env, self, [&](CFieldListEntry* entry, jobjectArray* out) {
    CStdSet<_GUID> columns;
    if (!entry->getTableFieldUIDs(&columns)) return 0;
    return columns.size() == 0 || to_jGUIDArray(env, columns, out) ? 1 : 0;
  });
}

void JNICALL JNI_FieldListEntry_finalizeNative1(JNIEnv* env, jobject self) { tEntryWrapper::finalizeNative(env, self); }

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_FieldListEntry_getVelmoraSession1),
    jcNative("getModuleName1", "(I)Ljava/lang/String;", JNI_FieldListEntry_getModuleName1),
    jcNative("getName1", "(I)Ljava/lang/String;", JNI_FieldListEntry_getName1),
    jcNative("getStringEnumIDs1", "(I)[I", JNI_FieldListEntry_getStringEnumIDs1),
    jcNative("getStringEnumName1", "(II)Ljava/lang/String;", JNI_FieldListEntry_getStringEnumName1),
    jcNative("getTableFieldUIDs1", "()[Lcom/orvan/velmora/GUID;", JNI_FieldListEntry_getTableFieldUIDs1),
    jcNative("finalizeNative1", "()V", JNI_FieldListEntry_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration(
    "com/orvan/velmora/FieldListEntry",
    "(JLcom/orvan/velmora/GUID;Lcom/orvan/velmora/GUID;IIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
    nullptr, g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

}  // namespace

int createJava_FieldListEntry(JNIEnv* env, CFieldListEntry* entry, jobject* out) {
  *out = nullptr;
  const CObjectHeap* const counted = entry;
  if (!counted || counted->isFinalized()) return 0;
  tEntryValues values;
  tJavaEntryValues java;
  const int made =
      values.gather(entry) && java.convert(env, values) &&
      tEntryWrapper::wrap(env, entry, out, java.moduleUID, java.field, jint(values.type), jint(values.interpretation),
                          jint(values.flags), java.moduleName, java.name, java.masterCategoryName);
  java.release(env);
  return made;
}

int createJava_FieldListEntry_ArrayFromSet(JNIEnv* env, CStdPtrSet<CFieldListEntry*>& entries, jobjectArray* out) {
  *out = nullptr;
  jclass type = nullptr;
  if (!g_JNIClassRegistration.getClass(&type)) return 0;
  *out = env->NewObjectArray(jsize(entries.size()), type, nullptr);
  if (!*out) return 0;
  CStdPtrSet<CFieldListEntry*>::CIterator it;
  CInterfacePtr<CFieldListEntry> entry;
  if (!entries.iterator(&it)) return 0;
  for (jsize index = 0; it.next(&entry); ++index) {
    jobject element = nullptr;
    if (!createJava_FieldListEntry(env, entry, &element)) return 0;
    env->SetObjectArrayElement(*out, index, element);
    env->DeleteLocalRef(element);
  }
  return 1;
}

int getCFieldListEntryFromFieldListEntry(JNIEnv* env, jobject object, CFieldListEntry** out) {
  return tEntryWrapper::getNative(env, object, out);
}

int setFieldListEntryNativeObject(JNIEnv* env, jobject object, CFieldListEntry* value) {
  return tEntryWrapper::setNative(env, object, value);
}

// The Java class com/orvan/velmora/UserContext (UserContext.h): who the
// session's user is, the user's permissions, the values of the user's own
// user-record fields and the option sets the user may use in a catalog.
// Relies on the class library's user context (CUserContext.h) and on the
// Java catalogs, items and collections that the tests take (Catalog.h,
// Item.h, ItemCollection.h).

#include "UserContext.h"

#include <jni.h>

#include <iterator>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CStdSet.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "Catalog.h"
#include "FourCharCode.h"
#include "Item.h"
#include "ItemCollection.h"
#include "JavaFrame.h"
#include "VelmoraSession.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

constexpr char kSetNamesSignature[] = "(Lcom/orvan/velmora/Catalog;)[Ljava/lang/String;";

void JNICALL JNI_UserContext_finalizeNative1(JNIEnv* env, jobject self);
jobject JNICALL JNI_UserContext_getVelmoraSession1(JNIEnv* env, jobject self);
jstring JNICALL JNI_UserContext_getUniqueUserID1(JNIEnv* env, jobject self);
jstring JNICALL JNI_UserContext_getLoginName1(JNIEnv* env, jobject self);
jobjectArray JNICALL JNI_UserContext_getRoleUIDs1(JNIEnv* env, jobject self);
jobject JNICALL JNI_UserContext_getFieldValue1(JNIEnv* env, jobject self, jobject field, jint language);
jobject JNICALL JNI_UserContext_findFieldByName1(JNIEnv* env, jobject self, jstring name);
jstring JNICALL JNI_UserContext_getFieldName1(JNIEnv* env, jobject self, jobject field, jint language);
jint JNICALL JNI_UserContext_getFieldType1(JNIEnv* env, jobject self, jobject field);
jboolean JNICALL JNI_UserContext_hasPermission1(JNIEnv* env, jobject self, jstring permission, jobject catalog);
jboolean JNICALL JNI_UserContext_hasPermission2(JNIEnv* env, jobject self, jstring permission, jobject item);
jboolean JNICALL JNI_UserContext_hasPermission3(JNIEnv* env, jobject self, jstring permission, jobject collection);
jboolean JNICALL JNI_UserContext_hasPermissionInRole1(JNIEnv* env, jobject self, jstring permission, jstring role);
jboolean JNICALL JNI_UserContext_hasServerPermission1(JNIEnv* env, jobject self, jstring permission);
jobjectArray JNICALL JNI_UserContext_getPermissions1(JNIEnv* env, jobject self, jobject catalog);
jobjectArray JNICALL JNI_UserContext_getServerPermissions1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_UserContext_hasRecordLiveFilter1(JNIEnv* env, jobject self, jobject catalog);

// The ten set-name natives differ only in the kind they ask for; each is
// this one function instantiated for its kind.
template <u32 kind>
jobjectArray JNICALL JNI_UserContext_getSetNames(JNIEnv* env, jobject self, jobject catalog);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_UserContext_getVelmoraSession1),
    jcNative("getUniqueUserID1", "()Ljava/lang/String;", JNI_UserContext_getUniqueUserID1),
    jcNative("getLoginName1", "()Ljava/lang/String;", JNI_UserContext_getLoginName1),
    jcNative("getRoleUIDs1", "()[Ljava/lang/String;", JNI_UserContext_getRoleUIDs1),
    jcNative("getFieldValue1", "(Lcom/orvan/velmora/GUID;I)Ljava/lang/Object;", JNI_UserContext_getFieldValue1),
    jcNative("findFieldByName1", "(Ljava/lang/String;)Lcom/orvan/velmora/GUID;", JNI_UserContext_findFieldByName1),
    jcNative("getFieldName1", "(Lcom/orvan/velmora/GUID;I)Ljava/lang/String;", JNI_UserContext_getFieldName1),
    jcNative("getFieldType1", "(Lcom/orvan/velmora/GUID;)I", JNI_UserContext_getFieldType1),
    jcNative("hasPermission1", "(Ljava/lang/String;Lcom/orvan/velmora/Catalog;)Z", JNI_UserContext_hasPermission1),
    jcNative("hasPermission2", "(Ljava/lang/String;Lcom/orvan/velmora/Item;)Z", JNI_UserContext_hasPermission2),
    jcNative("hasPermission3", "(Ljava/lang/String;Lcom/orvan/velmora/ItemCollection;)Z",
             JNI_UserContext_hasPermission3),
    jcNative("hasPermissionInRole1", "(Ljava/lang/String;Ljava/lang/String;)Z", JNI_UserContext_hasPermissionInRole1),
    jcNative("hasServerPermission1", "(Ljava/lang/String;)Z", JNI_UserContext_hasServerPermission1),
    jcNative("getPermissions1", "(Lcom/orvan/velmora/Catalog;)[Ljava/lang/String;", JNI_UserContext_getPermissions1),
    jcNative("getServerPermissions1", "()[Ljava/lang/String;", JNI_UserContext_getServerPermissions1),
    jcNative("hasRecordLiveFilter1", "(Lcom/orvan/velmora/Catalog;)Z", JNI_UserContext_hasRecordLiveFilter1),
    jcNative("getRecordViewSetNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"RCVW"_4cc>),
    jcNative("getCategoryViewSetNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"CTVW"_4cc>),
    jcNative("getAssetHandlingSetNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"AHST"_4cc>),
    jcNative("getAssetActionNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"AASt"_4cc>),
    jcNative("getRecordQueryNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"RQry"_4cc>),
    jcNative("getCategoryQueryNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"CQry"_4cc>),
    jcNative("getMetadataTemplateNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"MDTL"_4cc>),
    jcNative("getPrintSetNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"PrtS"_4cc>),
    jcNative("getRecordFilterNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"RecF"_4cc>),
    jcNative("getPermissionTemplateNames1", kSetNamesSignature, JNI_UserContext_getSetNames<"PeTL"_4cc>),
    jcNative("finalizeNative1", "()V", JNI_UserContext_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/UserContext", "(JZZ)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

using tUserContextWrapper = CJavaWrapper<CUserContext, g_JNIClassRegistration>;

// ---- What several natives share

// The native catalog of a Java Catalog; a missing one fails.
int nativeCatalog(JNIEnv* env, jobject catalog, CCatalog** out) {
  *out = nullptr;
  return getCCatalogFromCatalog(env, catalog, out) && *out;
}

// A native whose result is a string array: `read(context, &names)`.
template <class Read>
jobjectArray names(JNIEnv* env, jobject self, Read read) {
  return tUserContextWrapper::withNative<jobjectArray>(env, self, [&](CUserContext* context, jobjectArray* out) {
    CStdSet<CXString> found;
    return read(context, &found) && to_jstringArrayFromSet(env, found, out);
  });
}

// The same for a catalog's names: a missing catalog fails.
template <class Read>
jobjectArray catalogNames(JNIEnv* env, jobject self, jobject catalog, Read read) {
  return names(env, self, [&](CUserContext* context, CStdSet<CXString>* found) {
    CCatalog* native = nullptr;
    return nativeCatalog(env, catalog, &native) && read(context, native, found);
  });
}

// A native whose result is a text: `read(context, &text)`.
template <class Read>
jstring text(JNIEnv* env, jobject self, Read read) {
  return tUserContextWrapper::withNative<jstring>(env, self, [&](CUserContext* context, jstring* out) {
    CXString found;
    return read(context, &found) && to_jstring(env, found, out);
  });
}

// A text argument that must be given: the conversion takes a null string
// for an empty text, which a permission test would answer.
int givenText(JNIEnv* env, jstring text, CXString* out) { return text && to_CXString(env, text, out); }

// A permission test: the bracket fails only when `permission` or what
// `decide(context, name, &granted)` converts is missing; the class
// library's answer, a refusal too, is the result.
template <class Decide>
jboolean decision(JNIEnv* env, jobject self, jstring permission, Decide decide) {
  return tUserContextWrapper::withNative<jboolean>(env, self, [&](CUserContext* context, jboolean* out) {
    CXString name;
    int granted = 0;
    if (!givenText(env, permission, &name) || !decide(context, name, &granted)) return 0;
    *out = granted ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// ---- Who the user is

jobject JNICALL JNI_UserContext_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tUserContextWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CUserContext* context, CVelmoraSession** session) { return context->getVelmoraSession(session); },
      createJava_VelmoraSession);
}

jstring JNICALL JNI_UserContext_getUniqueUserID1(JNIEnv* env, jobject self) {
  return text(env, self, [](CUserContext* context, CXString* id) { return context->getUniqueUserID(id); });
}

jstring JNICALL JNI_UserContext_getLoginName1(JNIEnv* env, jobject self) {
  return text(env, self, [](CUserContext* context, CXString* name) { return context->getLoginName(name); });
}

jobjectArray JNICALL JNI_UserContext_getRoleUIDs1(JNIEnv* env, jobject self) {
  return names(env, self, [](CUserContext* context, CStdSet<CXString>* uids) { return context->getRoleUIDs(uids); });
}

// ---- The user's own record

// `read()` with errors silent: a field without a value for the user is no
// failure of the native, whose result is then null.
template <class Read>
bool readQuietly(Read read) {
  const CuerSilentScope silent;
  return read() != 0;
}

int toJavaText(JNIEnv* env, const CXString& value, jobject* out) {
  jstring made = nullptr;
  if (!to_jstring(env, value, &made)) return 0;
  *out = made;
  return 1;
}

// A string enumeration: its value for language 0, else its text in the
// language; a text missing there is read once more in language 0, whose
// failure fails the native.
int enumerationValue(JNIEnv* env, CUserContext* context, const _GUID& field, unsigned language, jobject* out) {
  if (language == 0) {
    int value = 0;
    return !readQuietly([&] { return context->getFieldValue(field, &value); }) || to_jInteger(env, value, out);
  }
  CXString value;
  if (!readQuietly([&] { return context->getFieldValue(field, language, &value); }) &&
      !context->getFieldValue(field, 0, &value))
    return 0;
  return toJavaText(env, value, out);
}

// The value of a field of `type` as the Java object of its kind; null, and
// still success, when the user has no value or the type has no Java form.
int fieldValue(JNIEnv* env, CUserContext* context, const _GUID& field, unsigned type, unsigned language, jobject* out) {
  *out = nullptr;
  switch (type) {
    case kFieldTypeString: {
      CXString value;
      return !readQuietly([&] { return context->getFieldValue(field, language, &value); }) ||
             toJavaText(env, value, out);
    }
    case kFieldTypeBoolean: {
      unsigned char value = 0;
      return !readQuietly([&] { return context->getFieldValue(field, &value); }) || to_jBoolean(env, value, out);
    }
    case kFieldTypeInt32: {
      int value = 0;
      return !readQuietly([&] { return context->getFieldValue(field, &value); }) || to_jInteger(env, value, out);
    }
    case kFieldTypeReal: {
      double value = 0;
      return !readQuietly([&] { return context->getFieldValue(field, &value); }) || to_jDouble(env, value, out);
    }
    case kFieldTypeDate: {
      unsigned value = 0;
      return !readQuietly([&] { return context->getFieldValue(field, &value); }) || to_jdate(env, value, out);
    }
    case kFieldTypeStringEnum:
      return enumerationValue(env, context, field, language, out);
    default:
      return 1;
  }
}

// A field the user record lacks fails with the class library's error.
jobject JNICALL JNI_UserContext_getFieldValue1(JNIEnv* env, jobject self, jobject field, jint language) {
  return tUserContextWrapper::withNative<jobject>(env, self, [&](CUserContext* context, jobject* out) {
    _GUID guid{};
    unsigned type = 0;
    return to_GUID(env, field, &guid) && context->getFieldType(guid, &type) &&
           fieldValue(env, context, guid, type, unsigned(language), out);
  });
}

jobject JNICALL JNI_UserContext_findFieldByName1(JNIEnv* env, jobject self, jstring name) {
  return tUserContextWrapper::withNative<jobject>(env, self, [&](CUserContext* context, jobject* out) {
    CXString text;
    _GUID field{};
    return to_CXString(env, name, &text) && context->findFieldByName(text, &field) && to_jGUID(env, field, out);
  });
}

jstring JNICALL JNI_UserContext_getFieldName1(JNIEnv* env, jobject self, jobject field, jint language) {
  return text(env, self, [&](CUserContext* context, CXString* name) {
    _GUID guid{};
    return to_GUID(env, field, &guid) && context->getFieldName(guid, unsigned(language), name);
  });
}

jint JNICALL JNI_UserContext_getFieldType1(JNIEnv* env, jobject self, jobject field) {
  return tUserContextWrapper::withNative<jint>(env, self, [&](CUserContext* context, jint* out) {
    _GUID guid{};
    unsigned type = 0;
    if (!to_GUID(env, field, &guid) || !context->getFieldType(guid, &type)) return 0;
    *out = jint(type);
    return 1;
  });
}

// ---- Permissions

jboolean JNICALL JNI_UserContext_hasPermission1(JNIEnv* env, jobject self, jstring permission, jobject catalog) {
  return decision(env, self, permission, [&](CUserContext* context, const CXString& name, int* granted) {
    CCatalog* native = nullptr;
    if (!nativeCatalog(env, catalog, &native)) return 0;
    *granted = context->hasPermission(name, native);
    return 1;
  });
}

jboolean JNICALL JNI_UserContext_hasPermission2(JNIEnv* env, jobject self, jstring permission, jobject item) {
  return decision(env, self, permission, [&](CUserContext* context, const CXString& name, int* granted) {
    CItem* native = nullptr;
    if (!getCItemFromItem(env, item, &native) || !native) return 0;
    *granted = context->hasPermission(name, native);
    return 1;
  });
}

jboolean JNICALL JNI_UserContext_hasPermission3(JNIEnv* env, jobject self, jstring permission, jobject collection) {
  return decision(env, self, permission, [&](CUserContext* context, const CXString& name, int* granted) {
    CItemCollection* native = nullptr;
    if (!getCItemCollectionFromItemCollection(env, collection, &native) || !native) return 0;
    *granted = context->hasPermission(name, native);
    return 1;
  });
}

// The second text names where the role's permission is asked (a catalog);
// the class library takes it first.
jboolean JNICALL JNI_UserContext_hasPermissionInRole1(JNIEnv* env, jobject self, jstring permission, jstring role) {
  return decision(env, self, permission, [&](CUserContext* context, const CXString& name, int* granted) {
    CXString roleName;
    if (!givenText(env, role, &roleName)) return 0;
    *granted = context->hasPermissionInRole(roleName, name);
    return 1;
  });
}

jboolean JNICALL JNI_UserContext_hasServerPermission1(JNIEnv* env, jobject self, jstring permission) {
  return decision(env, self, permission, [](CUserContext* context, const CXString& name, int* granted) {
    *granted = context->hasServerPermission(name);
    return 1;
  });
}

jobjectArray JNICALL JNI_UserContext_getPermissions1(JNIEnv* env, jobject self, jobject catalog) {
  return catalogNames(env, self, catalog, [](CUserContext* context, CCatalog* native, CStdSet<CXString>* found) {
    return context->getAllPermissions(native, found);
  });
}

jobjectArray JNICALL JNI_UserContext_getServerPermissions1(JNIEnv* env, jobject self) {
  return names(env, self,
               [](CUserContext* context, CStdSet<CXString>* found) { return context->getAllServerPermissions(found); });
}

jboolean JNICALL JNI_UserContext_hasRecordLiveFilter1(JNIEnv* env, jobject self, jobject catalog) {
  return tUserContextWrapper::withNative<jboolean>(env, self, [&](CUserContext* context, jboolean* out) {
    CCatalog* native = nullptr;
    int has = 0;
    if (!nativeCatalog(env, catalog, &native) || !context->hasRecordPreselection(native, &has)) return 0;
    *out = has ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// ---- Option sets

template <u32 kind>
jobjectArray JNICALL JNI_UserContext_getSetNames(JNIEnv* env, jobject self, jobject catalog) {
  return catalogNames(env, self, catalog, [](CUserContext* context, CCatalog* native, CStdSet<CXString>* found) {
    return context->getSetNames(native, kind, found);
  });
}

void JNICALL JNI_UserContext_finalizeNative1(JNIEnv* env, jobject self) {
  tUserContextWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_UserContext(JNIEnv* env, CUserContext* context, jobject* out) {
  *out = nullptr;
  int guest = 0;
  int admin = 0;
  return context && context->isGuest(&guest) && context->isAdmin(&admin) &&
         tUserContextWrapper::wrap(env, context, out, jboolean(guest ? JNI_TRUE : JNI_FALSE),
                                   jboolean(admin ? JNI_TRUE : JNI_FALSE));
}

int getCUserContextFromUserContext(JNIEnv* env, jobject object, CUserContext** out) {
  return tUserContextWrapper::getNative(env, object, out);
}

int setUserContextNativeObject(JNIEnv* env, jobject object, CUserContext* context) {
  return tUserContextWrapper::setNative(env, object, context);
}

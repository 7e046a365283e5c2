// The Java class com/orvan/velmora/fieldvalue/AssetReference (AssetReference.h): its registration, wrapping and
// finalising, the field-value natives (FieldValueNatives.h), making a reference from a path or its XML form, and the
// natives that count and hand out its parts, resolve it to an asset and give its XML form.
// Relies on the class library's CAssetReference.h and the base library's conversions (jniConversions.h).

#include "AssetReference.h"

#include <jni.h>

#include <iterator>

#include "Asset.h"
#include "AssetReferencePart.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldValueNatives.h"
#include "JavaFrame.h"
#include "OrvanGUID.h"
#include "VelmoraSession.h"
#include "jniConversions.h"

namespace {

// Both the wrapper and the field-value natives are tied to this one registration, so they work on
// the same Java class. It is declared here because its definition needs the method table, which in
// turn names natives built on these types.
extern CJNIClassRegistration g_JNIClassRegistration;
using tAssetReferenceWrapper = CJavaWrapper<CAssetReference, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CAssetReference, g_JNIClassRegistration>;

// JNI passes a native no extra data, so the member to call is fixed as a template argument. The
// table instantiates this once for countLevels and once for countParts, giving two separate
// functions with the same body.
template <int (CAssetReference::*count)(unsigned*)>
jint JNICALL getCount(JNIEnv* env, jobject self) {
  return tAssetReferenceWrapper::withNative<jint>(env, self, [](CAssetReference* reference, jint* out) {
    unsigned counted = 0;
    // On failure *out is left unwritten and `counted` is dropped, so a count that failed is not
    // passed on as 0.
    if (!(reference->*count)(&counted)) return 0;
    *out = jint(counted);
    // This 1 means success, not the count: a reference with no parts puts 0 in *out and still
    // returns 1.
    return 1;
  });
}

// The new reference takes the Java object's place of any reference it held
// before, whose own reference goes, so that a second call leaks none; a
// failure leaves the object as it was.
void JNICALL JNI_AssetReference_initNativeFromString1(JNIEnv* env, jobject self, jobject session, jstring text,
                                                      jstring handlingSet) {
  // The && chain runs left to right and stops at the first failure. The address is tested as well
  // as the call, since a session object can be read successfully yet hold no native session. A
  // null `text` fails, while a null `handlingSet` is allowed and leaves `setName` empty. The
  // rebind comes last, so a bad argument is found before this object is touched.
  jcNativeCallVoid(env, [&] {
    CVelmoraSession* native = nullptr;
    CXString location;
    CXString setName;
    return getCVelmoraSessionFromVelmoraSession(env, session, &native) && native && text &&
                   to_xml_CXString(env, &text, &location) &&
                   (!handlingSet || to_CXString(env, handlingSet, &setName)) &&
                   tAssetReferenceWrapper::rebind(env, self,
                                                  [&](CAssetReference** made) {
                                                    // Runs inside rebind, while the three locals it
                                                    // captures by reference are still alive. It reports
                                                    // success through its result and hands the new
                                                    // reference over in `made`.
                                                    return CAssetReference::newObject(native, location, setName, made);
                                                  })
               ? 1
               : 0;
  });
}

jobject JNICALL JNI_AssetReference_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tAssetReferenceWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CAssetReference* reference, CVelmoraSession** out) { return reference->getVelmoraSession(out); },
      createJava_VelmoraSession);
}

jboolean JNICALL JNI_AssetReference_supportsVersioning1(JNIEnv* env, jobject self) {
  return tAssetReferenceWrapper::withNative<jboolean>(env, self, [](CAssetReference* reference, jboolean* out) {
    int supported = 0;
    // Two answers come back: the result says whether the question could be asked, `supported` says
    // yes or no. Only the first can fail the native.
    if (!reference->supportsVersioning(&supported)) return 0;
    *out = supported ? JNI_TRUE : JNI_FALSE;
    // Reached for a plain no as well, so Java receives false and no failure.
    return 1;
  });
}

// The index is not checked here, and the cast changes negative values: -1 from Java reaches
// getPart as 4294967295. Refusing an index outside the parts is thus up to getPart.
jobject JNICALL JNI_AssetReference_getPart1(JNIEnv* env, jobject self, jint index) {
  return tAssetReferenceWrapper::wrapMade<CAssetReferencePart>(
      env, self,
      [index](CAssetReference* reference, CAssetReferencePart** out) {
        return reference->getPart(unsigned(index), out);
      },
      createJava_AssetReferencePart);
}

// The second overload, which finds a part by the GUID of `store` where getPart1 takes a position.
// The digit in the native names keeps the two apart.
jobject JNICALL JNI_AssetReference_getPart2(JNIEnv* env, jobject self, jobject store) {
  return tAssetReferenceWrapper::wrapMade<CAssetReferencePart>(
      env, self,
      [&](CAssetReference* reference, CAssetReferencePart** out) {
        _GUID id{};
        // The && keeps getPart from being called with the zeroed `id` when the Java GUID cannot be
        // converted.
        return to_GUID(env, store, &id) && reference->getPart(id, out);
      },
      createJava_AssetReferencePart);
}

jobject JNICALL JNI_AssetReference_getAsset1(JNIEnv* env, jobject self, jboolean transfer) {
  // The flag is turned into exactly 1 or 0 for the int parameter, whatever nonzero value the
  // jboolean holds.
  return tAssetReferenceWrapper::wrapMade<CAsset>(
      env, self,
      [transfer](CAssetReference* reference, CAsset** out) { return reference->getAsset(transfer ? 1 : 0, out); },
      createJava_Asset);
}

jstring JNICALL JNI_AssetReference_getAsXML1(JNIEnv* env, jobject self) {
  return tAssetReferenceWrapper::withNative<jstring>(env, self, [env](CAssetReference* reference, jstring* out) {
    CXString xml;
    // The XML is first built in a local string and then converted to a Java one, so the native
    // text lasts only for this call. If getAsXML fails, no Java string is made.
    return reference->getAsXML(&xml) && to_jstring(env, xml, out);
  });
}

// The first six entries and the last come ready-made from tFieldValue, with their names and
// signatures; the rest are listed by hand. As the table holds plain function pointers, a native
// whose parameters differ from its signature string would still compile here.
JNINativeMethod g_JNIRegisteredMethods[] = {
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    tFieldValue::getDisplayString2(),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("initNativeFromString1", "(Lcom/orvan/velmora/VelmoraSession;Ljava/lang/String;Ljava/lang/String;)V",
             JNI_AssetReference_initNativeFromString1),
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_AssetReference_getVelmoraSession1),
    jcNative("supportsVersioning1", "()Z", JNI_AssetReference_supportsVersioning1),
    jcNative("countLevels1", "()I", getCount<&CAssetReference::countLevels>),
    jcNative("countParts1", "()I", getCount<&CAssetReference::countParts>),
    jcNative("getPart1", "(I)Lcom/orvan/velmora/fieldvalue/AssetReferencePart;", JNI_AssetReference_getPart1),
    jcNative("getPart2", "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/AssetReferencePart;",
             JNI_AssetReference_getPart2),
    jcNative("getAsset1", "(Z)Lcom/orvan/velmora/Asset;", JNI_AssetReference_getAsset1),
    jcNative("getAsXML1", "()Ljava/lang/String;", JNI_AssetReference_getAsXML1),
    tFieldValue::finalizeNative1(),
};

// Must follow the table, whose address and length it takes. This is the object declared at the
// top, and it completes the circle between wrapper, natives and table.
CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/AssetReference", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

// *out is cleared before anything can fail, and the && keeps a null `value` from reaching wrap.
int createJava_AssetReference(JNIEnv* env, CAssetReference* value, jobject* out) {
  *out = nullptr;
  return value && tAssetReferenceWrapper::wrap(env, value, out);
}

// Gives out a bare pointer, not a CInterfacePtr, so a caller that keeps it beyond the life of the
// Java object needs a reference of its own.
int getCAssetReferenceFromAssetReference(JNIEnv* env, jobject object, CAssetReference** out) {
  return tAssetReferenceWrapper::getNative(env, object, out);
}

// Unlike the rebind in initNativeFromString1, this makes no new native reference: it stores the
// address it is given, and ownership is the caller's concern.
int setAssetReferenceNativeObject(JNIEnv* env, jobject object, CAssetReference* value) {
  return tAssetReferenceWrapper::setNative(env, object, value);
}

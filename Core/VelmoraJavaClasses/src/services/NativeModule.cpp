// The Java class com/orvan/velmora/modules/NativeModule (NativeModule.h):
// its natives forward to the module handle, with the Java session (null:
// the handle's own module), assets, items and packs converted on the way.
// Dialogs run on the main thread as thread actions (ModuleDialogActions.h),
// and only in a process that may show user interface; reference bytes
// cross as Java byte arrays read from and written to memory streams.

#include "NativeModule.h"

#include <jni.h>

#include <iterator>

#include "Asset.h"
#include "AssetCollection.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CModuleField.h"
#include "CNativeModule.h"
#include "CServer.h"
#include "CStdArray.h"
#include "CStdPtrSet.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldListEntry.h"
#include "IDataStream.h"
#include "IPack.h"
#include "Item.h"
#include "JavaFrame.h"
#include "ModuleDialogActions.h"
#include "MultiItemCollection.h"
#include "OrvanGUID.h"
#include "VelmoraSession.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

#define VELMORAJC_SESSION "Lcom/orvan/velmora/VelmoraSession;"
#define VELMORAJC_JPACK "Lcom/orvan/velmora/utils/JPack;"
#define VELMORAJC_ASSET "Lcom/orvan/velmora/Asset;"
#define VELMORAJC_STRING "Ljava/lang/String;"

void JNICALL JNI_NativeModule_finalizeNative1(JNIEnv* env, jobject self);
jobject JNICALL JNI_NativeModule_getVelmoraSession1(JNIEnv* env, jobject self);
jobject JNICALL JNI_NativeModule_getGUID1(JNIEnv* env, jobject self);
jstring JNICALL JNI_NativeModule_getName1(JNIEnv* env, jobject self, jint kind);
jboolean JNICALL JNI_NativeModule_supportsType1(JNIEnv* env, jobject self, jint type);
void JNICALL JNI_NativeModule_showAboutDialog1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_NativeModule_hasPreferencesDialog1(JNIEnv* env, jobject self, jobject session);
jobject JNICALL JNI_NativeModule_showPreferencesDialog1(JNIEnv* env, jobject self, jobject session, jobject pack);
jboolean JNICALL JNI_NativeModule_hasFormatPreferencesDialog1(JNIEnv* env, jobject self, jobject session, jobject pack,
                                                              jint format);
jobject JNICALL JNI_NativeModule_showFormatPreferencesDialog1(JNIEnv* env, jobject self, jobject session, jobject pack,
                                                              jint format);
jboolean JNICALL JNI_NativeModule_canBrowseForAsset1(JNIEnv* env, jobject self, jobject session, jboolean first,
                                                     jboolean second);
jbyteArray JNICALL JNI_NativeModule_createAssetReferenceData1(JNIEnv* env, jobject self, jobject session,
                                                              jobject asset);
jboolean JNICALL JNI_NativeModule_hasParametersDialog1(JNIEnv* env, jobject self, jobject session);
jobject JNICALL JNI_NativeModule_showParametersDialog1(JNIEnv* env, jobject self, jobject session, jobject pack,
                                                       jobject records);
jobject JNICALL JNI_NativeModule_resolveAssetReferenceData1(JNIEnv* env, jobject self, jobject session,
                                                            jbyteArray bytes, jboolean allowUI, jobject container);
jboolean JNICALL JNI_NativeModule_isMetadataAsset1(JNIEnv* env, jobject self, jobject session, jobject asset);
jobject JNICALL JNI_NativeModule_getMetadataAsset1(JNIEnv* env, jobject self, jobject session, jobject asset);
jobject JNICALL JNI_NativeModule_browseForAsset1(JNIEnv* env, jobject self, jobject session, jboolean first,
                                                 jboolean second, jstring firstText, jstring secondText);
jboolean JNICALL JNI_NativeModule_isValidExclusiveAssetReference1(JNIEnv* env, jobject self, jobject session,
                                                                  jbyteArray bytes, jstring name);
jstring JNICALL JNI_NativeModule_getStreamingServerURL1(JNIEnv* env, jobject self, jobject item, jstring server,
                                                        jint port, jstring path, jint flags);
jobjectArray JNICALL JNI_NativeModule_getAvailableRecordFields1(JNIEnv* env, jobject self);
jobjectArray JNICALL JNI_NativeModule_getAvailableCategoryFields1(JNIEnv* env, jobject self);
jobject JNICALL JNI_NativeModule_packageAssets1(JNIEnv* env, jobject self, jobject assets, jobject target,
                                                jstring parameters);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_NativeModule_finalizeNative1),
    jcNative("getVelmoraSession1", "()" VELMORAJC_SESSION, JNI_NativeModule_getVelmoraSession1),
    jcNative("getGUID1", "()Lcom/orvan/velmora/GUID;", JNI_NativeModule_getGUID1),
    jcNative("getName1", "(I)" VELMORAJC_STRING, JNI_NativeModule_getName1),
    jcNative("supportsType1", "(I)Z", JNI_NativeModule_supportsType1),
    jcNative("showAboutDialog1", "()V", JNI_NativeModule_showAboutDialog1),
    jcNative("hasPreferencesDialog1", "(" VELMORAJC_SESSION ")Z", JNI_NativeModule_hasPreferencesDialog1),
    jcNative("showPreferencesDialog1", "(" VELMORAJC_SESSION VELMORAJC_JPACK ")" VELMORAJC_JPACK,
             JNI_NativeModule_showPreferencesDialog1),
    jcNative("hasFormatPreferencesDialog1", "(" VELMORAJC_SESSION VELMORAJC_JPACK "I)Z",
             JNI_NativeModule_hasFormatPreferencesDialog1),
    jcNative("showFormatPreferencesDialog1", "(" VELMORAJC_SESSION VELMORAJC_JPACK "I)" VELMORAJC_JPACK,
             JNI_NativeModule_showFormatPreferencesDialog1),
    jcNative("canBrowseForAsset1", "(" VELMORAJC_SESSION "ZZ)Z", JNI_NativeModule_canBrowseForAsset1),
    jcNative("createAssetReferenceData1", "(" VELMORAJC_SESSION VELMORAJC_ASSET ")[B",
             JNI_NativeModule_createAssetReferenceData1),
    jcNative("hasParametersDialog1", "(" VELMORAJC_SESSION ")Z", JNI_NativeModule_hasParametersDialog1),
    jcNative("showParametersDialog1",
             "(" VELMORAJC_SESSION VELMORAJC_JPACK "Lcom/orvan/velmora/MultiRecordItemCollection;)" VELMORAJC_JPACK,
             JNI_NativeModule_showParametersDialog1),
    jcNative("resolveAssetReferenceData1", "(" VELMORAJC_SESSION "[BZ" VELMORAJC_ASSET ")" VELMORAJC_ASSET,
             JNI_NativeModule_resolveAssetReferenceData1),
    jcNative("isMetadataAsset1", "(" VELMORAJC_SESSION VELMORAJC_ASSET ")Z", JNI_NativeModule_isMetadataAsset1),
    jcNative("getMetadataAsset1", "(" VELMORAJC_SESSION VELMORAJC_ASSET ")" VELMORAJC_ASSET,
             JNI_NativeModule_getMetadataAsset1),
    jcNative("browseForAsset1", "(" VELMORAJC_SESSION "ZZ" VELMORAJC_STRING VELMORAJC_STRING ")" VELMORAJC_ASSET,
             JNI_NativeModule_browseForAsset1),
    jcNative("isValidExclusiveAssetReference1", "(" VELMORAJC_SESSION "[B" VELMORAJC_STRING ")Z",
             JNI_NativeModule_isValidExclusiveAssetReference1),
    jcNative("getStreamingServerURL1",
             "(Lcom/orvan/velmora/Item;" VELMORAJC_STRING "I" VELMORAJC_STRING "I)" VELMORAJC_STRING,
             JNI_NativeModule_getStreamingServerURL1),
    jcNative("getAvailableRecordFields1", "()[Lcom/orvan/velmora/FieldListEntry;",
             JNI_NativeModule_getAvailableRecordFields1),
    jcNative("getAvailableCategoryFields1", "()[Lcom/orvan/velmora/FieldListEntry;",
             JNI_NativeModule_getAvailableCategoryFields1),
    jcNative("packageAssets1",
             "(Lcom/orvan/velmora/AssetCollection;" VELMORAJC_ASSET VELMORAJC_STRING ")" VELMORAJC_ASSET,
             JNI_NativeModule_packageAssets1),
};

#undef VELMORAJC_STRING
#undef VELMORAJC_ASSET
#undef VELMORAJC_JPACK
#undef VELMORAJC_SESSION

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/modules/NativeModule", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tModuleWrapper = CJavaWrapper<CNativeModule, g_JNIClassRegistration>;

// ---- Arguments

// The session of a Java VelmoraSession; null for a null or finalised one,
// which asks the handle's own module.
CVelmoraSession* sessionOf(JNIEnv* env, jobject javaSession) {
  CVelmoraSession* session = nullptr;
  return getCVelmoraSessionFromVelmoraSession(env, javaSession, &session) ? session : nullptr;
}

// The pack of a JPack argument; a null JPack passes no pack.
int packArgument(JNIEnv* env, jobject jpack, CInterfacePtr<IPack>& out) { return !jpack || to_IPack(env, jpack, &out); }

// An optional asset: null for a null Java object, else its attached asset
// held for the call.
int optionalAsset(JNIEnv* env, jobject object, CInterfacePtr<CAsset>& out) {
  return !object || jcAssetArgument(env, object, out);
}

// A new memory stream holding the array's bytes, at position 0; a null
// array fails.
int streamOfBytes(JNIEnv* env, jbyteArray bytes, CInterfacePtr<IDataStream>& out) {
  CStdArray<unsigned char> data;
  return to_StdArray(env, bytes, &data) && !comFailed(createMemoryStreamInstance(&out)) &&
         !comFailed(out->write(data.elements, data.count)) && !comFailed(out->setPos(0));
}

// The stream's whole content as a new Java byte array.
int bytesOfStream(JNIEnv* env, IDataStream* stream, jbyteArray* out) {
  u64 size = 0;
  CStdArray<unsigned char> data;
  return !comFailed(stream->getSize(&size)) && size <= kommMaxPtrSize && data.initialize(u32(size)) &&
         !comFailed(stream->setPos(0)) && !comFailed(stream->read(data.elements, data.count)) &&
         to_jbyteArray(env, data, out);
}

// A found asset as a new Java Asset; success without one is null.
int javaAssetOrNull(JNIEnv* env, CAsset* asset, jobject* out) { return !asset || createJava_Asset(env, asset, out); }

// ---- Answers and dialogs

// `ask(module)` as a Java boolean: an answer, never a failure.
template <class Ask>
jboolean answer(JNIEnv* env, jobject self, Ask ask) {
  return tModuleWrapper::withNative<jboolean>(env, self, [&](CNativeModule* module, jboolean* out) {
    *out = ask(module) ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// A dialog that hands back a pack: `makeAction(module, pack, &result)`
// gives the action, run in a process with a user interface only. A
// dialog the module declined fails; otherwise its pack, or null.
template <class Action, class MakeAction>
jobject packDialog(JNIEnv* env, jobject self, jobject jpack, MakeAction makeAction) {
  return tModuleWrapper::withNative<jobject>(env, self, [&](CNativeModule* module, jobject* out) {
    CInterfacePtr<IPack> in;
    if (!packArgument(env, jpack, in)) return 0;
    if (!jcProcessHasUI()) return 1;
    tDialogResult result;
    Action action = makeAction(module, in, &result);
    jcRunDialog(action);
    return result.accepted && (!result.pack || to_JPack(env, result.pack, out)) ? 1 : 0;
  });
}

// The multi-catalog record collection of a Java object (null: none), and
// for one of a remote session the address of its server.
int recordsArgument(JNIEnv* env, jobject records, CMultiRecordItemCollection** out, CXString* serverAddress) {
  *out = nullptr;
  if (!records) return 1;
  CMultiItemCollection* collection = nullptr;
  if (!getCMultiItemCollectionFromMultiItemCollection(env, records, &collection)) return 0;
  *out = dynamic_cast<CMultiRecordItemCollection*>(collection);
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CServer> server;
  int remote = 0;
  if (!*out || !(*out)->getVelmoraSession(&session) || !session->isRemoteSession(&remote)) return 0;
  return !remote || ((*out)->getParent(&server) && server->getServerAddress(serverAddress));
}

// ---- The natives

void JNICALL JNI_NativeModule_finalizeNative1(JNIEnv* env, jobject self) { tModuleWrapper::finalizeNative(env, self); }

jobject JNICALL JNI_NativeModule_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tModuleWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CNativeModule* module, CVelmoraSession** out) { return module->getVelmoraSession(out); },
      createJava_VelmoraSession);
}

jobject JNICALL JNI_NativeModule_getGUID1(JNIEnv* env, jobject self) {
  return tModuleWrapper::withNative<jobject>(env, self, [&](CNativeModule* module, jobject* out) {
    _GUID uid = NULL_GUID;
    return module->getModuleUID(&uid) && to_jGUID(env, uid, out);
  });
}

jstring JNICALL JNI_NativeModule_getName1(JNIEnv* env, jobject self, jint kind) {
  return tModuleWrapper::withNative<jstring>(env, self, [&](CNativeModule* module, jstring* out) {
    CXString name;
    return module->getName(unsigned(kind), &name) && to_jstring(env, name, out);
  });
}

jboolean JNICALL JNI_NativeModule_supportsType1(JNIEnv* env, jobject self, jint type) {
  return answer(env, self, [&](CNativeModule* module) { return module->supportsType(unsigned(type)); });
}

void JNICALL JNI_NativeModule_showAboutDialog1(JNIEnv* env, jobject self) {
  tModuleWrapper::withNativeVoid(env, self, [](CNativeModule* module) {
    if (!jcProcessHasUI()) return 1;
    CShowAboutAction action(module);
    jcRunDialog(action);
    return 1;
  });
}

jboolean JNICALL JNI_NativeModule_hasPreferencesDialog1(JNIEnv* env, jobject self, jobject session) {
  return answer(env, self, [&](CNativeModule* module) { return module->hasSetup(sessionOf(env, session)); });
}

jobject JNICALL JNI_NativeModule_showPreferencesDialog1(JNIEnv* env, jobject self, jobject session, jobject pack) {
  return packDialog<CShowPreferenceAction>(env, self, pack,
                                           [&](CNativeModule* module, IPack* in, tDialogResult* result) {
                                             return CShowPreferenceAction(module, sessionOf(env, session), in, result);
                                           });
}

jboolean JNICALL JNI_NativeModule_hasFormatPreferencesDialog1(JNIEnv* env, jobject self, jobject session, jobject pack,
                                                              jint format) {
  return tModuleWrapper::withNative<jboolean>(env, self, [&](CNativeModule* module, jboolean* out) {
    CInterfacePtr<IPack> preferences;
    if (!packArgument(env, pack, preferences)) return 0;
    *out = module->hasFormatPreferencesDialog(sessionOf(env, session), preferences, format) ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

jobject JNICALL JNI_NativeModule_showFormatPreferencesDialog1(JNIEnv* env, jobject self, jobject session, jobject pack,
                                                              jint format) {
  return packDialog<CShowFormatPreferenceAction>(
      env, self, pack, [&](CNativeModule* module, IPack* in, tDialogResult* result) {
        return CShowFormatPreferenceAction(module, sessionOf(env, session), in, format, result);
      });
}

jboolean JNICALL JNI_NativeModule_canBrowseForAsset1(JNIEnv* env, jobject self, jobject session, jboolean first,
                                                     jboolean second) {
  return answer(env, self, [&](CNativeModule* module) {
    return module->canBrowseForAsset(sessionOf(env, session), first ? 1 : 0, second ? 1 : 0);
  });
}

jbyteArray JNICALL JNI_NativeModule_createAssetReferenceData1(JNIEnv* env, jobject self, jobject session,
                                                              jobject asset) {
  return tModuleWrapper::withNative<jbyteArray>(env, self, [&](CNativeModule* module, jbyteArray* out) {
    CInterfacePtr<CAsset> native;
    CInterfacePtr<IDataStream> reference;
    return jcAssetArgument(env, asset, native) &&
           module->createAssetReferenceData(sessionOf(env, session), native, &reference) &&
           bytesOfStream(env, reference, out);
  });
}

jboolean JNICALL JNI_NativeModule_hasParametersDialog1(JNIEnv* env, jobject self, jobject session) {
  return answer(env, self, [&](CNativeModule* module) { return module->hasParametersDialog(sessionOf(env, session)); });
}

// Unlike the preference dialogs, a declined parameters dialog is no
// failure: Java gets null.
jobject JNICALL JNI_NativeModule_showParametersDialog1(JNIEnv* env, jobject self, jobject session, jobject pack,
                                                       jobject records) {
  return tModuleWrapper::withNative<jobject>(env, self, [&](CNativeModule* module, jobject* out) {
    CInterfacePtr<IPack> parameters;
    CMultiRecordItemCollection* collection = nullptr;
    CXString serverAddress;
    if (!packArgument(env, pack, parameters) || !recordsArgument(env, records, &collection, &serverAddress)) return 0;
    if (!jcProcessHasUI()) return 1;
    tDialogResult result;
    CShowParameterAction action(module, sessionOf(env, session), parameters, collection, serverAddress, &result);
    jcRunDialog(action);
    return !result.accepted || !result.pack || to_JPack(env, result.pack, out) ? 1 : 0;
  });
}

jobject JNICALL JNI_NativeModule_resolveAssetReferenceData1(JNIEnv* env, jobject self, jobject session,
                                                            jbyteArray bytes, jboolean allowUI, jobject container) {
  return tModuleWrapper::withNative<jobject>(env, self, [&](CNativeModule* module, jobject* out) {
    CInterfacePtr<IDataStream> reference;
    CInterfacePtr<CAsset> related;
    CInterfacePtr<CAsset> resolved;
    const int mode = allowUI && jcProcessHasUI() ? 1 : 0;
    return streamOfBytes(env, bytes, reference) && optionalAsset(env, container, related) &&
           module->resolveAssetReferenceData(sessionOf(env, session), reference, mode, related, &resolved) &&
           javaAssetOrNull(env, resolved, out);
  });
}

jboolean JNICALL JNI_NativeModule_isMetadataAsset1(JNIEnv* env, jobject self, jobject session, jobject asset) {
  return tModuleWrapper::withNative<jboolean>(env, self, [&](CNativeModule* module, jboolean* out) {
    CInterfacePtr<CAsset> native;
    int isSideCar = 0;
    if (!jcAssetArgument(env, asset, native) || !module->isMetadataAsset(sessionOf(env, session), native, &isSideCar))
      return 0;
    *out = isSideCar ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// A side-car is looked for, not required: a failure to find one is null,
// and nothing of it is recorded.
jobject JNICALL JNI_NativeModule_getMetadataAsset1(JNIEnv* env, jobject self, jobject session, jobject asset) {
  return tModuleWrapper::withNative<jobject>(env, self, [&](CNativeModule* module, jobject* out) {
    CInterfacePtr<CAsset> native;
    if (!jcAssetArgument(env, asset, native)) return 0;
    CInterfacePtr<CAsset> sideCar;
    {
      const CuerSilentScope silenced;
      if (!module->getMetadataAsset(sessionOf(env, session), native, &sideCar)) return 1;
    }
    return javaAssetOrNull(env, sideCar, out);
  });
}

jobject JNICALL JNI_NativeModule_browseForAsset1(JNIEnv* env, jobject self, jobject session, jboolean first,
                                                 jboolean second, jstring firstText, jstring secondText) {
  return tModuleWrapper::withNative<jobject>(env, self, [&](CNativeModule* module, jobject* out) {
    CXString prompt;
    CXString startName;
    CInterfacePtr<CAsset> chosen;
    return to_CXString(env, firstText, &prompt) && to_CXString(env, secondText, &startName) &&
           module->browseForAsset(sessionOf(env, session), first ? 1 : 0, second ? 1 : 0, prompt, startName, &chosen) &&
           javaAssetOrNull(env, chosen, out);
  });
}

// Without a catalog name the reference is judged on its own; with one, as
// an exclusive reference of that catalog.
jboolean JNICALL JNI_NativeModule_isValidExclusiveAssetReference1(JNIEnv* env, jobject self, jobject session,
                                                                  jbyteArray bytes, jstring name) {
  return tModuleWrapper::withNative<jboolean>(env, self, [&](CNativeModule* module, jboolean* out) {
    CInterfacePtr<IDataStream> reference;
    CXString catalog;
    int valid = 0;
    int validForName = 0;
    if (!streamOfBytes(env, bytes, reference) || !to_CXString(env, name, &catalog) ||
        !module->validateExclusiveAssetReference(sessionOf(env, session), catalog, reference, &valid, &validForName))
      return 0;
    *out = (catalog.isEmpty() ? valid : validForName) ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

jstring JNICALL JNI_NativeModule_getStreamingServerURL1(JNIEnv* env, jobject self, jobject item, jstring server,
                                                        jint port, jstring path, jint flags) {
  return tModuleWrapper::withNative<jstring>(env, self, [&](CNativeModule* module, jstring* out) {
    CItem* native = nullptr;
    CXString host;
    CXString file;
    CXString url;
    return getCItemFromItem(env, item, &native) && native && to_CXString(env, server, &host) &&
           to_CXString(env, path, &file) &&
           module->getStreamingServerURL(native, host, unsigned(port), file, unsigned(flags), &url) &&
           to_jstring(env, url, out);
  });
}

// The entries `list(module, &entries)` gives, as a Java array.
template <class List>
jobjectArray fieldEntries(JNIEnv* env, jobject self, List list) {
  return tModuleWrapper::withNative<jobjectArray>(env, self, [&](CNativeModule* module, jobjectArray* out) {
    CStdPtrSet<CFieldListEntry*> entries;
    return list(module, &entries) && createJava_FieldListEntry_ArrayFromSet(env, entries, out);
  });
}

jobjectArray JNICALL JNI_NativeModule_getAvailableRecordFields1(JNIEnv* env, jobject self) {
  return fieldEntries(env, self, [](CNativeModule* module, CStdPtrSet<CFieldListEntry*>* entries) {
    return module->getAvailableRecordFields(entries);
  });
}

jobjectArray JNICALL JNI_NativeModule_getAvailableCategoryFields1(JNIEnv* env, jobject self) {
  return fieldEntries(env, self, [](CNativeModule* module, CStdPtrSet<CFieldListEntry*>* entries) {
    return module->getAvailableCategoryFields(entries);
  });
}

jobject JNICALL JNI_NativeModule_packageAssets1(JNIEnv* env, jobject self, jobject assets, jobject target,
                                                jstring parameters) {
  return tModuleWrapper::withNative<jobject>(env, self, [&](CNativeModule* module, jobject* out) {
    CAssetCollection* collection = nullptr;
    CInterfacePtr<CAsset> folder;
    CXString text;
    CInterfacePtr<CAsset> package;
    return getCAssetCollectionFromAssetCollection(env, assets, &collection) && collection &&
           jcAssetArgument(env, target, folder) && to_CXString(env, parameters, &text) &&
           module->packageAssets(collection, folder, text, &package) && createJava_Asset(env, package, out);
  });
}

}  // namespace

int createJava_NativeModule(JNIEnv* env, CNativeModule* module, jobject* out) {
  return tModuleWrapper::wrap(env, module, out);
}

int getCNativeModuleFromNativeModule(JNIEnv* env, jobject object, CNativeModule** out) {
  return tModuleWrapper::getNative(env, object, out);
}

int setNativeModuleNativeObject(JNIEnv* env, jobject object, CNativeModule* module) {
  return tModuleWrapper::setNative(env, object, module);
}

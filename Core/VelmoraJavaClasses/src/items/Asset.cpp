// The Java class com/orvan/velmora/Asset (Asset.h): its registration, wrapping and finalising, and the natives that
// read an asset's names, dates and Macintosh type and creator, open its streams, list, switch and annotate its
// versions, rename, delete, copy, convert and redirect it, find its container, host and sub-assets, create new
// sub-assets from another asset or from Java data, and give its reference and text forms.
// Relies on the class library's CAsset.h, the bridge's CJDataStream (JDataStream.h) for the Java data handed in and
// the base library's conversions (jniConversions.h).

#include "Asset.h"

#include <jni.h>

#include <iterator>

#include "AssetCollection.h"
#include "AssetReference.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CAssetReference.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CStdArray.h"
#include "CStdPtrVector.h"
#include "CStdVector.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IPack.h"
#include "InputDataStream.h"
#include "JDataStream.h"
#include "JavaFrame.h"
#include "OutputDataStream.h"
#include "VelmoraClasses/CDataStream.h"
#include "VelmoraSession.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"

namespace {

using velmoraclasses::CDataStream;

// ---- Arguments

// A text argument; null is the empty text.
int toText(JNIEnv* env, jstring text, CXString* out) {
  *out = CXString();
  return !text || to_CXString(env, text, out);
}

// An argument that may be null, which passes it on as not given (a null
// pointer) rather than as an empty value.
template <class Value>
struct tGiven {
  Value value{};
  bool given = false;
  const Value* pointer() const { return given ? &value : nullptr; }
};

int toGivenText(JNIEnv* env, jstring text, tGiven<CXString>* out) {
  out->given = text != nullptr;
  return !text || to_CXString(env, text, &out->value);
}

// Dates become stored dates, so one that 32 bits cannot hold is refused.
int toGivenDate(JNIEnv* env, jobject date, tGiven<unsigned int>* out) {
  out->given = date != nullptr;
  return !date || to_storableDate(env, date, &out->value);
}

// A Java input stream as a session stream that reads it in blocks on the
// calling thread; a null stream gives none.
int toDataStream(CVelmoraSession* session, jobject stream, CInterfacePtr<CDataStream>& out) {
  if (!stream) return 1;
  auto* const reader = new CJDataStream;
  CInterfacePtr<IDataStream> reading;
  const bool ready = reader->initialize(stream) &&
                     reader->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(&reading)) == kcomSuccess;
  reader->ExternalRelease();
  return ready && CDataStream::newObject(session, reading, &out);
}

// ---- The natives' shapes

// Defined with the natives below.
extern CJNIClassRegistration g_JNIClassRegistration;
using tAssetWrapper = CJavaWrapper<CAsset, g_JNIClassRegistration>;

// Natives whose result is one text, flag or action of the asset.
template <int (CAsset::*read)(CXString*)>
jstring JNICALL getText(JNIEnv* env, jobject self) {
  return tAssetWrapper::withNative<jstring>(env, self, [env](CAsset* asset, jstring* out) {
    CXString text;
    return (asset->*read)(&text) && to_jstring(env, text, out);
  });
}

template <int (CAsset::*ask)(int*)>
jboolean JNICALL getFlag(JNIEnv* env, jobject self) {
  return tAssetWrapper::withNative<jboolean>(env, self, [](CAsset* asset, jboolean* out) {
    int flag = 0;
    if (!(asset->*ask)(&flag)) return 0;
    *out = flag ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

template <int (CAsset::*act)()>
void JNICALL doAction(JNIEnv* env, jobject self) {
  tAssetWrapper::withNativeVoid(env, self, [](CAsset* asset) { return (asset->*act)(); });
}

// A native that hands out the asset `make(asset, &made)` makes, as a new
// Java object.
template <class Make>
jobject newAsset(JNIEnv* env, jobject self, Make make) {
  return tAssetWrapper::wrapMade<CAsset>(env, self, make, createJava_Asset);
}

// The asset's stream of one fork for reading or writing, wrapped by the
// Java class of that direction.
template <int dataFork, int write, int (*wrap)(JNIEnv*, CDataStream*, jobject*)>
jobject JNICALL openStream(JNIEnv* env, jobject self) {
  return tAssetWrapper::wrapMade<CDataStream>(
      env, self, [](CAsset* asset, CDataStream** out) { return asset->openStream(dataFork, write, out); }, wrap);
}

// ---- Making and giving the asset's forms

jobject JNICALL JNI_Asset_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tAssetWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CAsset* asset, CVelmoraSession** out) { return asset->getVelmoraSession(out); },
      createJava_VelmoraSession);
}

// The new asset takes the Java object's place of any asset it held before,
// whose reference goes, so that a second call leaks none.
void JNICALL JNI_Asset_initNativeFromString1(JNIEnv* env, jobject self, jobject session, jstring text,
                                             jstring handlingSet) {
  jcNativeCallVoid(env, [&] {
    CVelmoraSession* native = nullptr;
    CXString location;
    CXString setName;
    return getCVelmoraSessionFromVelmoraSession(env, session, &native) && native && text &&
                   to_xml_CXString(env, &text, &location) && toText(env, handlingSet, &setName) &&
                   tAssetWrapper::rebind(
                       env, self,
                       [&](CAsset** made) { return CAsset::newObject(native, native, location, setName, 1, made); })
               ? 1
               : 0;
  });
}

jobject JNICALL JNI_Asset_newAssetReference1(JNIEnv* env, jobject self, jstring handlingSet) {
  return tAssetWrapper::wrapMade<CAssetReference>(
      env, self,
      [&](CAsset* asset, CAssetReference** out) {
        CXString setName;
        return toText(env, handlingSet, &setName) && asset->newAssetReference(setName, out);
      },
      createJava_AssetReference);
}

void JNICALL JNI_Asset_finalizeNative1(JNIEnv* env, jobject self) { tAssetWrapper::finalizeNative(env, self); }

// ---- Changing the asset

void JNICALL JNI_Asset_copyFrom1(JNIEnv* env, jobject self, jobject source) {
  tAssetWrapper::withNativeVoid(env, self, [&](CAsset* asset) {
    CInterfacePtr<CAsset> from;
    return jcAssetArgument(env, source, from) && asset->copyFrom(from);
  });
}

// The GUID comes first, so that a null one is told as such whatever else
// is wrong.
jobject JNICALL JNI_Asset_convert1(JNIEnv* env, jobject self, jobject target, jobject converter, jstring parameters) {
  return newAsset(env, self, [&](CAsset* asset, CAsset** out) {
    _GUID id;
    CInterfacePtr<CAsset> container;
    CXString text;
    return to_GUID(env, converter, &id) && jcAssetArgument(env, target, container) && toText(env, parameters, &text) &&
           asset->convert(container, id, text, out);
  });
}

jobject JNICALL JNI_Asset_redirect1(JNIEnv* env, jobject self, jstring location, jobject store) {
  return newAsset(env, self, [&](CAsset* asset, CAsset** out) {
    _GUID id;
    CXString text;
    return to_GUID(env, store, &id) && toText(env, location, &text) && asset->redirect(text, id, out);
  });
}

void JNICALL JNI_Asset_rename1(JNIEnv* env, jobject self, jstring name, jboolean makeUnique) {
  tAssetWrapper::withNativeVoid(env, self, [&](CAsset* asset) {
    CXString text;
    return toText(env, name, &text) && asset->rename(text, makeUnique ? 1 : 0);
  });
}

// ---- Sub-assets

jobject JNICALL JNI_Asset_getSubAsset1(JNIEnv* env, jobject self, jstring name) {
  return newAsset(env, self, [&](CAsset* asset, CAsset** out) {
    CXString text;
    return toText(env, name, &text) && asset->getSubAssetByName(text, out);
  });
}

jobject JNICALL JNI_Asset_getSubAssets1(JNIEnv* env, jobject self) {
  return tAssetWrapper::wrapMade<CAssetCollection>(
      env, self, [](CAsset* asset, CAssetCollection** out) { return asset->getSubAssets(out); },
      createJava_AssetCollection);
}

jobject JNICALL JNI_Asset_createSubAsset1(JNIEnv* env, jobject self, jobject source) {
  return newAsset(env, self, [&](CAsset* asset, CAsset** out) {
    CInterfacePtr<CAsset> from;
    return jcAssetArgument(env, source, from) && asset->createSubAsset(from, 0, out);
  });
}

// The Java streams are read during the call on this thread; the session
// streams over them go when it ends.
jobject JNICALL JNI_Asset_createSubAsset2(JNIEnv* env, jobject self, jstring name, jstring extension, jstring macType,
                                          jstring macCreator, jobject created, jobject modified, jobject data,
                                          jobject resource) {
  return newAsset(env, self, [&](CAsset* asset, CAsset** out) {
    tGiven<CXString> texts[4];
    tGiven<unsigned int> dates[2];
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CDataStream> dataStream;
    CInterfacePtr<CDataStream> resourceStream;
    return asset->getVelmoraSession(&session) && toGivenText(env, name, &texts[0]) &&
           toGivenText(env, extension, &texts[1]) && toGivenText(env, macType, &texts[2]) &&
           toGivenText(env, macCreator, &texts[3]) && toGivenDate(env, created, &dates[0]) &&
           toGivenDate(env, modified, &dates[1]) && toDataStream(session, data, dataStream) &&
           toDataStream(session, resource, resourceStream) &&
           asset->createSubAsset(texts[0].pointer(), texts[1].pointer(), texts[2].pointer(), texts[3].pointer(),
                                 dates[0].pointer(), dates[1].pointer(), dataStream, resourceStream, out);
  });
}

jobject JNICALL JNI_Asset_createSubContainerAsset1(JNIEnv* env, jobject self, jstring name, jobject created,
                                                   jobject modified) {
  return newAsset(env, self, [&](CAsset* asset, CAsset** out) {
    tGiven<CXString> text;
    tGiven<unsigned int> dates[2];
    return toGivenText(env, name, &text) && toGivenDate(env, created, &dates[0]) &&
           toGivenDate(env, modified, &dates[1]) &&
           asset->createSubContainerAsset(text.pointer(), dates[0].pointer(), dates[1].pointer(), out);
  });
}

// ---- Relations

jboolean JNICALL JNI_Asset_isSameAsset1(JNIEnv* env, jobject self, jobject other) {
  return tAssetWrapper::withNative<jboolean>(env, self, [&](CAsset* asset, jboolean* out) {
    CInterfacePtr<CAsset> compared;
    int same = 0;
    if (!jcAssetArgument(env, other, compared) || !asset->isSameAsset(compared, &same)) return 0;
    *out = same ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// An asset at the top of its store has no container: null, and no failure.
jobject JNICALL JNI_Asset_getContainer1(JNIEnv* env, jobject self) {
  return tAssetWrapper::wrapMade<CAsset>(
      env, self, [](CAsset* asset, CAsset** out) { return asset->getContainer(out); },
      [](JNIEnv* env, CAsset* container, jobject* out) {
        *out = nullptr;
        return !container || createJava_Asset(env, container, out);
      });
}

jobject JNICALL JNI_Asset_getHostAsset1(JNIEnv* env, jobject self) {
  return newAsset(env, self, [](CAsset* asset, CAsset** out) { return asset->getHostAsset(out); });
}

// ---- Versions: on an asset whose store keeps none, each ends with its
// neutral result and no exception.

template <class Result, class Body>
Result withVersions(JNIEnv* env, jobject self, Body body) {
  return tAssetWrapper::withNative<Result>(env, self, [&](CAsset* asset, Result* out) {
    int versioned = 0;
    return asset->supportsVersioning(&versioned) && (!versioned || body(asset, out));
  });
}

jintArray JNICALL JNI_Asset_getVersionNumbers1(JNIEnv* env, jobject self) {
  return withVersions<jintArray>(env, self, [env](CAsset* asset, jintArray* out) {
    CStdVector<unsigned int> versions;
    return asset->getVersionNumbers(&versions) && to_jintArrayFromUint32Vector(env, versions, out);
  });
}

jint JNICALL JNI_Asset_useVersion1(JNIEnv* env, jobject self, jint version) {
  return withVersions<jint>(env, self, [version](CAsset* asset, jint* out) {
    unsigned int previous = 0;
    if (!asset->useVersion(unsigned(version), &previous)) return 0;
    *out = jint(previous);
    return 1;
  });
}

// The check-in record of the version in use as a pack of four items, in
// the order Java reads them.
int versionInformation(JNIEnv* env, CAsset* asset, jobject* out) {
  unsigned int date = 0;
  CXString user;
  CXString comment;
  CStdArray<unsigned char> picture;
  CInterfacePtr<IPack> pack;
  return asset->getCheckinInformation(&date, &user, &comment, &picture) && !comFailed(createRecPackInstance(&pack)) &&
         !comFailed(pack->putLong("Date"_4cc, int(date))) && !comFailed(pack->putString("User"_4cc, user)) &&
         !comFailed(pack->putString("Comt"_4cc, comment)) &&
         !comFailed(pack->putByteArray("Pict"_4cc, picture.elements, picture.count)) && to_JPack(env, pack, out);
}

jobject JNICALL JNI_Asset_getVersionInformation1(JNIEnv* env, jobject self) {
  return withVersions<jobject>(env, self,
                               [env](CAsset* asset, jobject* out) { return versionInformation(env, asset, out); });
}

void JNICALL JNI_Asset_setVersionInformation1(JNIEnv* env, jobject self, jobject date, jstring user, jstring comment) {
  withVersions<jboolean>(env, self, [&](CAsset* asset, jboolean*) {
    tGiven<unsigned int> seconds;
    tGiven<CXString> texts[2];
    return toGivenDate(env, date, &seconds) && toGivenText(env, user, &texts[0]) &&
           toGivenText(env, comment, &texts[1]) &&
           asset->setCheckinInformation(seconds.pointer(), texts[0].pointer(), texts[1].pointer());
  });
}

// ---- Facts

// The class library cannot tell an empty type or creator from none, and a
// store without them gives none: both reach Java as null.
template <bool type>
jstring JNICALL getMacFileInfo(JNIEnv* env, jobject self) {
  return tAssetWrapper::withNative<jstring>(env, self, [env](CAsset* asset, jstring* out) {
    CXString text;
    *out = nullptr;
    return asset->getMacFileInfo(type ? &text : nullptr, type ? nullptr : &text) &&
           (text.isEmpty() || to_jstring(env, text, out));
  });
}

template <bool creation>
jobject JNICALL getDate(JNIEnv* env, jobject self) {
  return tAssetWrapper::withNative<jobject>(env, self, [env](CAsset* asset, jobject* out) {
    unsigned int created = 0;
    unsigned int modified = 0;
    return asset->getAssetDates(&created, &modified) && to_jdate(env, creation ? created : modified, out);
  });
}

// ---- The registration

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_Asset_getVelmoraSession1),
    jcNative("initNativeFromString1", "(Lcom/orvan/velmora/VelmoraSession;Ljava/lang/String;Ljava/lang/String;)V",
             JNI_Asset_initNativeFromString1),
    jcNative("newAssetReference1", "(Ljava/lang/String;)Lcom/orvan/velmora/fieldvalue/AssetReference;",
             JNI_Asset_newAssetReference1),
    jcNative("getAsPathOrXMLAssetReference1", "()Ljava/lang/String;", getText<&CAsset::getAsPathOrXMLAssetReference>),
    jcNative("finalizeNative1", "()V", JNI_Asset_finalizeNative1),
    jcNative("copyFrom1", "(Lcom/orvan/velmora/Asset;)V", JNI_Asset_copyFrom1),
    jcNative("convert1",
             "(Lcom/orvan/velmora/Asset;Lcom/orvan/velmora/GUID;Ljava/lang/String;)Lcom/orvan/velmora/Asset;",
             JNI_Asset_convert1),
    jcNative("redirect1", "(Ljava/lang/String;Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/Asset;", JNI_Asset_redirect1),
    jcNative("rename1", "(Ljava/lang/String;Z)V", JNI_Asset_rename1),
    jcNative("deleteAsset1", "()V", doAction<&CAsset::deleteAsset>),
    jcNative("getSubAsset1", "(Ljava/lang/String;)Lcom/orvan/velmora/Asset;", JNI_Asset_getSubAsset1),
    jcNative("hasSubAssets1", "()Z", getFlag<&CAsset::hasSubAssets>),
    jcNative("getSubAssets1", "()Lcom/orvan/velmora/AssetCollection;", JNI_Asset_getSubAssets1),
    jcNative("createSubAsset1", "(Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/Asset;", JNI_Asset_createSubAsset1),
    jcNative("createSubAsset2",
             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/util/Date;Ljava/util/"
             "Date;Ljava/io/InputStream;Ljava/io/InputStream;)Lcom/orvan/velmora/Asset;",
             JNI_Asset_createSubAsset2),
    jcNative("createSubContainerAsset1",
             "(Ljava/lang/String;Ljava/util/Date;Ljava/util/Date;)Lcom/orvan/velmora/Asset;",
             JNI_Asset_createSubContainerAsset1),
    jcNative("isSameAsset1", "(Lcom/orvan/velmora/Asset;)Z", JNI_Asset_isSameAsset1),
    jcNative("getFilePath1", "()Ljava/lang/String;", getText<&CAsset::getFilePath>),
    jcNative("getNameInContainer1", "()Ljava/lang/String;", getText<&CAsset::getNameInContainer>),
    jcNative("getOriginalName1", "()Ljava/lang/String;", getText<&CAsset::getOriginalName>),
    jcNative("getFileNameExtension1", "()Ljava/lang/String;", getText<&CAsset::getFileNameExtension>),
    jcNative("getContainer1", "()Lcom/orvan/velmora/Asset;", JNI_Asset_getContainer1),
    jcNative("getHostAsset1", "()Lcom/orvan/velmora/Asset;", JNI_Asset_getHostAsset1),
    jcNative("supportsVersioning1", "()Z", getFlag<&CAsset::supportsVersioning>),
    jcNative("getVersionNumbers1", "()[I", JNI_Asset_getVersionNumbers1),
    jcNative("useVersion1", "(I)I", JNI_Asset_useVersion1),
    jcNative("getVersionInformation1", "()Lcom/orvan/velmora/utils/JPack;", JNI_Asset_getVersionInformation1),
    jcNative("setVersionInformation1", "(Ljava/util/Date;Ljava/lang/String;Ljava/lang/String;)V",
             JNI_Asset_setVersionInformation1),
    jcNative("getMacFileType1", "()Ljava/lang/String;", getMacFileInfo<true>),
    jcNative("getMacFileCreator1", "()Ljava/lang/String;", getMacFileInfo<false>),
    jcNative("getCreationDate1", "()Ljava/util/Date;", getDate<true>),
    jcNative("getModificationDate1", "()Ljava/util/Date;", getDate<false>),
    jcNative("hasDataStream1", "()Z", getFlag<&CAsset::hasDataStream>),
    jcNative("openInputDataStream1", "()Lcom/orvan/velmora/InputDataStream;",
             openStream<1, 0, createJava_InputDataStream>),
    jcNative("openInputRsrcStream1", "()Lcom/orvan/velmora/InputDataStream;",
             openStream<0, 0, createJava_InputDataStream>),
    jcNative("openOutputDataStream1", "()Lcom/orvan/velmora/OutputDataStream;",
             openStream<1, 1, createJava_OutputDataStream>),
    jcNative("openOutputRsrcStream1", "()Lcom/orvan/velmora/OutputDataStream;",
             openStream<0, 1, createJava_OutputDataStream>),
    jcNative("showInContainer1", "()V", doAction<&CAsset::showInContainer>),
    jcNative("close1", "()V", doAction<&CAsset::close>),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Asset", "(J)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

}  // namespace

int createJava_Asset(JNIEnv* env, CAsset* value, jobject* out) {
  *out = nullptr;
  return value && tAssetWrapper::wrap(env, value, out);
}

int getCAssetFromAsset(JNIEnv* env, jobject object, CAsset** out) { return tAssetWrapper::getNative(env, object, out); }

int setAssetNativeObject(JNIEnv* env, jobject object, CAsset* value) {
  return tAssetWrapper::setNative(env, object, value);
}

int jcAssetArgument(JNIEnv* env, jobject object, CInterfacePtr<CAsset>& out) {
  CAsset* asset = nullptr;
  if (!getCAssetFromAsset(env, object, &asset) || !asset) return 0;
  out = asset;
  return 1;
}

int createJava_Asset_ArrayFromVector(JNIEnv* env, const CStdPtrVector<CAsset*>& assets, jobjectArray* out) {
  *out = nullptr;
  jclass type = nullptr;
  if (!g_JNIClassRegistration.getClass(&type)) return 0;
  *out = env->NewObjectArray(jsize(assets.size()), type, nullptr);
  if (!*out) return 0;
  for (unsigned i = 0; i < assets.size(); ++i) {
    CInterfacePtr<CAsset> asset;
    jobject element = nullptr;
    if (!assets.get(i, &asset) || !createJava_Asset(env, asset, &element)) return 0;
    env->SetObjectArrayElement(*out, jsize(i), element);
    env->DeleteLocalRef(element);
  }
  return 1;
}

// The natives of the Java classes AssetReference, AssetReferencePart and
// AssetXRefFieldValue: references made from files of the file system's
// store and from an entry of a ZIP archive the case writes, in a local
// session with the default asset-handling set; cross-reference values made
// empty, from the bytes a real field stores, and taken back into a record
// of a real local catalog through the item's setters.

#include <jni.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CAssetXRefFieldValue.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CStdArray.h"
#include "CStdSet.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "ItemTestSupport.h"
#include "OrvanGUID.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"

namespace {

constexpr char kReferenceClass[] = "com/orvan/velmora/fieldvalue/AssetReference";
constexpr char kXRefClass[] = "com/orvan/velmora/fieldvalue/AssetXRefFieldValue";
constexpr char kReferenceInit[] = "(Lcom/orvan/velmora/VelmoraSession;Ljava/lang/String;Ljava/lang/String;)V";
constexpr char kPartResult[] = "(I)Lcom/orvan/velmora/fieldvalue/AssetReferencePart;";
constexpr char kPartByStore[] = "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/AssetReferencePart;";
constexpr char kGUIDResult[] = "()Lcom/orvan/velmora/GUID;";
constexpr int kNoSuchPart = 219;
constexpr int kNullGUID = 51012;

const _GUID kContains = {0x6b0e5f10, 0x1d2a, 0x4c3b, {0x9a, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
const _GUID kMentions = {0x6b0e5f11, 0x1d2a, 0x4c3b, {0x9a, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x67}};

// A Java AssetReference made by Java code and bound to `text` with the
// default asset-handling set.
jobject referenceFrom(JNIEnv* env, jobject session, const std::string& text) {
  const jobject blank = newObject(env, kReferenceClass, "()V");
  callMethod<tVoid>(env, blank, "initNativeFromString1", kReferenceInit, session, javaText(env, text),
                    jobject(nullptr));
  return blank;
}

jobject sessionOf(JNIEnv* env, const tAssetWorld& world) {
  return callMethod<jobject>(env, world.asset(env, ""), "getVelmoraSession1", kSessionResult);
}

std::vector<int> intsOf(JNIEnv* env, jobject array) {
  if (!array) return {};
  const auto ints = static_cast<jintArray>(array);
  std::vector<int> values(size_t(env->GetArrayLength(ints)));
  if (!values.empty()) env->GetIntArrayRegion(ints, 0, jsize(values.size()), values.data());
  return values;
}

std::string bytesOf(JNIEnv* env, jobject array) {
  if (!array) return "<null>";
  const auto bytes = static_cast<jbyteArray>(array);
  std::string values(size_t(env->GetArrayLength(bytes)), '\0');
  if (!values.empty()) env->GetByteArrayRegion(bytes, 0, jsize(values.size()), reinterpret_cast<jbyte*>(&values[0]));
  return values;
}

jint lengthOf(JNIEnv* env, jobject array) { return array ? env->GetArrayLength(static_cast<jarray>(array)) : -1; }

// The stored bytes of a cross-reference value with the references given as
// (relation, item, name), added in that order.
struct tReference {
  const _GUID* relation;
  int item;
  const char* name;
};

std::string storedXRef(const std::vector<tReference>& references) {
  CInterfacePtr<CAssetXRefFieldValue> value;
  EXPECT_EQ(1, CAssetXRefFieldValue::newObject(&value)) << takeError();
  for (const tReference& reference : references)
    EXPECT_EQ(1, value->addReference(*reference.relation, reference.item, CXString(reference.name))) << takeError();
  int has = 0;
  CStdArray<unsigned char> bytes;
  EXPECT_EQ(1, value->getCoreValue(&has, &bytes)) << takeError();
  return std::string(reinterpret_cast<const char*>(bytes.elements), bytes.count);
}

jobject xrefFrom(JNIEnv* env, jobject stored) {
  const jobject blank = newObject(env, kXRefClass, "()V");
  callMethod<tVoid>(env, blank, "initNative1", "([B)V", stored);
  return blank;
}

using AssetReferenceNatives = JavaBridgeTest;

}  // namespace

// A path and the XML form of another reference both give the file's
// reference; what no store accepts throws and leaves the object without a
// native value. The one-level reference resolves to the file's asset
// whatever the transfer flag, and hands out its parts by index and store.
TEST_F(AssetReferenceNatives, ReferencesFromTextResolveToTheFileAndHandOutTheirParts) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff");
    const jobject session = sessionOf(env, world);
    ASSERT_EQ("", javaFailure(env));
    const jobject fromPath = referenceFrom(env, session, world.path("photo.tif"));
    ASSERT_EQ("", javaFailure(env));
    const std::string xml = textOf(env, fromPath, "getAsXML1");
    ASSERT_EQ("", javaFailure(env));
    ASSERT_EQ(0u, xml.rfind("<?xml", 0)) << xml;
    const jobject fromXML = referenceFrom(env, session, xml);
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(xml, textOf(env, fromXML, "getAsXML1"));

    for (const char* text : {"/no/such/folder/at/all.tif", "<?xml version=\"1.0\"?><nothing/>"}) {
      SCOPED_TRACE(text);
      const jobject failed = referenceFrom(env, session, text);
      EXPECT_NE("", javaFailure(env));
      EXPECT_EQ(0, longField(env, failed, "m_native"));
    }

    EXPECT_EQ(1, callMethod<jint>(env, fromXML, "countLevels1", "()I"));
    const jint parts = callMethod<jint>(env, fromXML, "countParts1", "()I");
    ASSERT_EQ("", javaFailure(env));
    ASSERT_GE(parts, 1);
    for (jint index = 0; index < parts; ++index) {
      const jobject part = callMethod<jobject>(env, fromXML, "getPart1", kPartResult, index);
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ(0, callMethod<jint>(env, part, "getLevel1", "()I"));
      const jobject store = callMethod<jobject>(env, part, "getAssetStorageUID1", kGUIDResult);
      const jobject byStore = callMethod<jobject>(env, fromXML, "getPart2", kPartByStore, store);
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ(nativeGUID(env, store),
                nativeGUID(env, callMethod<jobject>(env, byStore, "getAssetStorageUID1", kGUIDResult)));
    }
    callMethod<jobject>(env, fromXML, "getPart1", kPartResult, parts);
    EXPECT_EQ(kNoSuchPart, takeException(env).number);
    callMethod<jobject>(env, fromXML, "getPart2", kPartByStore, javaGUID(env, kContains));
    EXPECT_EQ(kNoSuchPart, takeException(env).number);
    callMethod<jobject>(env, fromXML, "getPart2", kPartByStore, jobject(nullptr));
    EXPECT_EQ(kNullGUID, takeException(env).number);

    EXPECT_FALSE(callMethod<jboolean>(env, fromXML, "supportsVersioning1", "()Z"));
    EXPECT_EQ("", javaFailure(env));
    EXPECT_NE(nullptr, callMethod<jobject>(env, fromXML, "getVelmoraSession1", kSessionResult));
    EXPECT_EQ("", javaFailure(env));
    for (const jboolean transfer : {JNI_FALSE, JNI_TRUE}) {
      SCOPED_TRACE(int(transfer));
      const jobject asset = callMethod<jobject>(env, fromXML, "getAsset1", "(Z)Lcom/orvan/velmora/Asset;", transfer);
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ(world.path("photo.tif"), textOf(env, asset, "getFilePath1"));
    }
    callMethod<tVoid>(env, fromXML, "finalizeNative1", "()V");
    EXPECT_EQ("", javaFailure(env));
    EXPECT_EQ(0, longField(env, fromXML, "m_native"));
    callMethod<jint>(env, fromXML, "countLevels1", "()I");
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

// An entry of an archive has a reference of two levels; its display string
// is each part's name and display string, the parts joined by ", ".
TEST_F(AssetReferenceNatives, ATwoLevelReferenceShowsEveryPart) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("pack.zip"), storedZip("inner.txt", "inner bytes"));
    const jobject entries = callMethod<jobject>(env, world.asset(env, "pack.zip"), "getSubAssets1",
                                                "()Lcom/orvan/velmora/AssetCollection;");
    const jobject walk =
        callMethod<jobject>(env, entries, "iterator1", "()Lcom/orvan/velmora/AssetCollection$Iterator;");
    ASSERT_EQ(JNI_TRUE, callMethod<jboolean>(env, walk, "hasNext1", "()Z"));
    const jobject entry = callMethod<jobject>(env, walk, "next1", kAssetResult);
    ASSERT_EQ("", javaFailure(env));
    const jobject reference =
        referenceFrom(env, sessionOf(env, world), textOf(env, entry, "getAsPathOrXMLAssetReference1"));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(2, callMethod<jint>(env, reference, "countLevels1", "()I"));
    const jint parts = callMethod<jint>(env, reference, "countParts1", "()I");
    ASSERT_GE(parts, 2);
    std::string expected;
    std::vector<int> levels;
    for (jint index = 0; index < parts; ++index) {
      const jobject part = callMethod<jobject>(env, reference, "getPart1", kPartResult, index);
      ASSERT_EQ("", javaFailure(env));
      if (index) expected += ", ";
      expected += textOf(env, part, "getName1") + ": " + textOf(env, part, "getDisplayString1");
      levels.push_back(callMethod<jint>(env, part, "getLevel1", "()I"));
    }
    EXPECT_EQ(0, levels.front());
    EXPECT_EQ(1, levels.back());
    EXPECT_EQ(expected, textOf(env, reference, "getDisplayString1"));
    const jobject asset = callMethod<jobject>(env, reference, "getAsset1", "(Z)Lcom/orvan/velmora/Asset;", JNI_FALSE);
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ("inner.txt", textOf(env, asset, "getNameInContainer1"));
  });
}

// A part's bytes are handed out as a copy; new bytes change that part of
// that reference, which its XML form shows; a null array is refused.
TEST_F(AssetReferenceNatives, APartsBytesAreCopiedOutAndReplaceThoseOfItsReference) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff");
    writeFile(world.path("other.tif"), "tiff");
    const jobject session = sessionOf(env, world);
    const jobject reference = referenceFrom(env, session, world.path("photo.tif"));
    const jobject other = referenceFrom(env, session, world.path("other.tif"));
    const jobject part = callMethod<jobject>(env, reference, "getPart1", kPartResult, jint(0));
    const std::string otherBytes =
        bytesOf(env, callMethod<jobject>(env, callMethod<jobject>(env, other, "getPart1", kPartResult, jint(0)),
                                         "getBinaryData1", "()[B"));
    ASSERT_EQ("", javaFailure(env));
    const std::string before = textOf(env, reference, "getAsXML1");
    const jobject bytes = callMethod<jobject>(env, part, "getBinaryData1", "()[B");
    ASSERT_EQ("", javaFailure(env));
    const std::string original = bytesOf(env, bytes);
    ASSERT_FALSE(original.empty());
    const jbyte scribble = 0x5A;
    env->SetByteArrayRegion(static_cast<jbyteArray>(bytes), 0, 1, &scribble);
    EXPECT_EQ(original, bytesOf(env, callMethod<jobject>(env, part, "getBinaryData1", "()[B")));
    EXPECT_EQ(before, textOf(env, reference, "getAsXML1"));

    ASSERT_NE(original, otherBytes);
    callMethod<tVoid>(env, part, "setBinaryData1", "([B)V", javaByteArray(env, otherBytes));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(otherBytes, bytesOf(env, callMethod<jobject>(env, part, "getBinaryData1", "()[B")));
    EXPECT_NE(before, textOf(env, reference, "getAsXML1"));
    if (callMethod<jint>(env, reference, "countParts1", "()I") == 1) {
      EXPECT_EQ(textOf(env, other, "getAsXML1"), textOf(env, reference, "getAsXML1"));
    }

    callMethod<tVoid>(env, part, "setBinaryData1", "([B)V", jobject(nullptr));
    EXPECT_EQ(kInvalidArgumentException, takeException(env).className);
    EXPECT_EQ(otherBytes, bytesOf(env, callMethod<jobject>(env, part, "getBinaryData1", "()[B")));
    callMethod<tVoid>(env, part, "finalizeNative1", "()V");
    EXPECT_EQ("", javaFailure(env));
  });
}

// The field-value natives, the same for both classes: values with and
// without content, both display forms, and the locale given first.
TEST_F(AssetReferenceNatives, TheSharedFieldValueNativesServeBothClasses) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff");
    const jobject session = sessionOf(env, world);
    const struct {
      const char* what;
      jobject value;
    } values[] = {
        {"reference", referenceFrom(env, session, world.path("photo.tif"))},
        {"cross-reference",
         xrefFrom(env, javaByteArray(env, storedXRef({{&kContains, 7, "a.jpg"}, {&kContains, 3, "b.tif"}})))},
    };
    ASSERT_EQ("", javaFailure(env));
    for (const auto& c : values) {
      SCOPED_TRACE(c.what);
      EXPECT_TRUE(callMethod<jboolean>(env, c.value, "hasValue1", "()Z"));
      const std::string shown = textOf(env, c.value, "getDisplayString1");
      ASSERT_EQ("", javaFailure(env));
      EXPECT_NE("", shown);
      EXPECT_EQ(std::string::npos, shown.find('\r'));
      const jstring german = javaText(env, "de_DE");
      EXPECT_NE("<null>", javaString(env, callMethod<jobject>(env, c.value, "getDisplayString2",
                                                              "(Ljava/lang/String;)Ljava/lang/String;", german)));
      EXPECT_EQ("", javaFailure(env));
      callMethod<jobject>(env, c.value, "getDisplayString2", "(Ljava/lang/String;)Ljava/lang/String;",
                          javaText(env, "no locale at all!"));
      EXPECT_NE("", javaFailure(env));
      callMethod<tVoid>(env, c.value, "clearValue1", "()V");
      ASSERT_EQ("", javaFailure(env));
      EXPECT_FALSE(callMethod<jboolean>(env, c.value, "hasValue1", "()Z"));
      EXPECT_EQ("", javaFailure(env));
      callMethod<tVoid>(env, c.value, "finalizeNative1", "()V");
      callMethod<jboolean>(env, c.value, "hasValue1", "()Z");
      EXPECT_EQ(kGeneral, takeException(env).className);
    }

    // A reference cannot be set from text; no error is recorded, so the
    // general exception is thrown.
    const jobject reference = referenceFrom(env, session, world.path("photo.tif"));
    callMethod<tVoid>(env, reference, "setFromDisplayString1", "(Ljava/lang/String;)V", javaText(env, "x: y"));
    EXPECT_EQ(kGeneral, takeException(env).className);
    callMethod<tVoid>(env, reference, "setFromDisplayString2", "(Ljava/lang/String;Ljava/lang/String;)V",
                      javaText(env, "de_DE"), javaText(env, "x: y"));
    EXPECT_EQ(kGeneral, takeException(env).className);
    EXPECT_TRUE(callMethod<jboolean>(env, reference, "hasValue1", "()Z"));

    // The locale comes first: swapped, the text is taken for a locale.
    const jobject xref = xrefFrom(env, jobject(nullptr));
    callMethod<tVoid>(env, xref, "setFromDisplayString2", "(Ljava/lang/String;Ljava/lang/String;)V",
                      javaText(env, "no locale at all!"), javaText(env, "de_DE"));
    EXPECT_NE("", javaFailure(env));
  });
}

// Empty, from stored bytes, damaged: what a cross-reference value holds,
// the names of referenced items, adding and removing references.
TEST_F(AssetReferenceNatives, CrossReferenceValuesReadAndChangeTheirReferences) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    const jobject empty = xrefFrom(env, nullptr);
    ASSERT_EQ("", javaFailure(env));
    EXPECT_FALSE(callMethod<jboolean>(env, empty, "hasValue1", "()Z"));
    EXPECT_EQ(0, lengthOf(env, callMethod<jobject>(env, empty, "getRelations1", "()[Lcom/orvan/velmora/GUID;")));
    EXPECT_EQ("", javaFailure(env));

    const jobject value = xrefFrom(env, javaByteArray(env, storedXRef({{&kContains, 9, "c.eps"},
                                                                       {&kContains, 2, "a.jpg"},
                                                                       {&kMentions, 5, "b.tif"},
                                                                       {&kContains, 4, "d.png"}})));
    ASSERT_EQ("", javaFailure(env));
    const jobject relations = callMethod<jobject>(env, value, "getRelations1", "()[Lcom/orvan/velmora/GUID;");
    ASSERT_EQ(2, lengthOf(env, relations));
    const jobject contains = javaGUID(env, kContains);
    const jobject mentions = javaGUID(env, kMentions);
    const char* const references = "(Lcom/orvan/velmora/GUID;)[I";
    EXPECT_EQ((std::vector<int>{2, 4, 9}),
              intsOf(env, callMethod<jobject>(env, value, "getReferences1", references, contains)));
    EXPECT_EQ(std::vector<int>{5},
              intsOf(env, callMethod<jobject>(env, value, "getReferences1", references, mentions)));
    const char* const containsSignature = "(Lcom/orvan/velmora/GUID;I)Z";
    EXPECT_TRUE(callMethod<jboolean>(env, value, "containsReference1", containsSignature, contains, jint(4)));
    EXPECT_FALSE(callMethod<jboolean>(env, value, "containsReference1", containsSignature, contains, jint(5)));
    EXPECT_EQ("", javaFailure(env));

    const char* const namesSignature = "([I)Lcom/orvan/velmora/utils/JPack;";
    const auto namesOf = [&](std::vector<jint> items) {
      const jintArray array = env->NewIntArray(jsize(items.size()));
      env->SetIntArrayRegion(array, 0, jsize(items.size()), items.data());
      CInterfacePtr<IPack> pack;
      const jobject names = callMethod<jobject>(env, value, "getReferencedItemNames1", namesSignature, array);
      EXPECT_EQ("", javaFailure(env));
      EXPECT_EQ(1, to_IPack(env, names, &pack));
      return pack;
    };
    CInterfacePtr<IPack> record;
    unsigned recordType = 0;
    ASSERT_FALSE(comFailed(createRecPackInstance(&record)));
    ASSERT_FALSE(comFailed(record->getType(&recordType)));
    const CInterfacePtr<IPack> some = namesOf({5, 2, 77, 2});
    ASSERT_TRUE(some);
    unsigned count = 0, type = 0;
    EXPECT_FALSE(comFailed(some->countItems(&count)));
    EXPECT_EQ(2u, count);
    EXPECT_FALSE(comFailed(some->getType(&type)));
    EXPECT_EQ(recordType, type);
    CXString name;
    EXPECT_FALSE(comFailed(some->getString(5, &name)));
    EXPECT_EQ("b.tif", name.getUTF8String());
    EXPECT_FALSE(comFailed(some->getString(2, &name)));
    EXPECT_EQ("a.jpg", name.getUTF8String());
    const CInterfacePtr<IPack> none = namesOf({});
    ASSERT_TRUE(none);
    EXPECT_FALSE(comFailed(none->countItems(&count)));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(comFailed(none->getType(&type)));
    EXPECT_EQ(recordType, type);
    callMethod<jobject>(env, value, "getReferencedItemNames1", namesSignature, jobject(nullptr));
    EXPECT_EQ(kInvalidArgumentException, takeException(env).className);

    const char* const addSignature = "(Lcom/orvan/velmora/GUID;ILjava/lang/String;)V";
    callMethod<tVoid>(env, value, "addReference1", addSignature, mentions, jint(1), jobject(nullptr));
    ASSERT_EQ("", javaFailure(env));
    const CInterfacePtr<IPack> added = namesOf({1});
    EXPECT_FALSE(comFailed(added->getString(1, &name)));
    EXPECT_EQ("", name.getUTF8String());
    callMethod<tVoid>(env, value, "removeReference1", "(Lcom/orvan/velmora/GUID;I)V", contains, jint(4));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ((std::vector<int>{2, 9}),
              intsOf(env, callMethod<jobject>(env, value, "getReferences1", references, contains)));
    callMethod<tVoid>(env, value, "removeAllReferences1", "(Lcom/orvan/velmora/GUID;)V", mentions);
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(1, lengthOf(env, callMethod<jobject>(env, value, "getRelations1", "()[Lcom/orvan/velmora/GUID;")));

    const struct {
      const char* what;
      std::function<void()> call;
    } nullRelations[] = {
        {"getReferences1", [&] { callMethod<jobject>(env, value, "getReferences1", references, jobject(nullptr)); }},
        {"containsReference1",
         [&] { callMethod<jboolean>(env, value, "containsReference1", containsSignature, jobject(nullptr), jint(2)); }},
        {"addReference1",
         [&] {
           callMethod<tVoid>(env, value, "addReference1", addSignature, jobject(nullptr), jint(2), jobject(nullptr));
         }},
        {"removeReference1",
         [&] {
           callMethod<tVoid>(env, value, "removeReference1", "(Lcom/orvan/velmora/GUID;I)V", jobject(nullptr), jint(2));
         }},
        {"removeAllReferences1",
         [&] {
           callMethod<tVoid>(env, value, "removeAllReferences1", "(Lcom/orvan/velmora/GUID;)V", jobject(nullptr));
         }},
    };
    for (const auto& c : nullRelations) {
      SCOPED_TRACE(c.what);
      c.call();
      EXPECT_EQ(kNullGUID, takeException(env).number);
    }

    std::string damaged = storedXRef({{&kContains, 9, "c.eps"}});
    damaged.resize(damaged.size() / 2);
    for (const std::string& bytes : {damaged, std::string("\x01\x02\x03", 3)}) {
      const jobject broken = xrefFrom(env, javaByteArray(env, bytes));
      EXPECT_NE("", javaFailure(env));
      EXPECT_EQ(0, longField(env, broken, "m_native"));
    }
  });
}

// Values changed in Java go back into a real record through the item's
// setters and are saved with it.
TEST_F(AssetReferenceNatives, TheItemsSettersSaveTheChangedValues) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, home());
    ASSERT_NE(nullptr, record.java);
    const jobject xref =
        callMethod<jobject>(env, record.java, "getAssetXRefValue1",
                            "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/fieldvalue/AssetXRefFieldValue;",
                            javaGUID(env, g_fidContainedAssets));
    ASSERT_EQ("", javaFailure(env));
    callMethod<tVoid>(env, xref, "addReference1", "(Lcom/orvan/velmora/GUID;ILjava/lang/String;)V",
                      javaGUID(env, kContains), jint(12), javaText(env, "inner.txt"));
    ASSERT_EQ("", javaFailure(env));
    callMethod<tVoid>(env, record.java, "setAssetXRefValue1",
                      "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/AssetXRefFieldValue;)V",
                      javaGUID(env, g_fidContainedAssets), xref);
    ASSERT_EQ("", javaFailure(env));
    ASSERT_EQ(1, record.item->save()) << takeError();
    const CInterfacePtr<CRecordItem> again = record.catalog.reread(record.item);
    ASSERT_TRUE(again);
    CInterfacePtr<CAssetXRefFieldValue> saved;
    ASSERT_EQ(1, again->getAssetXRefValue(g_fidContainedAssets, &saved)) << takeError();
    int contains = 0;
    ASSERT_EQ(1, saved->containsReference(kContains, 12, &contains)) << takeError();
    EXPECT_EQ(1, contains);

    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, record.item->getVelmoraSession(&session)) << takeError();
    const std::string file = home() + "/photo.tif";
    writeFile(file, "tiff");
    CInterfacePtr<CAsset> asset;
    ASSERT_EQ(1, CAsset::newObject(nullptr, session, CXString(file.c_str()), CXString(), 1, &asset)) << takeError();
    const jobject reference =
        referenceFrom(env, callMethod<jobject>(env, javaAsset(env, asset), "getVelmoraSession1", kSessionResult), file);
    ASSERT_EQ("", javaFailure(env));
    callMethod<tVoid>(env, record.java, "setAssetReferenceValue1",
                      "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/fieldvalue/AssetReference;)V",
                      javaGUID(env, g_fidAssetReference), reference);
    ASSERT_EQ("", javaFailure(env));
    ASSERT_EQ(1, record.item->save()) << takeError();
    const CInterfacePtr<CRecordItem> last = record.catalog.reread(record.item);
    ASSERT_TRUE(last);
    CInterfacePtr<CAssetReference> stored;
    ASSERT_EQ(1, last->getAssetReferenceValue(g_fidAssetReference, &stored)) << takeError();
    CXString xml;
    ASSERT_EQ(1, stored->getAsXML(&xml)) << takeError();
    EXPECT_EQ(textOf(env, reference, "getAsXML1"), utf8Of(env, xml));
  });
}

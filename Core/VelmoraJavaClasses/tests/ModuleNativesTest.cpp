// The natives of the Java classes ModuleRegistry and NativeModule over the
// modules the started bridge's managers load from the build's module
// folders: the list of modules, modules opened by class ID and finalised,
// their names, kinds and fields, reference bytes made and resolved by the
// file system's store, side-car answers of the XMP side-car bridge, the
// dialogs with and without a user interface, and the asset-format lists.

#include <jni.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CModuleField.h"
#include "CNativeModule.h"
#include "CStdPtrSet.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IPack.h"
#include "ItemTestSupport.h"
#include "OrvanGUID.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "fixtures/ActionPlugIns.h"
#include "jniConversions.h"
#include "osFileSpec.h"
#include "updProductInfo.h"

namespace {

constexpr char kRegistryClass[] = "com/orvan/velmora/modules/ModuleRegistry";
constexpr char kModuleOf[] = "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/modules/NativeModule;";
constexpr char kSessionArgument[] = "(Lcom/orvan/velmora/VelmoraSession;)Z";
constexpr char kPreferencesDialog[] =
    "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;";
constexpr char kFormatDialog[] =
    "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/utils/JPack;I)Lcom/orvan/velmora/utils/JPack;";
constexpr char kParametersDialog[] =
    "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/utils/JPack;Lcom/orvan/velmora/"
    "MultiRecordItemCollection;)Lcom/orvan/velmora/utils/JPack;";
constexpr char kCreateReference[] = "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/Asset;)[B";
constexpr char kResolveReference[] =
    "(Lcom/orvan/velmora/VelmoraSession;[BZLcom/orvan/velmora/Asset;)Lcom/orvan/velmora/Asset;";
constexpr char kValidReference[] = "(Lcom/orvan/velmora/VelmoraSession;[BLjava/lang/String;)Z";
constexpr char kSideCarQuestion[] = "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/Asset;)Z";
constexpr char kSideCarAsset[] =
    "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/Asset;";
constexpr char kFields[] = "()[Lcom/orvan/velmora/FieldListEntry;";
constexpr char kStreamingURL[] = "(Lcom/orvan/velmora/Item;Ljava/lang/String;ILjava/lang/String;I)Ljava/lang/String;";
constexpr char kPackage[] =
    "(Lcom/orvan/velmora/AssetCollection;Lcom/orvan/velmora/Asset;Ljava/lang/String;)Lcom/orvan/velmora/Asset;";
constexpr char kBrowse[] =
    "(Lcom/orvan/velmora/VelmoraSession;ZZLjava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/Asset;";
constexpr int kUnknownModule = 33087;
constexpr int kNullGUID = 51012;
constexpr int kBadPack = 1003;
constexpr unsigned kAssetStoreKind = 0x01;
constexpr unsigned kFilterKind = 0x08;
constexpr unsigned kBuiltInKind = 0x80;

const _GUID kNoSuchModule = {0x0badf00d, 0x1234, 0x4321, {0x9a, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};

jobject moduleOf(JNIEnv* env, const _GUID& uid) {
  return callStatic<jobject>(env, kRegistryClass, "getNativeModule1", kModuleOf, javaGUID(env, uid));
}

std::vector<_GUID> guidsOf(JNIEnv* env, jobject array) {
  std::vector<_GUID> uids;
  const auto guids = static_cast<jobjectArray>(array);
  for (jsize index = 0; guids && index < env->GetArrayLength(guids); ++index)
    uids.push_back(nativeGUID(env, env->GetObjectArrayElement(guids, index)));
  return uids;
}

bool holds(const std::vector<_GUID>& uids, const _GUID& uid) {
  for (const _GUID& each : uids)
    if (each == uid) return true;
  return false;
}

jint lengthOf(JNIEnv* env, jobject array) { return array ? env->GetArrayLength(static_cast<jarray>(array)) : -1; }

void giveProductUI(bool hasUI) {
  tProductInfo info{};
  std::strncpy(info.productName, "ModuleNativesTest", sizeof info.productName - 1);
  info.hasUI = hasUI ? 1 : 0;
  updSetInfo(&info);
}

// A JPack of a new empty record pack, or of a new empty list pack.
jobject emptyJPack(JNIEnv* env, bool list = false) {
  CInterfacePtr<IPack> pack;
  jobject out = nullptr;
  EXPECT_FALSE(comFailed(list ? createListPackInstance(&pack) : createRecPackInstance(&pack)));
  EXPECT_EQ(1, to_JPack(env, pack, &out)) << takeError();
  return out;
}

using ModuleNatives = JavaBridgeTest;

}  // namespace

// The system itself first, then the stores and the filters the managers
// loaded; an unknown class ID and a null GUID throw and give null.
TEST_F(ModuleNatives, TheRegistryListsTheModulesAndOpensThemByClassID) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, home().c_str());
    const jobject array =
        callStatic<jobject>(env, kRegistryClass, "getNativeModuleUIDs1", "()[Lcom/orvan/velmora/GUID;");
    ASSERT_EQ("", javaFailure(env));
    const std::vector<_GUID> uids = guidsOf(env, array);
    EXPECT_TRUE(holds(uids, NULL_GUID));
    EXPECT_TRUE(holds(uids, CLSID_PosixFileStore));
    EXPECT_TRUE(holds(uids, CLSID_XmpSidecarBridge));

    const struct {
      const char* name;
      _GUID uid;
      unsigned kinds;
    } cases[] = {
        {"system", NULL_GUID, kBuiltInKind},
        {"file store", CLSID_PosixFileStore, kAssetStoreKind},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const jobject module = moduleOf(env, c.uid);
      ASSERT_EQ("", javaFailure(env));
      ASSERT_NE(nullptr, module);
      EXPECT_EQ(c.uid, nativeGUID(env, callMethod<jobject>(env, module, "getGUID1", "()Lcom/orvan/velmora/GUID;")));
      EXPECT_NE("", javaString(env, callMethod<jobject>(env, module, "getName1", "(I)Ljava/lang/String;", jint(1))));
      for (const unsigned kind : {kAssetStoreKind, kFilterKind, kBuiltInKind})
        EXPECT_EQ((c.kinds & kind) != 0, callMethod<jboolean>(env, module, "supportsType1", "(I)Z", jint(kind)) != 0)
            << kind;
      EXPECT_NE(nullptr, callMethod<jobject>(env, module, "getVelmoraSession1", kSessionResult));
      ASSERT_EQ("", javaFailure(env));

      callMethod<tVoid>(env, module, "finalizeNative1", "()V");
      EXPECT_EQ("", javaFailure(env));
      EXPECT_EQ(0, longField(env, module, "m_native"));
      // Nothing is attached any more: one exception, the zero value.
      callMethod<tVoid>(env, module, "finalizeNative1", "()V");
      EXPECT_EQ(kGeneral, takeException(env).className);
      EXPECT_FALSE(callMethod<jboolean>(env, module, "supportsType1", "(I)Z", jint(kAssetStoreKind)));
      EXPECT_EQ(kGeneral, takeException(env).className);
      EXPECT_EQ(nullptr, callMethod<jobject>(env, module, "getName1", "(I)Ljava/lang/String;", jint(1)));
      EXPECT_EQ(kGeneral, takeException(env).className);
    }

    EXPECT_EQ(nullptr, moduleOf(env, kNoSuchModule));
    EXPECT_EQ(kUnknownModule, takeException(env).number);
    EXPECT_EQ(nullptr, callStatic<jobject>(env, kRegistryClass, "getNativeModule1", kModuleOf, jobject(nullptr)));
    EXPECT_EQ(kNullGUID, takeException(env).number);
  });
}

// The system's own record and category fields, as entries of Java.
TEST_F(ModuleNatives, TheSystemOffersItsOwnFields) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, home().c_str());
    const jobject system = moduleOf(env, NULL_GUID);
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(50, lengthOf(env, callMethod<jobject>(env, system, "getAvailableRecordFields1", kFields)));
    EXPECT_EQ(17, lengthOf(env, callMethod<jobject>(env, system, "getAvailableCategoryFields1", kFields)));
    EXPECT_EQ("", javaFailure(env));
    // A store's fields, as many as its handle lists.
    CNativeModule* native = nullptr;
    ASSERT_EQ(1, CNativeModule::newObject(CLSID_PosixFileStore, &native)) << takeError();
    CStdPtrSet<CFieldListEntry*> entries;
    EXPECT_EQ(1, native->getAvailableRecordFields(&entries)) << takeError();
    native->Release();
    const jobject files = moduleOf(env, CLSID_PosixFileStore);
    EXPECT_EQ(jint(entries.size()),
              lengthOf(env, callMethod<jobject>(env, files, "getAvailableRecordFields1", kFields)));
    EXPECT_EQ("", javaFailure(env));
  });
}

// The file store's reference bytes of a file resolve to an asset of the
// same file, with and without a user interface allowed; bytes no store
// reads and a null array throw.
TEST_F(ModuleNatives, ReferenceBytesOfTheFileStoreResolveToTheSameFile) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff");
    const jobject files = moduleOf(env, CLSID_PosixFileStore);
    ASSERT_EQ("", javaFailure(env));
    const jobject noSession = nullptr;
    const jobject bytes = callMethod<jobject>(env, files, "createAssetReferenceData1", kCreateReference, noSession,
                                              world.asset(env, "photo.tif"));
    ASSERT_EQ("", javaFailure(env));
    ASSERT_GT(lengthOf(env, bytes), 0);
    for (const jboolean allowUI : {JNI_FALSE, JNI_TRUE}) {
      SCOPED_TRACE(int(allowUI));
      const jobject resolved = callMethod<jobject>(env, files, "resolveAssetReferenceData1", kResolveReference,
                                                   noSession, bytes, allowUI, jobject(nullptr));
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ(world.path("photo.tif"), textOf(env, resolved, "getFilePath1"));
    }

    callMethod<jobject>(env, files, "resolveAssetReferenceData1", kResolveReference, noSession,
                        javaByteArray(env, "no reference at all"), JNI_FALSE, jobject(nullptr));
    EXPECT_NE("", takeException(env).className);
    for (const char* method : {"createAssetReferenceData1", "isMetadataAsset1"}) {
      SCOPED_TRACE(method);
      callMethod<jobject>(env, files, method,
                          std::strcmp(method, "isMetadataAsset1") ? kCreateReference : kSideCarQuestion, noSession,
                          jobject(nullptr));
      EXPECT_NE("", takeException(env).className);
    }
    callMethod<jobject>(env, files, "resolveAssetReferenceData1", kResolveReference, noSession, jobject(nullptr),
                        JNI_FALSE, jobject(nullptr));
    EXPECT_NE("", takeException(env).className);

    // A store that says nothing of exclusive references: both answers are
    // false, named or not.
    for (const jstring name : {jstring(nullptr), javaText(env, "Assets")}) {
      EXPECT_FALSE(
          callMethod<jboolean>(env, files, "isValidExclusiveAssetReference1", kValidReference, noSession, bytes, name));
      EXPECT_EQ("", javaFailure(env));
    }
    callMethod<jboolean>(env, files, "isValidExclusiveAssetReference1", kValidReference, noSession, jobject(nullptr),
                         jobject(nullptr));
    EXPECT_NE("", takeException(env).className);
  });
}

// A store that tells: bytes make a valid reference, exclusive for the
// catalog "Photos". Without a name the answer is the reference's validity,
// with one its exclusiveness for that catalog.
TEST_F(ModuleNatives, ExclusiveReferencesAnswerForTheCatalogNamed) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    const osFileSpec plugIns(ACTION_PLUG_INS_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIns));
    world.session->clearAllAppEnvs();
    const jobject store = moduleOf(env, kExclusiveStore);
    ASSERT_EQ("", javaFailure(env));
    const struct {
      const char* name;
      std::string bytes;
      const char* catalog;
      bool answer;
    } cases[] = {
        {"valid, no name", "abcd", nullptr, true},
        {"valid, empty name", "abcd", "", true},
        {"exclusive for its catalog", "abcd", "Photos", true},
        {"not exclusive for another", "abcd", "Archive", false},
        {"no bytes, no name", "", nullptr, false},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(c.answer,
                callMethod<jboolean>(env, store, "isValidExclusiveAssetReference1", kValidReference, jobject(nullptr),
                                     javaByteArray(env, c.bytes), c.catalog ? javaText(env, c.catalog) : nullptr) != 0)
          << c.name;
      EXPECT_EQ("", javaFailure(env)) << c.name;
    }
  });
}

// The side-car bridge answers for its own files; an asset without a
// side-car gives null and no exception; a module that keeps none fails.
TEST_F(ModuleNatives, SideCarQuestionsGoToTheSideCarBridge) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    writeFile(world.path("photo.tif"), "tiff");
    writeFile(world.path("photo.xmp"), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    const jobject bridge = moduleOf(env, CLSID_XmpSidecarBridge);
    ASSERT_EQ("", javaFailure(env));
    const jobject noSession = nullptr;
    EXPECT_TRUE(callMethod<jboolean>(env, bridge, "isMetadataAsset1", kSideCarQuestion, noSession,
                                     world.asset(env, "photo.xmp")));
    EXPECT_EQ("", javaFailure(env));
    EXPECT_FALSE(callMethod<jboolean>(env, bridge, "isMetadataAsset1", kSideCarQuestion, noSession,
                                      world.asset(env, "photo.tif")));
    EXPECT_EQ("", javaFailure(env));

    writeFile(world.path("alone.tif"), "tiff");
    EXPECT_EQ(nullptr, callMethod<jobject>(env, bridge, "getMetadataAsset1", kSideCarAsset, noSession,
                                           world.asset(env, "alone.tif")));
    EXPECT_EQ("", javaFailure(env));
    const jobject files = moduleOf(env, CLSID_PosixFileStore);
    EXPECT_EQ(nullptr, callMethod<jobject>(env, files, "getMetadataAsset1", kSideCarAsset, noSession,
                                           world.asset(env, "photo.tif")));
    EXPECT_EQ("", javaFailure(env));
  });
}

// Without a user interface no dialog is shown and each completes with
// null. With one, the case's thread (the process's main one) runs each
// dialog at once; the module shows none and declines: the preference
// dialogs throw, the parameters dialog gives null, the about dialog
// returns. The questions are false, browsing fails, and a collection of
// categories passed as the parameters dialog's records throws.
TEST_F(ModuleNatives, DialogsRunOnlyWhereThereIsAUserInterface) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, home().c_str());
    const jobject files = moduleOf(env, CLSID_PosixFileStore);
    ASSERT_EQ("", javaFailure(env));
    const jobject noSession = nullptr;
    const jobject pack = emptyJPack(env);
    const struct {
      const char* name;
      bool hasUI;
      std::string declined;
    } cases[] = {{"without a user interface", false, ""}, {"with a user interface", true, kGeneral}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      giveProductUI(c.hasUI);
      callMethod<tVoid>(env, files, "showAboutDialog1", "()V");
      EXPECT_EQ("", javaFailure(env));
      EXPECT_EQ(nullptr,
                callMethod<jobject>(env, files, "showPreferencesDialog1", kPreferencesDialog, noSession, pack));
      EXPECT_EQ(c.declined, takeException(env).className);
      EXPECT_EQ(nullptr, callMethod<jobject>(env, files, "showFormatPreferencesDialog1", kFormatDialog, noSession, pack,
                                             jint(2)));
      EXPECT_EQ(c.declined, takeException(env).className);
      EXPECT_EQ(nullptr, callMethod<jobject>(env, files, "showParametersDialog1", kParametersDialog, noSession, pack,
                                             jobject(nullptr)));
      EXPECT_EQ("", javaFailure(env));
    }
    giveProductUI(false);

    for (const char* question : {"hasPreferencesDialog1", "hasParametersDialog1"}) {
      EXPECT_FALSE(callMethod<jboolean>(env, files, question, kSessionArgument, noSession)) << question;
      EXPECT_EQ("", javaFailure(env));
    }
    EXPECT_FALSE(callMethod<jboolean>(env, files, "hasFormatPreferencesDialog1",
                                      "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/utils/JPack;I)Z",
                                      noSession, pack, jint(0)));
    EXPECT_FALSE(callMethod<jboolean>(env, files, "canBrowseForAsset1", "(Lcom/orvan/velmora/VelmoraSession;ZZ)Z",
                                      noSession, JNI_TRUE, JNI_FALSE));
    EXPECT_EQ("", javaFailure(env));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, files, "browseForAsset1", kBrowse, noSession, JNI_TRUE, JNI_FALSE,
                                           javaText(env, "Choose"), jobject(nullptr)));
    EXPECT_EQ(kGeneral, takeException(env).className);

    CInterfacePtr<CMultiCategoryItemCollection> categories;
    ASSERT_EQ(1, CLocalCatalogs::getInstance()->createMultiCategoryItemCollection(&categories)) << takeError();
    const jobject notRecords =
        newObject(env, "com/orvan/velmora/MultiRecordItemCollection", "(J)V",
                  jlong(reinterpret_cast<intptr_t>(static_cast<CMultiItemCollection*>(categories))));
    EXPECT_EQ(nullptr,
              callMethod<jobject>(env, files, "showParametersDialog1", kParametersDialog, noSession, pack, notRecords));
    EXPECT_EQ(kGeneral, takeException(env).className);
    // The Java object holds no reference of its own.
    env->SetLongField(notRecords, env->GetFieldID(env->GetObjectClass(notRecords), "m_native", "J"), jlong(0));
  });
}

// Calls whose required arguments are missing throw once and give the zero
// value: an item for the streaming address, a collection and a folder for
// a package.
TEST_F(ModuleNatives, MissingArgumentsThrowOnce) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    const jobject files = moduleOf(env, CLSID_PosixFileStore);
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, files, "getStreamingServerURL1", kStreamingURL, jobject(nullptr),
                                           javaText(env, "host"), jint(554), javaText(env, "p"), jint(0)));
    EXPECT_EQ(kGeneral, takeException(env).className);
    EXPECT_EQ(nullptr, callMethod<jobject>(env, files, "packageAssets1", kPackage, jobject(nullptr),
                                           world.asset(env, ""), javaText(env, "")));
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

// The formats the installed filters offer, as a pack of format entries;
// the update keeps the list's form. A JPack that holds no pack throws.
TEST_F(ModuleNatives, AssetFormatListsComeFromTheLocalPreferences) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, home().c_str());
    const char* packResult = "(Lcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;";
    const jobject options = emptyJPack(env);
    const jobject available =
        callStatic<jobject>(env, kRegistryClass, "getAvailableAssetFormats1", packResult, options);
    ASSERT_EQ("", javaFailure(env));
    CInterfacePtr<IPack> formats;
    ASSERT_EQ(1, to_IPack(env, available, &formats)) << takeError();
    unsigned count = 0;
    EXPECT_FALSE(comFailed(formats->countItems(&count)));
    EXPECT_GT(count, 0u);

    const char* update =
        "(Lcom/orvan/velmora/utils/JPack;ZLcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;";
    const jobject updated = callStatic<jobject>(env, kRegistryClass, "updateAssetFormatsList1", update,
                                                emptyJPack(env, true), JNI_TRUE, options);
    ASSERT_EQ("", javaFailure(env));
    CInterfacePtr<IPack> list;
    ASSERT_EQ(1, to_IPack(env, updated, &list)) << takeError();
    unsigned listed = 0;
    EXPECT_FALSE(comFailed(list->countItems(&listed)));
    EXPECT_EQ(count, listed);

    const jobject broken = newObject(env, "com/orvan/velmora/utils/JPack", "([B)V", javaByteArray(env, "ab"));
    ASSERT_NE(nullptr, broken);
    EXPECT_EQ(nullptr,
              callStatic<jobject>(env, kRegistryClass, "updateAssetFormatsList1", update, broken, JNI_FALSE, options));
    EXPECT_EQ(kBadPack, takeException(env).number);
    EXPECT_EQ(nullptr, callStatic<jobject>(env, kRegistryClass, "getAvailableAssetFormats1", packResult, broken));
    EXPECT_EQ(kBadPack, takeException(env).number);
    // The options are required.
    EXPECT_EQ(nullptr,
              callStatic<jobject>(env, kRegistryClass, "getAvailableAssetFormats1", packResult, jobject(nullptr)));
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

// The natives of Catalog and Layout, called from Java, on a local catalog
// that the engine makes in the case's folder and the session's
// openCatalog1 hands to Java: its identity, state, owner, properties and
// reference, its maintenance, and the field identifiers of its layouts.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CCatalog.h"
#include "CCatalogPersistence.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CLocalCatalogs.h"
#include "CLocaleDescriptor.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "jniConversions.h"

namespace {

constexpr char kFieldNotFoundException[] = "com.orvan.velmora.exceptions.FieldNotFoundException";
// The class library's error for a catalog without a server.
constexpr int kNoServer = 54;

std::string guidText(const _GUID& guid) {
  CXString text;
  EXPECT_EQ(1, guidToString(guid, &text, 1));
  return text.getUTF8String();
}

// The session's Java object over the process's local session.
jobject boundSession(JNIEnv* env) {
  const jobject session = newObject(env, "com/orvan/velmora/VelmoraSession", "()V");
  EXPECT_TRUE(callMethod<jboolean>(env, session, "initNative1", "()Z"));
  return session;
}

// The catalog at `path` as Java gets it from the session.
jobject javaCatalog(JNIEnv* env, const std::string& path) {
  const jobject catalog = callMethod<jobject>(env, boundSession(env), "openCatalog1",
                                              "(Ljava/lang/String;)Lcom/orvan/velmora/Catalog;", javaText(env, path));
  EXPECT_EQ("", takeException(env).className);
  return catalog;
}

CInterfacePtr<IPack> nativePack(JNIEnv* env, jobject jpack) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, to_IPack(env, jpack, &pack));
  return pack;
}

std::string packString(IPack* pack, u32 key) {
  CXString value;
  if (!pack || comFailed(pack->getString(key, &value))) return "<none>";
  return value.getUTF8String();
}

// The GUIDs of a Java array, as their text forms.
std::set<std::string> guidTexts(JNIEnv* env, jobject array) {
  std::set<std::string> texts;
  const auto guids = static_cast<jobjectArray>(array);
  for (jsize index = 0; guids && index < env->GetArrayLength(guids); ++index) {
    _GUID guid{};
    EXPECT_EQ(1, to_GUID(env, env->GetObjectArrayElement(guids, index), &guid));
    texts.insert(guidText(guid));
  }
  return texts;
}

std::set<std::string> guidTexts(CStdSet<_GUID>& guids) {
  std::set<std::string> texts;
  CStdSet<_GUID>::CIterator each;
  each.initialize(guids);
  for (_GUID guid{}; each.next(&guid);) texts.insert(guidText(guid));
  return texts;
}

int recordCount(CCatalog* catalog) {
  CInterfacePtr<CRecordItemCollection> records;
  int count = -1;
  EXPECT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
  if (records) {
    EXPECT_EQ(1, records->countItems(&count, nullptr)) << takeError();
  }
  return count;
}

class CatalogNatives : public JavaBridgeTest {
 protected:
  // In a started bridge: the catalog "Photos.vkf" of the case's folder,
  // made by the engine, and its Java object from the session.
  struct tOpened {
    std::string path;
    tRecords records;
    jobject catalog = nullptr;
  };
  tOpened openCatalog(JNIEnv* env) {
    startBridge(env, root.path().c_str());
    tOpened opened;
    opened.path = root.path("Photos.vkf");
    opened.records = openRecords(opened.path);
    if (opened.records.catalog) opened.catalog = javaCatalog(env, opened.path);
    return opened;
  }
};

TEST_F(CatalogNatives, ALocalCatalogTellsItsIdentityStateAndSession) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = openCatalog(env);
    tRecords& records = opened.records;
    const jobject catalog = opened.catalog;
    ASSERT_NE(nullptr, catalog);
    ASSERT_EQ(static_cast<CCatalog*>(records.catalog), nativeOf<CCatalog>(env, catalog));

    CXString name, location;
    ASSERT_EQ(1, records.catalog->getName(&name));
    ASSERT_EQ(1, records.catalog->getLocation(&location));
    EXPECT_EQ(name.getUTF8String(),
              javaString(env, callMethod<jobject>(env, catalog, "getName1", "()Ljava/lang/String;")));
    EXPECT_EQ(location.getUTF8String(),
              javaString(env, callMethod<jobject>(env, catalog, "getLocation1", "()Ljava/lang/String;")));

    // Every flag as its decimal text; a writable catalog is not read-only.
    CInterfacePtr<IPack> state =
        nativePack(env, callMethod<jobject>(env, catalog, "getCatalogInfo1", "()Lcom/orvan/velmora/utils/JPack;"));
    int flags[6] = {};
    ASSERT_EQ(1, records.catalog->getCatalogInfo(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5]));
    const std::pair<u32, const char*> keys[] = {{"ReOn"_4cc, "ReOn"}, {"Accs"_4cc, "Accs"}, {"Damg"_4cc, "Damg"},
                                                {"CReb"_4cc, "CReb"}, {"CCom"_4cc, "CCom"}, {"CMig"_4cc, "CMig"}};
    for (int index = 0; index < 6; ++index) {
      EXPECT_EQ(std::to_string(flags[index]), packString(state, keys[index].first)) << keys[index].second;
    }
    EXPECT_EQ("0", packString(state, "ReOn"_4cc));
    EXPECT_FALSE(callMethod<jboolean>(env, catalog, "getIsReadOnly1", "()Z"));
    EXPECT_FALSE(callMethod<jboolean>(env, catalog, "isRemoteCatalog1", "()Z"));
    EXPECT_TRUE(
        callMethod<jboolean>(env, catalog, "hasTable1", "(Ljava/lang/String;)Z", javaText(env, "AssetRecords")));
    EXPECT_FALSE(
        callMethod<jboolean>(env, catalog, "hasTable1", "(Ljava/lang/String;)Z", javaText(env, "NoSuchTable")));
    int unique = -1;
    ASSERT_EQ(1, records.catalog->getKeepCategoryNamesUnique(&unique));
    EXPECT_EQ(bool(unique), bool(callMethod<jboolean>(env, catalog, "getKeepCategoryNamesUnique1", "()Z")));
    EXPECT_EQ("", takeException(env).className);

    // No text in a language the catalog has none in, and no central asset
    // location: null, without an exception.
    for (const char* method : {"getDisplayName1", "getDescription1"}) {
      EXPECT_EQ(nullptr, callMethod<jobject>(env, catalog, method, "(I)Ljava/lang/String;", jint(0x7FFF)));
      EXPECT_EQ("", takeException(env).className) << method;
    }
    EXPECT_EQ(nullptr, callMethod<jobject>(env, catalog, "getCentralAssetLocationReference1",
                                           "()Lcom/orvan/velmora/fieldvalue/AssetReference;"));
    EXPECT_EQ(0, callMethod<jint>(env, catalog, "getCentralAssetLocationUsage1", "()I"));
    EXPECT_EQ("", takeException(env).className);

    // A local catalog has no server; its owner is the session.
    EXPECT_EQ(nullptr, callMethod<jobject>(env, catalog, "getServer1", "()Lcom/orvan/velmora/Server;"));
    EXPECT_EQ(kNoServer, takeException(env).number);
    const jobject parent = callMethod<jobject>(env, catalog, "getParent1", "()Ljava/lang/Object;");
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ("com.orvan.velmora.VelmoraSession", className(env, parent));
    const jobject session =
        callMethod<jobject>(env, catalog, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;");
    CInterfacePtr<CVelmoraSession> own;
    ASSERT_EQ(1, records.catalog->getVelmoraSession(&own));
    EXPECT_EQ(static_cast<CVelmoraSession*>(own), nativeOf<CVelmoraSession>(env, session));
    EXPECT_EQ(static_cast<CVelmoraSession*>(own), nativeOf<CVelmoraSession>(env, parent));
  });
}

TEST_F(CatalogNatives, PropertiesRoundTripAndTheReferenceReopensTheCatalog) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = openCatalog(env);
    tRecords& records = opened.records;
    const jobject catalog = opened.catalog;
    ASSERT_NE(nullptr, catalog);

    CInterfacePtr<IPack> properties =
        nativePack(env, callMethod<jobject>(env, catalog, "getPropertiesPack1", "()Lcom/orvan/velmora/utils/JPack;"));
    ASSERT_TRUE(properties);
    // A display name in one language, written from Java, is the catalog's
    // afterwards.
    CInterfacePtr<IPack> names;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&names));
    ASSERT_EQ(kcomSuccess, names->putString(3, CXString("Bilder")));
    ASSERT_EQ(kcomSuccess, properties->putPack("DiNm"_4cc, names));
    jobject changed = nullptr;
    ASSERT_EQ(1, to_JPack(env, properties, &changed));
    callMethod<tVoid>(env, catalog, "setPropertiesPack1", "(Lcom/orvan/velmora/utils/JPack;)V", changed);
    EXPECT_EQ("", takeException(env).className);
    int found = 0;
    CXString stored;
    ASSERT_EQ(1, records.catalog->getDisplayName(3, &found, &stored)) << takeError();
    EXPECT_EQ(1, found);
    EXPECT_EQ("Bilder", stored.getUTF8String());
    EXPECT_EQ("Bilder",
              javaString(env, callMethod<jobject>(env, catalog, "getDisplayName1", "(I)Ljava/lang/String;", jint(3))));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, catalog, "getDisplayName1", "(I)Ljava/lang/String;", jint(7)));
    EXPECT_EQ("", takeException(env).className);
    CInterfacePtr<IPack> again =
        nativePack(env, callMethod<jobject>(env, catalog, "getPropertiesPack1", "()Lcom/orvan/velmora/utils/JPack;"));
    CInterfacePtr<IPack> readNames;
    ASSERT_TRUE(again);
    ASSERT_EQ(kcomSuccess, again->getPack("DiNm"_4cc, &readNames));
    EXPECT_EQ("Bilder", packString(readNames, 3));

    CInterfacePtr<IPack> reference =
        nativePack(env, callMethod<jobject>(env, catalog, "getCatalogReference1", "()Lcom/orvan/velmora/utils/JPack;"));
    ASSERT_TRUE(reference);
    CInterfacePtr<CCatalog> reopened;
    ASSERT_EQ(1, CCatalogPersistence::openCatalog(reference, nullptr, nullptr, &reopened)) << takeError();
    EXPECT_EQ(1, reopened->equals(records.catalog));
  });
}

TEST_F(CatalogNatives, BackupCompressAndRebuildKeepTheRecords) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = openCatalog(env);
    tRecords& records = opened.records;
    const std::string& path = opened.path;
    const jobject catalog = opened.catalog;
    ASSERT_NE(nullptr, catalog);
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg"}) ASSERT_TRUE(records.saved(name));
    records.records = nullptr;

    const std::string backup = root.path("Photos backup.vkf");
    callMethod<tVoid>(env, catalog, "backup1", "(Ljava/lang/String;)V", javaText(env, backup));
    EXPECT_EQ("", takeException(env).className) << "backup";
    callMethod<tVoid>(env, catalog, "compress1", "()V");
    EXPECT_EQ("", takeException(env).className) << "compress";
    callMethod<tVoid>(env, catalog, "rebuild1", "(Z)V", jboolean(JNI_FALSE));
    EXPECT_EQ("", takeException(env).className) << "rebuild";
    EXPECT_EQ(3, recordCount(records.catalog));

    // Opened anew from its file, and the backup beside it.
    callMethod<tVoid>(env, catalog, "finalizeNative1", "()V");
    records.catalog->reset();
    records.catalog = nullptr;
    for (const std::string& location : {path, backup}) {
      CInterfacePtr<CCatalog> opened;
      ASSERT_EQ(1, CLocalCatalogs::getInstance()->open(CXString(location.c_str()), 0, &opened))
          << location << " " << takeError();
      EXPECT_EQ(3, recordCount(opened)) << location;
      opened->reset();
    }
  });
}

// A field definition carries the definition pack it had when it was made;
// its natives give its session and layout, and the values of a
// string-enumeration field in the order and names of each language.
TEST_F(CatalogNatives, AFieldDefinitionCarriesItsPackAndGivesItsValues) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = openCatalog(env);
    ASSERT_NE(nullptr, opened.catalog);
    const jobject layout =
        callMethod<jobject>(env, opened.catalog, "getLayout1", "(Ljava/lang/String;)Lcom/orvan/velmora/Layout;",
                            javaText(env, "AssetRecords"));
    ASSERT_EQ("", takeException(env).className);
    const jobject definition = callMethod<jobject>(env, layout, "getFieldDefinition1",
                                                   "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/FieldDefinition;",
                                                   javaGUID(env, g_fidColorMode));
    ASSERT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, definition);
    CFieldDefinition* const native = nativeOf<CFieldDefinition>(env, definition);
    ASSERT_NE(nullptr, native);
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, native->getFieldDefinitionPack(&pack)) << takeError();
    jobject expected = nullptr;
    ASSERT_EQ(1, to_JPack(env, pack, &expected));
    const jfieldID packField =
        env->GetFieldID(env->GetObjectClass(definition), "m_definition", "Lcom/orvan/velmora/utils/JPack;");
    const jfieldID bytesField = env->GetFieldID(env->GetObjectClass(expected), "coreData", "[B");
    const auto bytesOf = [&](jobject jpack) {
      const auto array = static_cast<jbyteArray>(env->GetObjectField(jpack, bytesField));
      std::string bytes(size_t(env->GetArrayLength(array)), '\0');
      env->GetByteArrayRegion(array, 0, jsize(bytes.size()), reinterpret_cast<jbyte*>(&bytes[0]));
      return bytes;
    };
    EXPECT_EQ(bytesOf(expected), bytesOf(env->GetObjectField(definition, packField)));

    EXPECT_NE(nullptr,
              callMethod<jobject>(env, definition, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;"));
    const jobject parent = callMethod<jobject>(env, definition, "getLayout1", "()Lcom/orvan/velmora/Layout;");
    ASSERT_EQ("", takeException(env).className);
    CInterfacePtr<CLayout> nativeLayout;
    ASSERT_EQ(1, opened.records.catalog->getLayout(CXString("AssetRecords"), &nativeLayout));
    EXPECT_EQ(static_cast<CLayout*>(nativeLayout), nativeOf<CLayout>(env, parent));

    for (const char* locale : {"en_US", "de_DE"}) {
      SCOPED_TRACE(locale);
      unsigned language = 0;
      ASSERT_EQ(1, CLocaleDescriptor::getLanguageID(CXString(locale), &language)) << takeError();
      CStdVector<int> ids;
      ASSERT_EQ(1, native->getStringEnumIDs(language, nullptr, &ids)) << takeError();
      ASSERT_GT(ids.size(), 1u);
      const auto array =
          static_cast<jintArray>(callMethod<jobject>(env, definition, "getStringEnumIDs1", "(I)[I", jint(language)));
      ASSERT_EQ("", takeException(env).className);
      ASSERT_EQ(jsize(ids.size()), env->GetArrayLength(array));
      std::vector<jint> javaIDs(ids.size());
      env->GetIntArrayRegion(array, 0, jsize(javaIDs.size()), javaIDs.data());
      for (unsigned index = 0; index < ids.size(); ++index) {
        int id = 0;
        ASSERT_EQ(1, ids.get(index, &id));
        EXPECT_EQ(id, javaIDs[index]);
        CXString name;
        ASSERT_EQ(1, native->getStringEnumName(id, language, &name, nullptr)) << takeError();
        EXPECT_EQ(name.getUTF8String(),
                  javaString(env, callMethod<jobject>(env, definition, "getStringEnumName1", "(II)Ljava/lang/String;",
                                                      jint(id), jint(language))));
      }
    }
    callMethod<tVoid>(env, definition, "finalizeNative1", "()V");
    EXPECT_EQ("", takeException(env).className);
    callMethod<jobject>(env, definition, "getLayout1", "()Lcom/orvan/velmora/Layout;");
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

TEST_F(CatalogNatives, ALayoutGivesItsTablesFieldIdentifiers) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = openCatalog(env);
    tRecords& records = opened.records;
    const jobject catalog = opened.catalog;
    ASSERT_NE(nullptr, catalog);
    const jobject layout = callMethod<jobject>(
        env, catalog, "getLayout1", "(Ljava/lang/String;)Lcom/orvan/velmora/Layout;", javaText(env, "AssetRecords"));
    EXPECT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, layout);
    const jfieldID tableField = env->GetFieldID(env->GetObjectClass(layout), "table", "Ljava/lang/String;");
    EXPECT_EQ("AssetRecords", javaString(env, env->GetObjectField(layout, tableField)));
    CInterfacePtr<CLayout> native;
    ASSERT_EQ(1, records.catalog->getLayout(CXString("AssetRecords"), &native));
    EXPECT_EQ(static_cast<CLayout*>(native), nativeOf<CLayout>(env, layout)) << "the cached layout";

    const jobject owner = callMethod<jobject>(env, layout, "getCatalog1", "()Lcom/orvan/velmora/Catalog;");
    EXPECT_EQ(static_cast<CCatalog*>(records.catalog), nativeOf<CCatalog>(env, owner));

    // The identifiers, with and without the virtual fields, as the
    // layout's own.
    CStdSet<_GUID> plain, all, validated;
    ASSERT_EQ(1, native->getFieldUIDs(0, &plain));
    ASSERT_EQ(1, native->getFieldUIDs(1, &all));
    ASSERT_EQ(1, native->getFieldUIDsWithValidators(&validated));
    const std::set<std::string> javaPlain =
        guidTexts(env, callMethod<jobject>(env, layout, "getFieldUIDs1", "(Z)[Lcom/orvan/velmora/GUID;", JNI_FALSE));
    const std::set<std::string> javaAll =
        guidTexts(env, callMethod<jobject>(env, layout, "getFieldUIDs1", "(Z)[Lcom/orvan/velmora/GUID;", JNI_TRUE));
    EXPECT_EQ(guidTexts(plain), javaPlain);
    EXPECT_EQ(guidTexts(all), javaAll);
    EXPECT_LE(javaPlain.size(), javaAll.size());
    for (const std::string& uid : javaPlain) EXPECT_EQ(1u, javaAll.count(uid)) << uid;
    EXPECT_EQ(guidTexts(validated), guidTexts(env, callMethod<jobject>(env, layout, "getFieldUIDsWithValidators1",
                                                                       "()[Lcom/orvan/velmora/GUID;")));
    EXPECT_EQ("", takeException(env).className);

    // A field's short number gives its GUID; an unused one throws.
    _GUID first{};
    CStdSet<_GUID>::CIterator each;
    each.initialize(plain);
    ASSERT_TRUE(each.next(&first));
    CInterfacePtr<CFieldDefinition> definition;
    u32 shortID = 0;
    ASSERT_EQ(1, native->getFieldDefinition(first, &definition)) << takeError();
    ASSERT_EQ(1, definition->getShortID(&shortID));
    const jobject found =
        callMethod<jobject>(env, layout, "findFieldUID1", "(I)Lcom/orvan/velmora/GUID;", jint(shortID));
    _GUID javaFound{};
    ASSERT_EQ(1, to_GUID(env, found, &javaFound));
    EXPECT_TRUE(javaFound == first);
    EXPECT_EQ(nullptr,
              callMethod<jobject>(env, layout, "findFieldUID1", "(I)Lcom/orvan/velmora/GUID;", jint(0x7FFFFF00)));
    EXPECT_NE("", takeException(env).className);

    jobject field = nullptr;
    ASSERT_EQ(1, to_jGUID(env, first, &field));
    EXPECT_TRUE(callMethod<jboolean>(env, layout, "hasFieldDefinition1", "(Lcom/orvan/velmora/GUID;)Z", field));
    jobject unknown = nullptr;
    ASSERT_EQ(1, to_jGUID(env, _GUID{0x0BADF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, &unknown));
    EXPECT_FALSE(callMethod<jboolean>(env, layout, "hasFieldDefinition1", "(Lcom/orvan/velmora/GUID;)Z", unknown));
    EXPECT_EQ("", takeException(env).className);

    callMethod<tVoid>(env, layout, "finalizeNative1", "()V");
    EXPECT_EQ(0, longField(env, layout, "m_native"));
    EXPECT_EQ("", takeException(env).className);
  });
}

// A field the layout does not have throws; on an object without a native
// one, every native throws the general exception.
TEST_F(CatalogNatives, AnUnknownFieldAndObjectsWithoutANativeOneThrow) {
  inJavaProcess([this](JNIEnv* env) {
    const tOpened opened = openCatalog(env);
    const jobject catalog = opened.catalog;
    ASSERT_NE(nullptr, catalog);
    const jstring table = javaText(env, "AssetRecords");
    struct tCall {
      const char* name;
      std::function<void(jobject)> call;
    };
    const jobject layout =
        callMethod<jobject>(env, catalog, "getLayout1", "(Ljava/lang/String;)Lcom/orvan/velmora/Layout;", table);
    jobject field = nullptr;
    ASSERT_EQ(1, to_jGUID(env, _GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, &field));
    // A field the table does not have throws the class library's error.
    EXPECT_EQ(nullptr, callMethod<jobject>(env, layout, "getFieldDefinition1",
                                           "(Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/FieldDefinition;", field));
    EXPECT_EQ(kFieldNotFoundException, takeException(env).className);

    // Without a native object.
    const jobject bareCatalog = newObject(env, "com/orvan/velmora/Catalog", "(JI)V", jlong(0), jint(0));
    const jobject bareLayout = newObject(env, "com/orvan/velmora/Layout", "(JLjava/lang/String;)V", jlong(0), table);
    const jobject bareServer = newObject(env, "com/orvan/velmora/Server", "(J)V", jlong(0));
    const std::vector<tCall> bare = {
        {"Catalog.getName1",
         [&](jobject) { callMethod<jobject>(env, bareCatalog, "getName1", "()Ljava/lang/String;"); }},
        {"Catalog.isRemoteCatalog1",
         [&](jobject) { callMethod<jboolean>(env, bareCatalog, "isRemoteCatalog1", "()Z"); }},
        {"Catalog.compress1", [&](jobject) { callMethod<tVoid>(env, bareCatalog, "compress1", "()V"); }},
        {"Catalog.finalizeNative1", [&](jobject) { callMethod<tVoid>(env, bareCatalog, "finalizeNative1", "()V"); }},
        {"Layout.getFieldUIDs1",
         [&](jobject) {
           callMethod<jobject>(env, bareLayout, "getFieldUIDs1", "(Z)[Lcom/orvan/velmora/GUID;", JNI_TRUE);
         }},
        {"Layout.getCatalog1",
         [&](jobject) { callMethod<jobject>(env, bareLayout, "getCatalog1", "()Lcom/orvan/velmora/Catalog;"); }},
        {"Server.isAlive1", [&](jobject) { callMethod<tVoid>(env, bareServer, "isAlive1", "()V"); }},
        {"Server.getCatalogIDs1",
         [&](jobject) { callMethod<jobject>(env, bareServer, "getCatalogIDs1", "(ZZ)[I", JNI_FALSE, JNI_FALSE); }},
        {"Server.finalizeNative1", [&](jobject) { callMethod<tVoid>(env, bareServer, "finalizeNative1", "()V"); }},
    };
    for (const tCall& row : bare) {
      row.call(nullptr);
      EXPECT_EQ(kGeneral, takeException(env).className) << row.name;
    }
  });
}

}  // namespace

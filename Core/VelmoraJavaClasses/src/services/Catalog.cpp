// The Java class com/orvan/velmora/Catalog (Catalog.h): an open catalog's
// identity, state, properties, layouts, owner, module messages and
// maintenance, and the item collections it makes. Relies on the class
// library's catalogs (CCatalog.h) and query parser (QueryUtils.h).

#include "Catalog.h"

#include <jni.h>

#include <iterator>

#include "AllCategoriesItemCollection.h"
#include "AssetReference.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CLayout.h"
#include "CServer.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "CategoryItemCollection.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "IPack.h"
#include "JavaFrame.h"
#include "ItemCollection.h"
#include "Layout.h"
#include "QueryUtils.h"
#include "RecordItemCollection.h"
#include "Server.h"
#include "VelmoraSession.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"

namespace {

// The table of asset records, which a record collection shows.
constexpr char kRecordsTable[] = "AssetRecords";
// The keys of the state pack, in the order CCatalog::getCatalogInfo gives
// the flags.
constexpr u32 kStateKeys[] = {"ReOn"_4cc, "Accs"_4cc, "Damg"_4cc, "CReb"_4cc, "CCom"_4cc, "CMig"_4cc};

void JNICALL JNI_Catalog_finalizeNative1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Catalog_getVelmoraSession1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_Catalog_isRemoteCatalog1(JNIEnv* env, jobject self);
jstring JNICALL JNI_Catalog_getName1(JNIEnv* env, jobject self);
jstring JNICALL JNI_Catalog_getDisplayName1(JNIEnv* env, jobject self, jint language);
jstring JNICALL JNI_Catalog_getDescription1(JNIEnv* env, jobject self, jint language);
jstring JNICALL JNI_Catalog_getLocation1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Catalog_getCatalogInfo1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Catalog_getCatalogReference1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Catalog_newItemCollection1(JNIEnv* env, jobject self, jstring table, jboolean all);
jobject JNICALL JNI_Catalog_newItemCollection2(JNIEnv* env, jobject self, jstring table, jstring query, jint options,
                                               jstring locale);
jobject JNICALL JNI_Catalog_newRecordItemCollection1(JNIEnv* env, jobject self, jstring query, jstring locale);
jobject JNICALL JNI_Catalog_newRecordItemCollection2(JNIEnv* env, jobject self, jboolean all);
jobject JNICALL JNI_Catalog_newCategoryItemCollection1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Catalog_newCategoryItemCollection2(JNIEnv* env, jobject self, jstring path);
jobject JNICALL JNI_Catalog_getAllCategoriesItemCollection1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Catalog_getPropertiesPack1(JNIEnv* env, jobject self);
void JNICALL JNI_Catalog_setPropertiesPack1(JNIEnv* env, jobject self, jobject properties);
jobject JNICALL JNI_Catalog_getServer1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_Catalog_hasTable1(JNIEnv* env, jobject self, jstring table);
jobject JNICALL JNI_Catalog_getLayout1(JNIEnv* env, jobject self, jstring table);
jobject JNICALL JNI_Catalog_getParent1(JNIEnv* env, jobject self);
jstring JNICALL JNI_Catalog_sendServerModuleMessage1(JNIEnv* env, jobject self, jstring module, jstring command,
                                                     jstring argument);
jbyteArray JNICALL JNI_Catalog_sendServerModuleMessage2(JNIEnv* env, jobject self, jstring module, jbyteArray data);
jboolean JNICALL JNI_Catalog_getIsReadOnly1(JNIEnv* env, jobject self);
void JNICALL JNI_Catalog_rebuild1(JNIEnv* env, jobject self, jboolean repair);
void JNICALL JNI_Catalog_compress1(JNIEnv* env, jobject self);
void JNICALL JNI_Catalog_backup1(JNIEnv* env, jobject self, jstring target);
jboolean JNICALL JNI_Catalog_getKeepCategoryNamesUnique1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Catalog_getCentralAssetLocationReference1(JNIEnv* env, jobject self);
jint JNICALL JNI_Catalog_getCentralAssetLocationUsage1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_Catalog_getVelmoraSession1),
    jcNative("isRemoteCatalog1", "()Z", JNI_Catalog_isRemoteCatalog1),
    jcNative("getName1", "()Ljava/lang/String;", JNI_Catalog_getName1),
    jcNative("getDisplayName1", "(I)Ljava/lang/String;", JNI_Catalog_getDisplayName1),
    jcNative("getDescription1", "(I)Ljava/lang/String;", JNI_Catalog_getDescription1),
    jcNative("getLocation1", "()Ljava/lang/String;", JNI_Catalog_getLocation1),
    jcNative("getCatalogInfo1", "()Lcom/orvan/velmora/utils/JPack;", JNI_Catalog_getCatalogInfo1),
    jcNative("getCatalogReference1", "()Lcom/orvan/velmora/utils/JPack;", JNI_Catalog_getCatalogReference1),
    jcNative("newItemCollection1", "(Ljava/lang/String;Z)Lcom/orvan/velmora/ItemCollection;",
             JNI_Catalog_newItemCollection1),
    jcNative("newItemCollection2",
             "(Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;)Lcom/orvan/velmora/ItemCollection;",
             JNI_Catalog_newItemCollection2),
    jcNative("newRecordItemCollection1",
             "(Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/RecordItemCollection;",
             JNI_Catalog_newRecordItemCollection1),
    jcNative("newRecordItemCollection2", "(Z)Lcom/orvan/velmora/RecordItemCollection;",
             JNI_Catalog_newRecordItemCollection2),
    jcNative("newCategoryItemCollection1", "()Lcom/orvan/velmora/CategoryItemCollection;",
             JNI_Catalog_newCategoryItemCollection1),
    jcNative("newCategoryItemCollection2", "(Ljava/lang/String;)Lcom/orvan/velmora/CategoryItemCollection;",
             JNI_Catalog_newCategoryItemCollection2),
    jcNative("getAllCategoriesItemCollection1", "()Lcom/orvan/velmora/AllCategoriesItemCollection;",
             JNI_Catalog_getAllCategoriesItemCollection1),
    jcNative("getPropertiesPack1", "()Lcom/orvan/velmora/utils/JPack;", JNI_Catalog_getPropertiesPack1),
    jcNative("setPropertiesPack1", "(Lcom/orvan/velmora/utils/JPack;)V", JNI_Catalog_setPropertiesPack1),
    jcNative("getServer1", "()Lcom/orvan/velmora/Server;", JNI_Catalog_getServer1),
    jcNative("hasTable1", "(Ljava/lang/String;)Z", JNI_Catalog_hasTable1),
    jcNative("getLayout1", "(Ljava/lang/String;)Lcom/orvan/velmora/Layout;", JNI_Catalog_getLayout1),
    jcNative("getParent1", "()Ljava/lang/Object;", JNI_Catalog_getParent1),
    jcNative("sendServerModuleMessage1", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
             JNI_Catalog_sendServerModuleMessage1),
    jcNative("sendServerModuleMessage2", "(Ljava/lang/String;[B)[B", JNI_Catalog_sendServerModuleMessage2),
    jcNative("getIsReadOnly1", "()Z", JNI_Catalog_getIsReadOnly1),
    jcNative("rebuild1", "(Z)V", JNI_Catalog_rebuild1),
    jcNative("compress1", "()V", JNI_Catalog_compress1),
    jcNative("backup1", "(Ljava/lang/String;)V", JNI_Catalog_backup1),
    jcNative("getKeepCategoryNamesUnique1", "()Z", JNI_Catalog_getKeepCategoryNamesUnique1),
    jcNative("getCentralAssetLocationReference1", "()Lcom/orvan/velmora/fieldvalue/AssetReference;",
             JNI_Catalog_getCentralAssetLocationReference1),
    jcNative("getCentralAssetLocationUsage1", "()I", JNI_Catalog_getCentralAssetLocationUsage1),
    jcNative("finalizeNative1", "()V", JNI_Catalog_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Catalog", "(JI)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

using tCatalogWrapper = CJavaWrapper<CCatalog, g_JNIClassRegistration>;

// ---- The shapes the natives share

// A boolean answer: `read(catalog, &flag)`; false when the call fails.
template <class Read>
jboolean catalogFlag(JNIEnv* env, jobject self, Read read) {
  return tCatalogWrapper::withNative<jboolean>(env, self, [&](CCatalog* catalog, jboolean* out) {
    int flag = 0;
    if (!read(catalog, &flag)) return 0;
    *out = flag ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// A text answer: `read(catalog, &text)`.
template <class Read>
jstring catalogText(JNIEnv* env, jobject self, Read read) {
  return tCatalogWrapper::withNative<jstring>(env, self, [&](CCatalog* catalog, jstring* out) {
    CXString text;
    return read(catalog, &text) && to_jstring(env, text, out);
  });
}

// A pack answer: `read(catalog, &pack)`, converted to a JPack.
template <class Read>
jobject catalogPack(JNIEnv* env, jobject self, Read read) {
  return tCatalogWrapper::withNative<jobject>(env, self, [&](CCatalog* catalog, jobject* out) {
    CInterfacePtr<IPack> pack;
    return read(catalog, &pack) && to_JPack(env, pack, out);
  });
}

// ---- Identity and owner

jobject JNICALL JNI_Catalog_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tCatalogWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CCatalog* catalog, CVelmoraSession** session) { return catalog->getVelmoraSession(session); },
      createJava_VelmoraSession);
}

jboolean JNICALL JNI_Catalog_isRemoteCatalog1(JNIEnv* env, jobject self) {
  return catalogFlag(env, self, [](CCatalog* catalog, int* remote) { return catalog->isRemoteCatalog(remote); });
}

jstring JNICALL JNI_Catalog_getName1(JNIEnv* env, jobject self) {
  return catalogText(env, self, [](CCatalog* catalog, CXString* name) { return catalog->getName(name); });
}

jstring JNICALL JNI_Catalog_getLocation1(JNIEnv* env, jobject self) {
  return catalogText(env, self, [](CCatalog* catalog, CXString* location) { return catalog->getLocation(location); });
}

// A text of the settings in `language`: `read(catalog, language, &found,
// &text)`; null, without an exception, when there is none in it.
template <class Read>
jstring languageText(JNIEnv* env, jobject self, jint language, Read read) {
  return tCatalogWrapper::withNative<jstring>(env, self, [&](CCatalog* catalog, jstring* out) {
    int found = 0;
    CXString text;
    if (!read(catalog, unsigned(language), &found, &text)) return 0;
    return !found || to_jstring(env, text, out) ? 1 : 0;
  });
}

jstring JNICALL JNI_Catalog_getDisplayName1(JNIEnv* env, jobject self, jint language) {
  return languageText(env, self, language, [](CCatalog* catalog, unsigned id, int* found, CXString* text) {
    return catalog->getDisplayName(id, found, text);
  });
}

jstring JNICALL JNI_Catalog_getDescription1(JNIEnv* env, jobject self, jint language) {
  return languageText(env, self, language, [](CCatalog* catalog, unsigned id, int* found, CXString* text) {
    return catalog->getDescription(id, found, text);
  });
}

jobject JNICALL JNI_Catalog_getServer1(JNIEnv* env, jobject self) {
  return tCatalogWrapper::wrapMade<CServer>(
      env, self, [](CCatalog* catalog, CServer** server) { return catalog->getServer(server); }, createJava_Server);
}

// The owner as its own Java class: a server connection or a session.
int wrapParent(JNIEnv* env, CObjectHeap* parent, jobject* out) {
  if (auto* const server = dynamic_cast<CServer*>(parent)) return createJava_Server(env, server, out);
  if (auto* const session = dynamic_cast<CVelmoraSession*>(parent)) return createJava_VelmoraSession(env, session, out);
  return 0;
}

jobject JNICALL JNI_Catalog_getParent1(JNIEnv* env, jobject self) {
  return tCatalogWrapper::wrapMade<CObjectHeap>(
      env, self, [](CCatalog* catalog, CObjectHeap** parent) { return catalog->getParent(parent); }, wrapParent);
}

// ---- State and properties

// Each flag of CCatalog::getCatalogInfo as its decimal text.
jobject JNICALL JNI_Catalog_getCatalogInfo1(JNIEnv* env, jobject self) {
  return catalogPack(env, self, [](CCatalog* catalog, IPack** out) {
    int flags[std::size(kStateKeys)] = {};
    CInterfacePtr<IPack> info;
    if (!catalog->getCatalogInfo(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5]) ||
        comFailed(createRecPackInstance(&info)))
      return 0;
    for (size_t index = 0; index < std::size(kStateKeys); ++index) {
      CXString text;
      uiuInt64ToString(flags[index], &text);
      if (comFailed(info->putString(kStateKeys[index], text))) return 0;
    }
    *out = info.detach();
    return 1;
  });
}

jboolean JNICALL JNI_Catalog_getIsReadOnly1(JNIEnv* env, jobject self) {
  return catalogFlag(env, self, [](CCatalog* catalog, int* readOnly) {
    return catalog->getCatalogInfo(readOnly, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

jboolean JNICALL JNI_Catalog_getKeepCategoryNamesUnique1(JNIEnv* env, jobject self) {
  return catalogFlag(env, self,
                     [](CCatalog* catalog, int* unique) { return catalog->getKeepCategoryNamesUnique(unique); });
}

jboolean JNICALL JNI_Catalog_hasTable1(JNIEnv* env, jobject self, jstring table) {
  return catalogFlag(env, self, [&](CCatalog* catalog, int* has) {
    CXString name;
    return to_CXString(env, table, &name) && catalog->hasTable(name, has);
  });
}

jobject JNICALL JNI_Catalog_getCatalogReference1(JNIEnv* env, jobject self) {
  return catalogPack(env, self,
                     [](CCatalog* catalog, IPack** reference) { return catalog->getCatalogReference(reference); });
}

jobject JNICALL JNI_Catalog_getPropertiesPack1(JNIEnv* env, jobject self) {
  return catalogPack(env, self,
                     [](CCatalog* catalog, IPack** properties) { return catalog->getProperties(properties); });
}

void JNICALL JNI_Catalog_setPropertiesPack1(JNIEnv* env, jobject self, jobject properties) {
  tCatalogWrapper::withNativeVoid(env, self, [&](CCatalog* catalog) {
    CInterfacePtr<IPack> pack;
    return to_IPack(env, properties, &pack) && catalog->setProperties(pack);
  });
}

jobject JNICALL JNI_Catalog_getLayout1(JNIEnv* env, jobject self, jstring table) {
  return tCatalogWrapper::wrapMade<CLayout>(
      env, self,
      [&](CCatalog* catalog, CLayout** layout) {
        CXString name;
        return to_CXString(env, table, &name) && catalog->getLayout(name, layout);
      },
      createJava_Layout);
}

// The central asset location, resolved with the default asset-handling
// set: its folder's reference (null, without an exception, when there is
// none) and its usage.
jobject JNICALL JNI_Catalog_getCentralAssetLocationReference1(JNIEnv* env, jobject self) {
  return tCatalogWrapper::withNative<jobject>(env, self, [&](CCatalog* catalog, jobject* out) {
    CInterfacePtr<CAssetReference> location;
    if (!catalog->getCentralAssetLocation(CXString(), nullptr, &location)) return 0;
    return !location || createJava_AssetReference(env, location, out) ? 1 : 0;
  });
}

jint JNICALL JNI_Catalog_getCentralAssetLocationUsage1(JNIEnv* env, jobject self) {
  return tCatalogWrapper::withNative<jint>(env, self, [](CCatalog* catalog, jint* out) {
    unsigned mode = 0;
    if (!catalog->getCentralAssetLocation(CXString(), &mode, nullptr)) return 0;
    *out = jint(mode);
    return 1;
  });
}

// ---- Collections

// The query of `text` for `table` of the catalog.
int parseQuery(JNIEnv* env, CCatalog* catalog, const CXString& table, const CXString& text, jstring locale,
               unsigned options, IQuery** query) {
  CXString languages;
  return to_CXString(env, locale, &languages) && quFromString(text, languages, catalog, table, options, query);
}

jobject JNICALL JNI_Catalog_newItemCollection1(JNIEnv* env, jobject self, jstring table, jboolean all) {
  return tCatalogWrapper::wrapMade<CItemCollection>(
      env, self,
      [&](CCatalog* catalog, CItemCollection** made) {
        CXString name;
        return to_CXString(env, table, &name) && catalog->newItemCollection(name, all ? 1 : 0, made);
      },
      createJava_ItemCollection);
}

jobject JNICALL JNI_Catalog_newItemCollection2(JNIEnv* env, jobject self, jstring table, jstring query, jint options,
                                               jstring locale) {
  return tCatalogWrapper::wrapMade<CItemCollection>(
      env, self,
      [&](CCatalog* catalog, CItemCollection** made) {
        CXString name, text;
        if (!to_CXString(env, table, &name) || !to_CXString(env, query, &text)) return 0;
        // No text finds nothing rather than everything.
        if (text.isEmpty()) return catalog->newItemCollection(name, 0, made);
        CInterfacePtr<IQuery> parsed;
        return parseQuery(env, catalog, name, text, locale, unsigned(options), &parsed) &&
                       catalog->newItemCollection(parsed, made)
                   ? 1
                   : 0;
      },
      createJava_ItemCollection);
}

jobject JNICALL JNI_Catalog_newRecordItemCollection1(JNIEnv* env, jobject self, jstring query, jstring locale) {
  return tCatalogWrapper::wrapMade<CRecordItemCollection>(
      env, self,
      [&](CCatalog* catalog, CRecordItemCollection** made) {
        CXString text;
        CInterfacePtr<IQuery> parsed;
        return to_CXString(env, query, &text) &&
               parseQuery(env, catalog, CXString(kRecordsTable), text, locale, 0, &parsed) &&
               catalog->newRecordItemCollection(parsed, made);
      },
      createJava_RecordItemCollection);
}

jobject JNICALL JNI_Catalog_newRecordItemCollection2(JNIEnv* env, jobject self, jboolean all) {
  return tCatalogWrapper::wrapMade<CRecordItemCollection>(
      env, self,
      [&](CCatalog* catalog, CRecordItemCollection** made) {
        return catalog->newRecordItemCollection(all ? 1 : 0, made);
      },
      createJava_RecordItemCollection);
}

jobject JNICALL JNI_Catalog_newCategoryItemCollection1(JNIEnv* env, jobject self) {
  return tCatalogWrapper::wrapMade<CCategoryItemCollection>(
      env, self,
      [](CCatalog* catalog, CCategoryItemCollection** made) { return catalog->newCategoryItemCollection(made); },
      createJava_CategoryItemCollection);
}

jobject JNICALL JNI_Catalog_newCategoryItemCollection2(JNIEnv* env, jobject self, jstring path) {
  return tCatalogWrapper::wrapMade<CCategoryItemCollection>(
      env, self,
      [&](CCatalog* catalog, CCategoryItemCollection** made) {
        CXString text;
        return to_CXString(env, path, &text) && catalog->newCategoryItemCollection(text, made);
      },
      createJava_CategoryItemCollection);
}

jobject JNICALL JNI_Catalog_getAllCategoriesItemCollection1(JNIEnv* env, jobject self) {
  return tCatalogWrapper::wrapMade<CAllCategoriesItemCollection>(
      env, self,
      [](CCatalog* catalog, CAllCategoriesItemCollection** made) {
        return catalog->getAllCategoriesItemCollection(made);
      },
      createJava_AllCategoriesItemCollection);
}

// ---- Module messages

jstring JNICALL JNI_Catalog_sendServerModuleMessage1(JNIEnv* env, jobject self, jstring module, jstring command,
                                                     jstring argument) {
  return catalogText(env, self, [&](CCatalog* catalog, CXString* reply) {
    CXString id, message, parameter;
    return to_CXString(env, module, &id) && to_CXString(env, command, &message) &&
           to_CXString(env, argument, &parameter) && catalog->sendServerModuleMessage(id, message, parameter, reply);
  });
}

jbyteArray JNICALL JNI_Catalog_sendServerModuleMessage2(JNIEnv* env, jobject self, jstring module, jbyteArray data) {
  return tCatalogWrapper::withNative<jbyteArray>(env, self, [&](CCatalog* catalog, jbyteArray* out) {
    CXString id;
    CStdArray<unsigned char> request, reply;
    return to_CXString(env, module, &id) && to_StdArray(env, data, &request) &&
           catalog->sendServerModuleMessage(id, request, &reply) && to_jbyteArray(env, reply, out);
  });
}

// ---- Maintenance, without progress objects

void JNICALL JNI_Catalog_rebuild1(JNIEnv* env, jobject self, jboolean repair) {
  tCatalogWrapper::withNativeVoid(env, self,
                                  [&](CCatalog* catalog) { return catalog->rebuild(nullptr, repair ? 1 : 0); });
}

void JNICALL JNI_Catalog_compress1(JNIEnv* env, jobject self) {
  tCatalogWrapper::withNativeVoid(env, self, [](CCatalog* catalog) { return catalog->compress(nullptr); });
}

void JNICALL JNI_Catalog_backup1(JNIEnv* env, jobject self, jstring target) {
  tCatalogWrapper::withNativeVoid(env, self, [&](CCatalog* catalog) {
    CXString path;
    return to_CXString(env, target, &path) && catalog->backup(path, nullptr);
  });
}

void JNICALL JNI_Catalog_finalizeNative1(JNIEnv* env, jobject self) { tCatalogWrapper::finalizeNative(env, self); }

}  // namespace

int createJava_Catalog(JNIEnv* env, CCatalog* catalog, jobject* out) {
  *out = nullptr;
  int id = 0;
  return catalog && catalog->getID(&id) && tCatalogWrapper::wrap(env, catalog, out, jint(id));
}

int getCCatalogFromCatalog(JNIEnv* env, jobject object, CCatalog** out) {
  return tCatalogWrapper::getNative(env, object, out);
}

int setCatalogNativeObject(JNIEnv* env, jobject object, CCatalog* catalog) {
  return tCatalogWrapper::setNative(env, object, catalog);
}

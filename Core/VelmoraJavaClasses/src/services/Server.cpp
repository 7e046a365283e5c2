// The Java class com/orvan/velmora/Server (Server.h): logins to a catalog
// server, its catalog list and catalog administration, its multi-catalog
// collections, module messages and passwords. Relies on the class
// library's server connections (CServer.h), catalogs (CCatalog.h) and the
// catalog templates of a session's preferences (CPreferences.h,
// CCatalogTemplateSets.h).

#include "Server.h"

#include <jni.h>

#include <iterator>

#include "BridgeErrors.h"
#include "CCatalog.h"
#include "CCatalogTemplateSets.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CMultiItemCollection.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CStdSet.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "Catalog.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "MultiItemCollection.h"
#include "ServerLoss.h"
#include "VelmoraSession.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

// The module ID that does not reach a module: it closes the connection.
constexpr char kForceCloseModuleID[] = "{8c94922f-c958-4444-a232-c095b17bce17}";
// What a new catalog must not take over from a template's layout: its
// name, mirroring, central asset location, sharing and catalog type.
constexpr u32 kNotFromTemplate[] = {"CNam"_4cc, "Mirr"_4cc, "MMod"_4cc, "CALO"_4cc, "CALS"_4cc, "SHAR"_4cc, "PCTI"_4cc};

void JNICALL JNI_Server_finalizeNative1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Server_openConnection1(JNIEnv* env, jclass, jstring clientText, jboolean writeAccess,
                                           jstring address, jstring login, jstring password);
jobject JNICALL JNI_Server_getVelmoraSession1(JNIEnv* env, jobject self);
jstring JNICALL JNI_Server_getServerAddress1(JNIEnv* env, jobject self);
void JNICALL JNI_Server_isAlive1(JNIEnv* env, jobject self);
jintArray JNICALL JNI_Server_getCatalogIDs1(JNIEnv* env, jobject self, jboolean onlyShared, jboolean onlyWebShared);
jobject JNICALL JNI_Server_getCatalogInfo1(JNIEnv* env, jobject self, jint id);
jstring JNICALL JNI_Server_getCatalogDescription1(JNIEnv* env, jobject self, jint id, jint language);
jstring JNICALL JNI_Server_getCatalogDisplayName1(JNIEnv* env, jobject self, jint id, jint language);
void JNICALL JNI_Server_setSharing1(JNIEnv* env, jobject self, jint id, jboolean shared, jboolean webShared);
jint JNICALL JNI_Server_findCatalogID1(JNIEnv* env, jobject self, jstring name);
jint JNICALL JNI_Server_findCatalogID2(JNIEnv* env, jobject self, jobject reference);
jint JNICALL JNI_Server_findCatalogIDByLocation1(JNIEnv* env, jobject self, jstring location);
jobject JNICALL JNI_Server_openCatalog1(JNIEnv* env, jobject self, jint id);
jobject JNICALL JNI_Server_openMultiRecordItemCollection1(JNIEnv* env, jobject self, jstring name);
jobjectArray JNICALL JNI_Server_getCollectionNames1(JNIEnv* env, jobject self);
jobject JNICALL JNI_Server_newMultiItemCollection1(JNIEnv* env, jobject self, jstring table);
jbyteArray JNICALL JNI_Server_sendServerModuleMessage1(JNIEnv* env, jobject self, jstring module, jbyteArray data);
jint JNICALL JNI_Server_addNewCatalog1(JNIEnv* env, jobject self, jobject selector, jstring location,
                                       jstring templateName);
jint JNICALL JNI_Server_addExistingCatalog1(JNIEnv* env, jobject self, jobject selector, jstring location);
jint JNICALL JNI_Server_addNewEmptyCatalog1(JNIEnv* env, jobject self, jint sourceID, jobject selector,
                                            jstring location);
void JNICALL JNI_Server_removeCatalog1(JNIEnv* env, jobject self, jint id, jint delay, jstring message);
void JNICALL JNI_Server_copyCatalog1(JNIEnv* env, jobject self, jint id, jobject selector, jstring location);
void JNICALL JNI_Server_changePassword1(JNIEnv* env, jobject self, jstring oldPassword, jstring newPassword);
void JNICALL JNI_Server_changePassword2(JNIEnv* env, jclass, jstring unused, jstring address, jstring login,
                                        jstring oldPassword, jstring newPassword);
jobject JNICALL JNI_Server_getBaseWebURLs1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("openConnection1",
             "(Ljava/lang/String;ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/Server;",
             JNI_Server_openConnection1),
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_Server_getVelmoraSession1),
    jcNative("getServerAddress1", "()Ljava/lang/String;", JNI_Server_getServerAddress1),
    jcNative("isAlive1", "()V", JNI_Server_isAlive1),
    jcNative("getCatalogIDs1", "(ZZ)[I", JNI_Server_getCatalogIDs1),
    jcNative("getCatalogInfo1", "(I)Lcom/orvan/velmora/utils/JPack;", JNI_Server_getCatalogInfo1),
    jcNative("getCatalogDescription1", "(II)Ljava/lang/String;", JNI_Server_getCatalogDescription1),
    jcNative("getCatalogDisplayName1", "(II)Ljava/lang/String;", JNI_Server_getCatalogDisplayName1),
    jcNative("setSharing1", "(IZZ)V", JNI_Server_setSharing1),
    jcNative("findCatalogID1", "(Ljava/lang/String;)I", JNI_Server_findCatalogID1),
    jcNative("findCatalogID2", "(Lcom/orvan/velmora/utils/JPack;)I", JNI_Server_findCatalogID2),
    jcNative("findCatalogIDByLocation1", "(Ljava/lang/String;)I", JNI_Server_findCatalogIDByLocation1),
    jcNative("openCatalog1", "(I)Lcom/orvan/velmora/Catalog;", JNI_Server_openCatalog1),
    jcNative("openMultiRecordItemCollection1", "(Ljava/lang/String;)Lcom/orvan/velmora/MultiRecordItemCollection;",
             JNI_Server_openMultiRecordItemCollection1),
    jcNative("getCollectionNames1", "()[Ljava/lang/String;", JNI_Server_getCollectionNames1),
    jcNative("newMultiItemCollection1", "(Ljava/lang/String;)Lcom/orvan/velmora/MultiItemCollection;",
             JNI_Server_newMultiItemCollection1),
    jcNative("sendServerModuleMessage1", "(Ljava/lang/String;[B)[B", JNI_Server_sendServerModuleMessage1),
    jcNative("addNewCatalog1", "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;)I",
             JNI_Server_addNewCatalog1),
    jcNative("addExistingCatalog1", "(Lcom/orvan/velmora/GUID;Ljava/lang/String;)I", JNI_Server_addExistingCatalog1),
    jcNative("addNewEmptyCatalog1", "(ILcom/orvan/velmora/GUID;Ljava/lang/String;)I", JNI_Server_addNewEmptyCatalog1),
    jcNative("removeCatalog1", "(IILjava/lang/String;)V", JNI_Server_removeCatalog1),
    jcNative("copyCatalog1", "(ILcom/orvan/velmora/GUID;Ljava/lang/String;)V", JNI_Server_copyCatalog1),
    jcNative("changePassword1", "(Ljava/lang/String;Ljava/lang/String;)V", JNI_Server_changePassword1),
    jcNative("changePassword2",
             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             JNI_Server_changePassword2),
    jcNative("getBaseWebURLs1", "()Lcom/orvan/velmora/utils/JPack;", JNI_Server_getBaseWebURLs1),
    jcNative("finalizeNative1", "()V", JNI_Server_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Server", "(J)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

using tServerWrapper = CJavaWrapper<CServer, g_JNIClassRegistration>;

// ---- What several natives share

// A native that gives a catalog ID: `find(server, &id)`; 0 on failure.
template <class Find>
jint catalogID(JNIEnv* env, jobject self, Find find) {
  return tServerWrapper::withNative<jint>(env, self, [&](CServer* server, jint* out) {
    int id = 0;
    if (!find(server, &id)) return 0;
    *out = jint(id);
    return 1;
  });
}

// The database selector of the catalog administration: the GUID's text.
int toSelector(JNIEnv* env, jobject selector, CXString* out) {
  _GUID guid{};
  return to_GUID(env, selector, &guid) && guidToString(guid, out, 1);
}

// ---- Logins

// The client GUID of the first text of openConnection1: what follows its
// first colon, when anything does.
bool clientIDOf(const CXString& text, CXString* clientID) {
  const int32 colon = text.indexOf(CXString(":"));
  if (colon < 0 || u32(colon) + 1 >= text.length()) return false;
  *clientID = text.substring(u32(colon) + 1, text.length() - u32(colon) - 1);
  return true;
}

// The write-access flag has no counterpart in the class library's login,
// whose connections may write as far as the user's rights allow.
jobject JNICALL JNI_Server_openConnection1(JNIEnv* env, jclass, jstring clientText, jboolean, jstring address,
                                           jstring login, jstring password) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CXString first, where, user, secret, clientID;
    if (!to_CXString(env, clientText, &first) || !to_CXString(env, address, &where) ||
        !to_CXString(env, login, &user) || !to_CXString(env, password, &secret))
      return 0;
    const bool ownClient = clientIDOf(first, &clientID);
    CInterfacePtr<CServer> server;
    return CServer::openConnection(where, user, secret, ownClient ? &clientID : nullptr, &server) &&
                   createJava_Server(env, server, out)
               ? 1
               : 0;
  });
}

void JNICALL JNI_Server_changePassword2(JNIEnv* env, jclass, jstring, jstring address, jstring login,
                                        jstring oldPassword, jstring newPassword) {
  jcNativeCallVoid(env, [&] {
    CXString where, user, previous, next;
    return to_CXString(env, address, &where) && to_CXString(env, login, &user) &&
                   to_CXString(env, oldPassword, &previous) && to_CXString(env, newPassword, &next) &&
                   CServer::changePassword(where, user, previous, next)
               ? 1
               : 0;
  });
}

void JNICALL JNI_Server_changePassword1(JNIEnv* env, jobject self, jstring oldPassword, jstring newPassword) {
  tServerWrapper::withNativeVoid(env, self, [&](CServer* server) {
    CXString previous, next;
    return to_CXString(env, oldPassword, &previous) && to_CXString(env, newPassword, &next) &&
           server->changePassword(previous, next);
  });
}

jobject JNICALL JNI_Server_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tServerWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CServer* server, CVelmoraSession** session) { return server->getVelmoraSession(session); },
      createJava_VelmoraSession);
}

jstring JNICALL JNI_Server_getServerAddress1(JNIEnv* env, jobject self) {
  return tServerWrapper::withNative<jstring>(env, self, [&](CServer* server, jstring* out) {
    CXString address;
    return server->getServerAddress(&address) && to_jstring(env, address, out);
  });
}

// A server that does not answer fails, the general exception naming its
// address; the question is its own answer, so the loss of the connection
// is not told on top of it.
void JNICALL JNI_Server_isAlive1(JNIEnv* env, jobject self) {
  jcNativeCallVoid(env, [&] {
    CServer* server = nullptr;
    int alive = 0;
    if (!getCServerFromServer(env, self, &server) || !server || !server->isAlive(&alive)) return 0;
    if (alive) return 1;
    CXString address;
    if (server->getServerAddress(&address)) uerNoErrorParam(kjcServerNotAnswering, &address);
    return 0;
  });
}

// ---- The catalog list

// The connection keeps the catalog list it was last given, up to date
// while the server tells it of changes; the server is asked first, so that
// a connection whose server has gone fails rather than answering with it.
jintArray JNICALL JNI_Server_getCatalogIDs1(JNIEnv* env, jobject self, jboolean onlyShared, jboolean onlyWebShared) {
  return tServerWrapper::withNative<jintArray>(env, self, [&](CServer* server, jintArray* out) {
    CStdSet<int> ids;
    int answers = 0;
    return jcServerAnswers(server, &answers) && answers &&
           server->getCatalogIDs(onlyShared ? 1 : 0, onlyWebShared ? 1 : 0, &ids) &&
           to_jintArrayFromInt32Set(env, ids, out);
  });
}

jobject JNICALL JNI_Server_getCatalogInfo1(JNIEnv* env, jobject self, jint id) {
  return tServerWrapper::withNative<jobject>(env, self, [&](CServer* server, jobject* out) {
    CXString name, location;
    int shared = 0, webShared = 0, damaged = 0, canMigrate = 0;
    CInterfacePtr<IPack> info;
    return server->getCatalogInfo(int(id), &name, &location, &shared, &webShared, &damaged, &canMigrate) &&
                   !comFailed(createRecPackInstance(&info)) && !comFailed(info->putString("Name"_4cc, name)) &&
                   !comFailed(info->putString("Loca"_4cc, location)) &&
                   !comFailed(info->putBool("Shar"_4cc, shared ? 1 : 0)) &&
                   !comFailed(info->putBool("Inet"_4cc, webShared ? 1 : 0)) &&
                   !comFailed(info->putBool("Damg"_4cc, damaged ? 1 : 0)) &&
                   !comFailed(info->putBool("CMig"_4cc, canMigrate ? 1 : 0)) && to_JPack(env, info, out)
               ? 1
               : 0;
  });
}

// One of the two texts of the catalog's description in `language`.
jstring catalogText(JNIEnv* env, jobject self, jint id, jint language, bool displayName) {
  return tServerWrapper::withNative<jstring>(env, self, [&](CServer* server, jstring* out) {
    CXString name, description;
    return server->getCatalogDescription(int(id), unsigned(language), &name, &description) &&
           to_jstring(env, displayName ? name : description, out);
  });
}

jstring JNICALL JNI_Server_getCatalogDescription1(JNIEnv* env, jobject self, jint id, jint language) {
  return catalogText(env, self, id, language, false);
}

jstring JNICALL JNI_Server_getCatalogDisplayName1(JNIEnv* env, jobject self, jint id, jint language) {
  return catalogText(env, self, id, language, true);
}

void JNICALL JNI_Server_setSharing1(JNIEnv* env, jobject self, jint id, jboolean shared, jboolean webShared) {
  tServerWrapper::withNativeVoid(
      env, self, [&](CServer* server) { return server->setSharing(int(id), shared ? 1 : 0, webShared ? 1 : 0); });
}

// A name that the server's list lacks fails without an error of the class
// library's: the bridge's names it.
jint JNICALL JNI_Server_findCatalogID1(JNIEnv* env, jobject self, jstring name) {
  return catalogID(env, self, [&](CServer* server, int* id) {
    CXString text;
    if (!to_CXString(env, name, &text)) return 0;
    if (server->findCatalogID(text, id)) return 1;
    CXString quoted = CXString("\"") + text + "\"";
    return uerNoErrorParam(kjcNoSuchCatalog, &quoted);
  });
}

jint JNICALL JNI_Server_findCatalogID2(JNIEnv* env, jobject self, jobject reference) {
  return catalogID(env, self, [&](CServer* server, int* id) {
    CInterfacePtr<IPack> pack;
    return to_IPack(env, reference, &pack) && server->findCatalogID(pack, id);
  });
}

jint JNICALL JNI_Server_findCatalogIDByLocation1(JNIEnv* env, jobject self, jstring location) {
  return catalogID(env, self, [&](CServer* server, int* id) {
    CXString text;
    return to_CXString(env, location, &text) && server->findCatalogIDByLocation(text, id);
  });
}

jobject JNICALL JNI_Server_openCatalog1(JNIEnv* env, jobject self, jint id) {
  return tServerWrapper::wrapMade<CCatalog>(
      env, self, [&](CServer* server, CCatalog** catalog) { return server->openCatalog(int(id), catalog); },
      createJava_Catalog);
}

// ---- Multi-catalog collections

jobject JNICALL JNI_Server_openMultiRecordItemCollection1(JNIEnv* env, jobject self, jstring name) {
  return tServerWrapper::wrapMade<CMultiRecordItemCollection>(
      env, self,
      [&](CServer* server, CMultiRecordItemCollection** collection) {
        CXString text;
        return to_CXString(env, name, &text) && server->openMultiRecordItemCollection(text, collection, nullptr);
      },
      createJava_MultiRecordItemCollection);
}

jobjectArray JNICALL JNI_Server_getCollectionNames1(JNIEnv* env, jobject self) {
  return tServerWrapper::withNative<jobjectArray>(env, self, [&](CServer* server, jobjectArray* out) {
    CStdSet<CXString> names;
    return server->getCollectionNames(&names) && to_jstringArrayFromSet(env, names, out);
  });
}

jobject JNICALL JNI_Server_newMultiItemCollection1(JNIEnv* env, jobject self, jstring table) {
  return tServerWrapper::wrapMade<CMultiItemCollection>(
      env, self,
      [&](CServer* server, CMultiItemCollection** collection) {
        CXString text;
        return to_CXString(env, table, &text) && server->newMultiItemCollection(text, collection);
      },
      createJava_MultiItemCollection);
}

// ---- Module messages

jbyteArray JNICALL JNI_Server_sendServerModuleMessage1(JNIEnv* env, jobject self, jstring module, jbyteArray data) {
  return tServerWrapper::withNative<jbyteArray>(env, self, [&](CServer* server, jbyteArray* out) {
    CXString id;
    if (!to_CXString(env, module, &id)) return 0;
    // Compared exactly: the same ID in other letters is a module's.
    // A connection closed so is logged out: it lets its catalogs go, and
    // the objects of its server fail from then on as not logged in.
    if (id == CXString(kForceCloseModuleID)) {
      if (!server->forceCloseConnection()) return 0;
      server->reset();
      return 1;
    }
    CStdArray<unsigned char> request, reply;
    return to_StdArray(env, data, &request) && server->sendServerModuleMessage(id, request, &reply) &&
                   to_jbyteArray(env, reply, out)
               ? 1
               : 0;
  });
}

jobject JNICALL JNI_Server_getBaseWebURLs1(JNIEnv* env, jobject self) {
  return tServerWrapper::withNative<jobject>(env, self, [&](CServer* server, jobject* out) {
    CInterfacePtr<IPack> urls;
    return server->getBaseWebURLs(&urls) && to_JPack(env, urls, out);
  });
}

// ---- Catalog administration

// The layout of the template `name` of the connection's session, made fit
// for a new catalog: a copy, since the template sets may share theirs.
int templateLayout(CServer* server, const CXString& name, IPack** layout) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CCatalogTemplateSets> sets;
  CInterfacePtr<IPack> stored;
  CInterfacePtr<IPack> copy;
  if (!server->getVelmoraSession(&session) || !session->getPreferences(&preferences) ||
      !preferences->getCatalogTemplateSets(&sets) || !sets->getLayoutPack(name, &stored) ||
      comFailed(stored->createCopy(&copy)) || comFailed(copy->putBool("LUAF"_4cc, 1)))
    return 0;
  for (const u32 key : kNotFromTemplate) {
    int has = 0;
    if (comFailed(copy->hasKey(key, &has)) || (has && comFailed(copy->deleteItem(key)))) return 0;
  }
  *layout = copy.detach();
  return 1;
}

// Gives the new catalog `id` the template's layout; a remote session's
// layout also names the catalog.
int applyTemplate(CServer* server, int id, IPack* layout) {
  CInterfacePtr<CVelmoraSession> session;
  int remote = 0;
  if (!server->getVelmoraSession(&session) || !session->isRemoteSession(&remote)) return 0;
  if (remote && (comFailed(layout->putLong("CUID"_4cc, id)) || comFailed(layout->putLong("Time"_4cc, 0)))) return 0;
  CInterfacePtr<CCatalog> catalog;
  return server->openCatalog(id, &catalog) && catalog->setProperties(layout);
}

// A catalog that could not be given its template is taken off the server
// again, so that a failure adds nothing; the caller keeps the error of the
// template.
void withdrawCatalog(CServer* server, int id) {
  const CuerPendingErrorScope keepError;
  server->removeCatalog(id, 0, CXString());
}

jint JNICALL JNI_Server_addNewCatalog1(JNIEnv* env, jobject self, jobject selector, jstring location,
                                       jstring templateName) {
  return catalogID(env, self, [&](CServer* server, int* id) {
    CXString selectorText, where, name;
    CInterfacePtr<IPack> layout;
    if (!toSelector(env, selector, &selectorText)) return 0;
    if (templateName && (!to_CXString(env, templateName, &name) || !templateLayout(server, name, &layout))) return 0;
    if (!to_CXString(env, location, &where) || !server->addNewCatalog(selectorText, where, id)) return 0;
    if (!layout || applyTemplate(server, *id, layout)) return 1;
    withdrawCatalog(server, *id);
    return 0;
  });
}

jint JNICALL JNI_Server_addExistingCatalog1(JNIEnv* env, jobject self, jobject selector, jstring location) {
  return catalogID(env, self, [&](CServer* server, int* id) {
    CXString selectorText, where;
    return toSelector(env, selector, &selectorText) && to_CXString(env, location, &where) &&
           server->addExistingCatalog(selectorText, where, id);
  });
}

jint JNICALL JNI_Server_addNewEmptyCatalog1(JNIEnv* env, jobject self, jint sourceID, jobject selector,
                                            jstring location) {
  return catalogID(env, self, [&](CServer* server, int* id) {
    CXString selectorText, where;
    return toSelector(env, selector, &selectorText) && to_CXString(env, location, &where) &&
           server->addClonedCatalog(int(sourceID), selectorText, where, id);
  });
}

void JNICALL JNI_Server_removeCatalog1(JNIEnv* env, jobject self, jint id, jint delay, jstring message) {
  tServerWrapper::withNativeVoid(env, self, [&](CServer* server) {
    CXString text;
    return to_CXString(env, message, &text) && server->removeCatalog(int(id), unsigned(delay), text);
  });
}

void JNICALL JNI_Server_copyCatalog1(JNIEnv* env, jobject self, jint id, jobject selector, jstring location) {
  tServerWrapper::withNativeVoid(env, self, [&](CServer* server) {
    CXString selectorText, where;
    return toSelector(env, selector, &selectorText) && to_CXString(env, location, &where) &&
           server->copyCatalog(int(id), selectorText, where, nullptr);
  });
}

void JNICALL JNI_Server_finalizeNative1(JNIEnv* env, jobject self) { tServerWrapper::finalizeNative(env, self); }

}  // namespace

int createJava_Server(JNIEnv* env, CServer* server, jobject* out) { return tServerWrapper::wrap(env, server, out); }

int getCServerFromServer(JNIEnv* env, jobject object, CServer** out) {
  return tServerWrapper::getNative(env, object, out);
}

int setServerNativeObject(JNIEnv* env, jobject object, CServer* server) {
  return tServerWrapper::setNative(env, object, server);
}

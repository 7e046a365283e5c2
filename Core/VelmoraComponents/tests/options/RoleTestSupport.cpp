// Packs of the role tests built by hand, and lists read back as text
// (RoleTestSupport.h).

#include "options/RoleTestSupport.h"

#include <gtest/gtest.h>

#include "CCatalog.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "IUserInfo.h"
#include "RecordingOptionsStore.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"

CInterfacePtr<IPack> recordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack)) << takeError();
  return pack;
}

CInterfacePtr<IPack> listPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&pack)) << takeError();
  return pack;
}

CInterfacePtr<IPack> namesPack(const tNames& names) {
  CInterfacePtr<IPack> pack = recordPack();
  for (const auto& [id, name] : names) {
    EXPECT_EQ(kcomSuccess, pack->putString(u32(id), CXString(name.c_str())));
  }
  return pack;
}

void putIDs(IPack* pack, u32 key, const std::vector<int>& ids) {
  std::vector<int> values = ids;
  values.push_back(0);
  EXPECT_EQ(kcomSuccess, pack->putLongArray(key, values.data(), unsigned(ids.size())));
}

CInterfacePtr<IPack> catalogsPack(u32 idsKey, const tCatalogIDs& catalogs) {
  CInterfacePtr<IPack> list = listPack();
  for (const auto& [catalog, ids] : catalogs) {
    CInterfacePtr<IPack> entry = recordPack();
    EXPECT_EQ(kcomSuccess, entry->putString("CNam"_4cc, CXString(catalog.c_str())));
    putIDs(entry, idsKey, ids);
    EXPECT_EQ(kcomSuccess, list->appendPack(entry));
  }
  return list;
}

CInterfacePtr<IPack> propertiesPack(const tNames& names, const std::optional<std::vector<int>>& global,
                                    const std::optional<tCatalogIDs>& catalogs) {
  CInterfacePtr<IPack> pack = recordPack();
  EXPECT_EQ(kcomSuccess, pack->putPack("Name"_4cc, namesPack(names)));
  if (global) putIDs(pack, "Glob"_4cc, *global);
  if (catalogs) {
    EXPECT_EQ(kcomSuccess, pack->putPack("Cata"_4cc, catalogsPack("CObj"_4cc, *catalogs)));
  }
  return pack;
}

CInterfacePtr<IPack> listFormPack(const tNames& names, const tCatalogIDs& catalogs, const std::vector<int>& global) {
  CInterfacePtr<IPack> pack = recordPack();
  EXPECT_EQ(kcomSuccess, pack->putPack("PStr"_4cc, namesPack(names)));
  EXPECT_EQ(kcomSuccess, pack->putPack("CLst"_4cc, catalogsPack("CIDs"_4cc, catalogs)));
  putIDs(pack, "CKey"_4cc, global);
  return pack;
}

namespace {

std::string idsOf(const CStdSet<int>& ids) {
  std::string text;
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  int id = 0;
  while (it.next(&id)) text += (text.empty() ? "" : " ") + std::to_string(id);
  return text;
}

}  // namespace

std::string describe(const CNamedStringIDList& list) {
  std::string text = "names";
  tNameTable::CIterator names;
  list.names().iterator(&names);
  CXString name;
  int id = 0;
  while (names.next(&name, &id)) text += " " + utf8Of(name) + "=" + std::to_string(id);
  text += " | global " + idsOf(list.globalIDs()) + " |";
  tCatalogTable::CIterator catalogs;
  list.catalogs().iterator(&catalogs);
  CStdSet<int>* ids = nullptr;
  while (catalogs.next(&name, &ids)) text += " " + utf8Of(name) + "{" + idsOf(*ids) + "}";
  return text;
}

std::string xmlOf(IPack* pack) {
  CXString xml;
  EXPECT_EQ(kcomSuccess, pack->getAsXMLString(&xml)) << takeError();
  return utf8Of(xml);
}

std::string xmlOf(IQuery* query) {
  if (!query) return "none";
  CInterfacePtr<IObjectPack> form;
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, query->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&form)));
  if (!form) return "no pack form";
  EXPECT_EQ(kcomSuccess, form->getPack(&pack)) << takeError();
  return pack ? xmlOf(pack) : "no pack";
}

void RoleCatalogTest::withLibrary(const std::function<void()>& body, IOptionsMgr* options) {
  inChildProcess([&] {
    const osFileSpec users(USER_INFO_DOUBLE_PATH);
    // In place of the components module's class, which the registry keeps.
    ASSERT_EQ(1, comregUnregister(&CLSID_CUserInfo));
    ASSERT_EQ(1, comregRegister(&users, &CLSID_CUserInfo, nullptr, nullptr, 0, nullptr));
    RecordingOptionsStore recording;
    CVelmora::g_pIOptionsMgr = options ? options : static_cast<IOptionsMgr*>(&recording);
    ASSERT_EQ(1, CVelmora::initModuleFromServer(CVelmora::g_pIConnectionManager)) << takeError();
    body();
    CVelmora::exitModuleFromServer();
  });
}

void RoleCatalogTest::withCatalog(const std::function<void(CCatalog* catalog, IDatabaseClient* client)>& body) {
  withLibrary([&] {
    CInterfacePtr<IDatabaseClient> client = newLocalCatalog();
    ASSERT_TRUE(client);
    CInterfacePtr<CCatalog> catalog;
    ASSERT_EQ(1, CCatalog::newObject(client, &catalog)) << takeError();
    body(catalog, client);
  });
}

std::string namesText(const CStdSet<CXString>& names) {
  std::string text;
  CStdSet<CXString>::CIterator it;
  names.iterator(&it);
  CXString name;
  while (it.next(&name)) text += (text.empty() ? "" : " ") + utf8Of(name);
  return text;
}

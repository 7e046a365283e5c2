// The descriptions that server plug-ins get of a call's catalog and client:
// the catalog's name and persistent reference over a real catalog, the
// client's details, the wrapped objects behind their interfaces, and their
// count among the module's objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IPersistence.h"
#include "OrvanModule.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "common/TakenText.h"
#include "plugins/CatalogInfo.h"
#include "plugins/ClientInfo.h"
#include "serverroot/MigrationTestSupport.h"

namespace {

// A description made as the plug-in host makes it, as `iid`.
template <class Description, class Interface, class Source>
CInterfacePtr<Interface> describe(Source* source, const _GUID& iid) {
  Description* const made = new Description;
  EXPECT_EQ(1, made->initialize(source));
  CInterfacePtr<Interface> description;
  EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(iid, reinterpret_cast<void**>(&description)));
  made->ExternalRelease();
  return description;
}

// A text handed out as a new UTF-16 string, taken and freed.
std::string handedOut(unsigned short* text) { return utf8Of(takeText(text)); }

// The catalog's reference as the description must give it: its pack in
// the stream byte order.
std::vector<unsigned char> referenceOf(IDatabase* catalog) {
  CInterfacePtr<IPersistence> persistent;
  CInterfacePtr<IPack> pack;
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  EXPECT_EQ(kcomSuccess, catalog->QueryInterface(IID_IPersistence, reinterpret_cast<void**>(&persistent)));
  EXPECT_EQ(kcomSuccess, persistent->saveToPack(&pack));
  EXPECT_EQ(kcomSuccess, pack->swap(1));
  EXPECT_EQ(kcomSuccess, pack->getSize(&size));
  EXPECT_EQ(kcomSuccess, pack->getPtr(&bytes));
  std::vector<unsigned char> reference(bytes, bytes + size);
  pack->releasePtr();
  return reference;
}

class PlugInDescriptionsTest : public MigrationTest {};

TEST_F(PlugInDescriptionsTest, ACatalogIsDescribedByItsNameAndItsReferenceInTheStreamOrder) {
  IDatabase* const catalog = newCatalog("Photos.vkf");  // the fixture's
  ASSERT_TRUE(catalog);
  ASSERT_EQ(kcomSuccess, catalog->setName(CXString("Photos")));
  const std::vector<unsigned char> expected = referenceOf(catalog);
  ASSERT_GT(expected.size(), 4u);
  const int idle = DllCanUnloadNow();
  {
    CInterfacePtr<ICatalogInfo> info = describe<CCatalogInfo, ICatalogInfo>(catalog, IID_ICatalogInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(1, DllCanUnloadNow());  // the description counts while it lives

    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, info->getName(&name));
    EXPECT_EQ("Photos", handedOut(name));
    unsigned size = 0;
    ASSERT_EQ(kcomSuccess, info->getCatalogRefSize(&size));
    EXPECT_EQ(expected.size(), size);
    std::vector<unsigned char> whole(size + 3, 0xEE);
    ASSERT_EQ(kcomSuccess, info->getCatalogRef(whole.data(), unsigned(whole.size())));
    EXPECT_EQ(expected, std::vector<unsigned char>(whole.begin(), whole.begin() + size));
    EXPECT_EQ(0xEE, whole[size]);  // no more than the reference is written
    // A short buffer takes the reference's first bytes.
    unsigned char first[4] = {};
    ASSERT_EQ(kcomSuccess, info->getCatalogRef(first, sizeof first));
    EXPECT_EQ(std::vector<unsigned char>(expected.begin(), expected.begin() + 4),
              std::vector<unsigned char>(first, first + 4));
    EXPECT_EQ(kcomFailure, info->getCatalogRef(nullptr, 4));

    CInterfacePtr<IDatabase> wrapped;
    ASSERT_EQ(kcomSuccess, info->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&wrapped)));
    EXPECT_EQ(catalog, static_cast<IDatabase*>(wrapped));
    CInterfacePtr<ICatalogInfo> again;
    EXPECT_EQ(kcomSuccess, info->QueryInterface(IID_ICatalogInfo, reinterpret_cast<void**>(&again)));
    EXPECT_EQ(static_cast<ICatalogInfo*>(info), static_cast<ICatalogInfo*>(again));
  }
  EXPECT_EQ(idle, DllCanUnloadNow());
}

TEST_F(PlugInDescriptionsTest, AClientIsDescribedByTheVeryUserInformationOfItsSession) {
  FakeUserInfo user;
  user.login = "ann";
  user.clientAddress = "192.0.2.7";
  const int idle = DllCanUnloadNow();
  for (const int administrator : {0, 1}) {
    user.loggedIn = administrator;
    CInterfacePtr<IClientInfo> info = describe<CClientInfo, IClientInfo>(static_cast<IUserInfo*>(&user), IID_IClientInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(1, DllCanUnloadNow());
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, info->getUserName(&text));
    EXPECT_EQ("ann", handedOut(text));
    ASSERT_EQ(kcomSuccess, info->getAddress(&text));
    EXPECT_EQ("192.0.2.7", handedOut(text));
    int isAdministrator = -1;
    ASSERT_EQ(kcomSuccess, info->isAdministrator(&isAdministrator));
    EXPECT_EQ(administrator, isAdministrator);
    CInterfacePtr<IUserInfo> wrapped;
    ASSERT_EQ(kcomSuccess, info->QueryInterface(IID_IUserInfo, reinterpret_cast<void**>(&wrapped)));
    EXPECT_EQ(static_cast<IUserInfo*>(&user), static_cast<IUserInfo*>(wrapped));
  }
  EXPECT_EQ(idle, DllCanUnloadNow());

  // A user without address answers what it can.
  FakeUserInfo anonymous;
  CInterfacePtr<IClientInfo> info =
      describe<CClientInfo, IClientInfo>(static_cast<IUserInfo*>(&anonymous), IID_IClientInfo);
  unsigned short* text = nullptr;
  EXPECT_EQ(kcomFailure, info->getAddress(&text));
  EXPECT_EQ(nullptr, text);
  takeError();
}

}  // namespace

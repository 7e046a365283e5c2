// A client's options written as the local user's (OptionsLocalCopy.cpp),
// through the options proxy, below a private configuration folder: only in
// the cross-platform client, the shared sets into the shared folder and the
// caller's own options into the operating-system user's folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "CUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/OptionsMgrClient.h"
#include "options/OptionsTestSupport.h"
#include "scSessionContext.h"
#include "updProductInfo.h"

namespace {

constexpr char kCallerUID[] = "U:{0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0}:remote";

// The product is of `kind` while the scope lasts.
class ProductKindScope {
 public:
  explicit ProductKindScope(u16 kind) {
    tProductInfo* previous = nullptr;
    int wasSet = 0;
    updGetInfo(&previous, &wasSet);
    m_kept = *previous;
    tProductInfo product = m_kept;
    product.productKind = kind;
    product.isServer = 0;
    product.isServerSide = 0;
    updSetInfo(&product);
  }
  ~ProductKindScope() { updSetInfo(&m_kept); }
  ProductKindScope(const ProductKindScope&) = delete;
  ProductKindScope& operator=(const ProductKindScope&) = delete;

 private:
  tProductInfo m_kept;
};

class OptionsLocalCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    setOptionsConfigurationFolder(folder.root().c_str());
    client = new COptionsMgrClient;
  }
  void TearDown() override {
    client->ExternalRelease();
    setOptionsConfigurationFolder(nullptr);
  }
  // The options as the server hands them to the caller: shared record
  // views, and the caller's own record views and recently-used lists.
  static CInterfacePtr<IPack> serverOptions() {
    CInterfacePtr<IPack> options = recordPack();
    CInterfacePtr<IPack> shared = recordPack();
    shared->putPack("RCVW"_4cc, setListOf({namedSet("Portraits", 1)}));
    options->putPack("SSET"_4cc, shared);
    options->putString("CUID"_4cc, CXString(kCallerUID));
    CInterfacePtr<IPack> user = recordPack();
    user->putString("UUID"_4cc, CXString(kCallerUID));
    user->putPack("RCVW"_4cc, setListOf({namedSet("Mine", 2)}));
    user->putPack("MLRU"_4cc, listPack());
    CInterfacePtr<IPack> users = listPack();
    users->appendPack(user);
    options->putPack("USRS"_4cc, users);
    return options;
  }
  // The shared folder or the local user's.
  static CInterfacePtr<IFileRef> ownFolder(bool shared) {
    CXString login, uid;
    CInterfacePtr<IFileRef> found;
    bool created = false;
    EXPECT_EQ(1, COptionsMgr::getUserName(nullptr, &login));
    EXPECT_EQ(1, scGetUserUIDByName(&login, &uid));
    EXPECT_EQ(1, shared ? getOptionsServerRef(CXString(), &found)
                        : getOptionsUserRef(uid, CXString(), true, &found, &created));
    return found;
  }
  // The record view sets stored there.
  static std::string recordViewSets(bool shared) {
    CInterfacePtr<IPack> parent = recordPack();
    CInterfacePtr<IPack> list;
    CInterfacePtr<IFileRef> in = ownFolder(shared);
    if (!in || !readPack(in, CXString("RecordViewSets.xml"), parent, "RCVW"_4cc, false, false, false) ||
        comFailed(parent->getPack("RCVW"_4cc, &list))) {
      uerResetError();
      return "none";
    }
    return describeSets(list);
  }
  static bool localFileExists(const char* name) {
    CXString path;
    CInterfacePtr<IFileRef> in = ownFolder(false);
    return in && !comFailed(in->getNativePath(&path)) && std::filesystem::exists(path.getUTF8String() + "/" + name);
  }

  TestFolder folder;
  COptionsMgrClient* client = nullptr;
};

TEST_F(OptionsLocalCopyTest, TheCrossPlatformClientWritesTheSharedAndTheCallersSetsAsTheLocalUsers) {
  const ProductKindScope product(kupdKindPellarClient);
  ASSERT_EQ(1, client->copyOptionsToLocalUser(serverOptions())) << takeError();
  EXPECT_EQ("Portraits=1", recordViewSets(true));
  EXPECT_EQ("Mine=2", recordViewSets(false));
  EXPECT_TRUE(localFileExists("LRU.xml")) << "written though empty";
}

TEST_F(OptionsLocalCopyTest, AnyOtherProductIsRefusedAndNothingIsWritten) {
  const ProductKindScope product(kupdKindDesktopClient);
  EXPECT_EQ(0, client->copyOptionsToLocalUser(serverOptions()));
  EXPECT_EQ(4u, takeError());
  EXPECT_FALSE(std::filesystem::exists(folder.root() + "/Options"));
}

}  // namespace

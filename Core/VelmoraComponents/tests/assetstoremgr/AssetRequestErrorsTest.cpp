// Requests that lack what they must carry, sent to the asset-store
// manager's message sink and to an asset-access server over a plain file
// (LoopbackTarget.h): each fails with its error recorded (6, the pack's own
// 1003 for an item it lacks, 11 for a permission no users catalog here
// can answer), so that the peer learns why instead of getting a bare
// failure.

#include "AssetObjTestSupport.h"
#include "IMessageSink.h"
#include "LoopbackTarget.h"
#include "assetstoremgr/AssetAccessKeys.h"
#include "assetstoremgr/AssetAccessServer.h"

namespace {

class AssetRequestErrorsTest : public AssetObjTest {};

CInterfacePtr<IPack> packWith(std::initializer_list<std::pair<u32, _GUID>> guids,
                              std::initializer_list<std::pair<u32, const char*>> texts = {}) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  for (const auto& [key, value] : guids) pack->putGUID(key, value);
  for (const auto& [key, value] : texts) pack->putString(key, CXString(value));
  return pack;
}

TEST_F(AssetRequestErrorsTest, ARequestWithoutItsItemsFailsWithItsErrorRecorded) {
  struct tCase {
    const char* name;
    bool toManager;
    u32 code;
    CInterfacePtr<IPack> request;
    unsigned error = 6;
  };
  withAssets({}, [](tAssets& assets) {
    const tCase cases[] = {
        {"an asset access without a request", true, "gAss"_4cc, {}},
        {"an asset access without its reference list", true, "gAss"_4cc, packWith({})},
        {"a module message without its bytes", true, "Send"_4cc, packWith({{"ASID"_4cc, kSecondFileRefStore}})},
        {"a server action without its module", true, "DSAA"_4cc, packWith({})},
        {"a server action without the caller's asset", true, "DSAA"_4cc, packWith({{"ASID"_4cc, kRefProcessor}})},
        {"a permission question without the permission", true, "CPrm"_4cc, packWith({}, {{"UNam"_4cc, "ann"}})},
        {"a permission question where no server knows the user", true, "CPrm"_4cc,
         packWith({}, {{"UNam"_4cc, "ann"}, {"Perm"_4cc, "CanCatalog"}}), 11},
        {"a preview without a request", false, kRemotePreviewCode, {}},
        {"a preview without its kind", false, kRemotePreviewCode, packWith({}), 1003},
        {"the host of a plain file", false, kHostCode, {}},
    };
    CInterfacePtr<IMessageSink> manager;
    ASSERT_EQ(0, assets.manager->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&manager)));
    CInterfacePtr<IPack> creationPack;
    CInterfacePtr<IUnknown> object;
    CInterfacePtr<IMessageSink> access;
    ASSERT_EQ(1, CAssetAccessServer::createInstance(assets.file((assets.folder / "doc.pdf").string()), assets.manager,
                                                    &creationPack, &object));
    ASSERT_TRUE(interfaceOf(object, IID_IMessageSink, &access));
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      CInterfacePtr<IPack> reply;
      CInterfacePtr<ITarget> handedOut;
      EXPECT_EQ(kcomFailure, LoopbackTarget::to(c.toManager ? manager : access)
                                 ->sendAndWait(c.code, c.request, nullptr, &reply, &handedOut, 1000));
      EXPECT_EQ(c.error, takeError());
      EXPECT_FALSE(handedOut);
    }
  });
}

}  // namespace

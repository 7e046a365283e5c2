// The vault protocol layer: packs carried in streams as the two halves
// exchange them, optional strings, the same-asset rule, and the lock and
// permission each request number asks of the server.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IVaultStoreAssetAccess.h"
#include "VaultProtocol.h"
#include "VaultTestSupport.h"
#include "VaultUtils.h"
#include "comsComponentsFactory.h"

namespace vault_utils_test {

using vault_test::Pack;
using vault_test::takeError;
using vault_test::text;

CInterfacePtr<IDataStream> streamWith(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

std::string contentOf(IDataStream* stream) {
  u64 size = 0;
  stream->getSize(&size);
  std::string bytes(size, '\0');
  stream->setPos(0);
  if (size) stream->read(bytes.data(), size);
  return bytes;
}

TEST(VaultPackStreams, AStreamHoldsExactlyOnePackInStoredOrder) {
  // A stream used before for something longer: the pack must not be
  // followed by the old bytes.
  CInterfacePtr<IDataStream> stream = streamWith(std::string(500, 'x'));
  Pack request;
  request.putLong(kvkRequestID, kVaultGetMaxVersion).put(kvkName, "Report.pdf").putInt64(kvkSize, 1ll << 40);
  ASSERT_EQ(1, vuPackToStream(request.pack, stream));
  EXPECT_EQ("Report.pdf", request.string(kvkName)) << "the writer's pack is in host order again";

  const std::string stored = contentOf(stream);
  u32 size = 0;
  upkGetSize(request.pack, &size);
  EXPECT_EQ(size + 4, stored.size());
  EXPECT_EQ("reco", stored.substr(0, 4));
  EXPECT_EQ(std::string("\0\0\0\3", 4), stored.substr(4, 4)) << "item count, big-endian";

  unsigned char** read = nullptr;
  ASSERT_EQ(1, vuStreamToNewPack(stream, &read));
  CPackOwner owner(read);
  int32 id = -1;
  int64 big = 0;
  CXString name;
  ASSERT_EQ(1, upkRecGetLong(read, kvkRequestID, &id));
  ASSERT_EQ(1, upkRecGetInt64(read, kvkSize, &big));
  ASSERT_EQ(1, upkRecGetCXString(read, kvkName, &name));
  EXPECT_EQ(kVaultGetMaxVersion, id);
  EXPECT_EQ(1ll << 40, big);
  EXPECT_EQ("Report.pdf", name.getUTF8String());
}

TEST(VaultPackStreams, ANewMemoryStreamCarriesThePack) {
  Pack answer;
  answer.putLong(kvkVersion, 7);
  IDataStream* stream = nullptr;
  ASSERT_EQ(1, vuPackToNewStream(answer.pack, &stream));
  CInterfacePtr<IDataStream> held;
  held = stream;
  stream->Release();
  unsigned char** read = nullptr;
  ASSERT_EQ(1, vuStreamToNewPack(held, &read));
  CPackOwner owner(read);
  int32 version = 0;
  EXPECT_EQ(1, upkRecGetLong(read, kvkVersion, &version));
  EXPECT_EQ(7, version);
}

TEST(VaultPackStreams, BytesThatAreNoPackFailWithoutAPack) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty stream", ""},
      {"shorter than a type word", "rec"},
      {"record without its count", "reco"},
      {"item longer than the pack", std::string("reco\0\0\0\1\0\0\1\0MsIDLong\0\0\0\4", 24)},
      {"unknown type", std::string("zzzz\0\0\0\0", 8)},
  };
  for (const auto& c : cases) {
    CInterfacePtr<IDataStream> stream = streamWith(c.bytes);
    unsigned char* sentinel = nullptr;
    unsigned char** read = &sentinel;
    EXPECT_EQ(0, vuStreamToNewPack(stream, &read)) << c.what;
    EXPECT_EQ(&sentinel, read) << c.what << ": nothing handed out";
    takeError();
  }
}

TEST(VaultPackStrings, OptionalAndRequiredStrings) {
  Pack pack;
  pack.put(kvkName, "x.tif");
  const struct {
    u32 key;
    int lookFirst;
    int emptyIfMissing;
    int result;
    const char* value;
    bool recordsError;
  } cases[] = {
      {kvkName, 0, 0, 1, "x.tif", false},
      {kvkName, 1, 0, 1, "x.tif", false},
      {kvkSubFolder, 0, 1, 0, "before", true},
      {kvkSubFolder, 1, 1, 1, "", false},
      {kvkSubFolder, 1, 0, 0, "before", false},
  };
  for (const auto& c : cases) {
    CXString out("before");
    EXPECT_EQ(c.result, vuGetStringFromPack(pack.pack, c.key, c.lookFirst, c.emptyIfMissing, &out))
        << c.lookFirst << c.emptyIfMissing;
    EXPECT_EQ(c.value, out.getUTF8String()) << c.lookFirst << c.emptyIfMissing;
    EXPECT_EQ(c.recordsError ? 1003u : 0u, takeError()) << c.lookFirst << c.emptyIfMissing;
  }
}

TEST(VaultAddresses, StripPortNumber) {
  EXPECT_EQ("host", stripPortNumber(text("host:2000")).getUTF8String());
  EXPECT_EQ("host", stripPortNumber(text("host")).getUTF8String());
  EXPECT_EQ("", stripPortNumber(text(":1")).getUTF8String());
}

TEST(VaultAddresses, SameAssetComparesServersLooselyAndNamesExactly) {
  struct Address {
    const char* server;
    const char* alternate;
    const char* exclusive;
    const char* subDir;
    const char* name;
  };
  const struct {
    const char* what;
    Address a, b;
    bool same;
  } cases[] = {
      {"identical", {"srv", "", "", "sub", "x.tif"}, {"srv", "", "", "sub", "x.tif"}, true},
      {"server case and port", {"SRV:8080", "", "", "", "x"}, {"srv", "", "", "", "x"}, true},
      {"alternate of one is server of other", {"a", "10.0.0.1", "", "", "x"}, {"10.0.0.1:9", "b", "", "", "x"}, true},
      {"alternates match", {"a", "alt", "", "", "x"}, {"b", "ALT", "", "", "x"}, true},
      {"no server matches", {"a", "b", "", "", "x"}, {"c", "d", "", "", "x"}, false},
      {"name case differs", {"srv", "", "", "", "X.tif"}, {"srv", "", "", "", "x.tif"}, false},
      {"sub-folder case differs", {"srv", "", "", "Sub", "x"}, {"srv", "", "", "sub", "x"}, false},
      {"exclusive stands for sub-folder", {"srv", "", "Ex", "", "x"}, {"srv", "", "", "Ex", "x"}, true},
      {"sub-folder stands for exclusive", {"srv", "", "", "Ex", "x"}, {"srv", "", "Ex", "", "x"}, true},
      {"exclusive with its own sub-folder", {"srv", "", "Ex", "s", "x"}, {"srv", "", "", "Ex", "x"}, false},
      {"different sub-folders", {"srv", "", "", "a", "x"}, {"srv", "", "", "b", "x"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.same, vuIsSameAsset(text(c.a.server), text(c.a.alternate), text(c.a.exclusive), text(c.a.subDir),
                                    text(c.a.name), text(c.b.server), text(c.b.alternate), text(c.b.exclusive),
                                    text(c.b.subDir), text(c.b.name)))
        << c.what;
  }
}

TEST(VaultRequests, WritingRequestsTakeTheLockForWriting) {
  const int32 writers[] = {1, 2, 6, 8, 9, 11, 12, 14, 20, 21, 26, 27, 28, 29};
  for (int32 request = -1; request <= kVaultRequestCount + 1; ++request) {
    const bool writes = std::find(std::begin(writers), std::end(writers), request) != std::end(writers);
    EXPECT_EQ(writes, vaultRequestWritesLock(request)) << request;
  }
  EXPECT_EQ(0u, vaultRequestPermission(kVaultVerifyUser));
  EXPECT_EQ(6u, vaultRequestPermission(kVaultSetServerSettings));
  EXPECT_EQ(6u, vaultRequestPermission(kVaultSetFolderInfo));
  EXPECT_EQ(1u, vaultRequestPermission(kVaultReadAssetStream));
  EXPECT_EQ(0u, vaultRequestPermission(kVaultRequestCount));
}

}  // namespace vault_utils_test

namespace vault_asset_info_test {

using vault_test::text;

// A vault asset's access offering the extensions a test names.
class VaultAccess final : public CAssetAccessStub,
                          public IVault_StoreAssetAccess,
                          public IVault_StoreAssetAcces2,
                          public IVault_StoreAssetAcces3,
                          public IVault_StoreAssetAcces4 {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IVault_StoreAssetAccess && vault) *out = static_cast<IVault_StoreAssetAccess*>(this);
    if (iid == IID_IVault_StoreAssetAcces2 && alternate) *out = static_cast<IVault_StoreAssetAcces2*>(this);
    if (iid == IID_IVault_StoreAssetAcces3 && subDir) *out = static_cast<IVault_StoreAssetAcces3*>(this);
    if (iid == IID_IVault_StoreAssetAcces4 && exclusive) *out = static_cast<IVault_StoreAssetAcces4*>(this);
    if (!*out) return kcomNoInterface;
    ++references;
    return kcomSuccess;
  }
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }
  int hasDataStream() override { return 1; }

  tResultCode getServerName(unsigned short** name) override { return give("srv:2000", name); }
  tResultCode getUserName(unsigned short** name) override { return give("anna", name); }
  tResultCode getAssetName(unsigned short** name) override { return give("x.tif", name); }
  tResultCode getVersion(u32*) override { return kcomNotImplemented; }
  tResultCode setServerName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setUserName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setAssetName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setVersion(u32) override { return kcomNotImplemented; }
  tResultCode getMaxVersion(u32*) override { return kcomNotImplemented; }
  tResultCode getAlternateServerName(unsigned short** name) override { return give("10.0.0.9", name); }
  tResultCode getSubDirName(unsigned short** name) override { return give("Sub", name); }
  tResultCode setSubDirName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode getExclusiveSubDirName(unsigned short** name) override {
    return failingExclusive ? kcomFailure : give("Ex", name);
  }
  tResultCode setExclusiveSubDirName(unsigned short*) override { return kcomNotImplemented; }

  bool vault = true, alternate = false, subDir = false, exclusive = false, failingExclusive = false;
  u32 references = 1;

 private:
  static tResultCode give(const char* value, unsigned short** out) {
    return CXString(value).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
};

TEST(VaultAssetInfo, AnAccessTellsItsAddressThroughWhatItOffers) {
  const struct {
    const char* what;
    bool vault, alternate, subDir, exclusive, failing;
    int result, isVault;
    const char* address;  // server|alternate|exclusive|sub-folder|name
  } cases[] = {
      {"no vault asset", false, false, false, false, false, 1, 0, "-|-|-|-|-"},
      {"the first interface only", true, false, false, false, false, 1, 1, "srv:2000|srv:2000|||x.tif"},
      {"every extension", true, true, true, true, false, 1, 1, "srv:2000|10.0.0.9|Ex|Sub|x.tif"},
      {"a sub-folder alone", true, false, true, false, false, 1, 1, "srv:2000|srv:2000||Sub|x.tif"},
      {"a failing getter", true, true, true, true, true, 0, 1, nullptr},
  };
  for (const auto& c : cases) {
    VaultAccess access;
    access.vault = c.vault;
    access.alternate = c.alternate;
    access.subDir = c.subDir;
    access.exclusive = c.exclusive;
    access.failingExclusive = c.failing;
    CXString server("-"), alternate("-"), exclusive("-"), subDir("-"), name("-");
    int isVault = -1;
    EXPECT_EQ(c.result, vuGetVaultAssetInfo(&access, &isVault, &server, &alternate, &exclusive, &subDir, &name))
        << c.what;
    EXPECT_EQ(c.isVault, isVault) << c.what;
    if (c.address) {
      EXPECT_EQ(c.address, (server + "|" + alternate + "|" + exclusive + "|" + subDir + "|" + name).getUTF8String())
          << c.what;
    }
    EXPECT_EQ(1u, access.references) << c.what << ": every reference taken is given back";
  }
}

}  // namespace vault_asset_info_test

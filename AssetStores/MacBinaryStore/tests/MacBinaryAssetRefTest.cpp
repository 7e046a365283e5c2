// The reference to a contained file: its stored pack, loading and saving
// through streams, and resolving it against a container. The display text,
// which comes from the module's resources, is checked with the store.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "MacBinaryAssetRef.h"
#include "MacBinaryStore.h"
#include "MacBinaryTestAssets.h"
#include "TestStreams.h"
#include "uStringUtils.h"

namespace mac_binary_asset_ref_test {

// Highest byte first: 1 becomes 0, 0, 0, 1. The list of characters keeps the zero bytes that a
// string literal would end at.
std::string be32(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

// One stored item: length, key, type, data, zero bytes up to 4.
std::string item(const char* key, const char* type, const std::string& data) {
  // The stored length leaves out the padding. The outer remainder matters for data that already
  // fits: 10 bytes get 2 zeros, while 8 bytes get (4 - 0) % 4 = 0 and not 4.
  return be32(u32(data.size())) + key + type + data + std::string((4 - data.size() % 4) % 4, '\0');
}

std::string record(const std::string& items, u32 count) { return std::string("reco") + be32(count) + items; }

// The pack of a reference to `name` (ASCII), as stored: a nested record's
// item holds its count and items, its type being the item's.
std::string storedPack(const std::string& name) {
  std::string units;
  // Each character becomes a 16-bit unit, high byte first, so "a.bin" takes 10 bytes.
  for (char c : name) units += std::string{0, c};
  // For "a.bin" the inner item has 12 bytes of head, 10 of data and 2 of padding. With the count
  // of 4 bytes before it, the outer item's length is 28.
  return record(item("MacB", "reco", be32(1) + item("FNam", "UChr", units)), 1);
}

class MacBinaryRef : public testing::Test {
 protected:
  // The fixture keeps the creation reference for the whole test; TearDown gives it back.
  void SetUp() override { ref = new CMacBinaryAssetRef; }
  void TearDown() override { ref->ExternalRelease(); }

  IAssetRef* asRef() {
    IAssetRef* answer = nullptr;
    EXPECT_EQ(kcomSuccess, ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(&answer)));
    // Gives back the reference at once and returns a borrowed pointer. It stays valid because the
    // fixture still holds the object, so callers must not release it.
    answer->Release();
    return answer;
  }
  tResultCode load(const std::string& bytes) {
    // The stream is gone when this returns, so later checks work on what the reference took from
    // it.
    MemoryStream stream;
    stream.bytes = bytes;
    return ref->loadFromStream(&stream);
  }
  std::string saved() {
    MemoryStream stream;
    EXPECT_EQ(kcomSuccess, ref->saveToStream(&stream));
    return stream.bytes;
  }

  CMacBinaryAssetRef* ref = nullptr;
};

TEST_F(MacBinaryRef, ANameIsStoredAsTheMacBinaryPartAndSavedExactlyOverALongerStream) {
  const unsigned short name[] = {'a', '.', 'b', 'i', 'n', 0};
  ASSERT_EQ(kcomSuccess, ref->initialize(name));
  MemoryStream stream;
  // Longer than the pack, so bytes left over from the old content would break the comparison.
  stream.bytes = std::string(500, 'x');
  ASSERT_EQ(kcomSuccess, ref->saveToStream(&stream));
  EXPECT_EQ(storedPack("a.bin"), stream.bytes);
  _GUID store = IID_IUnknown;
  ASSERT_EQ(kcomSuccess, asRef()->getAssetStoreCLSID(&store));
  EXPECT_TRUE(store == CLSID_MacBinaryStore);
  int same = 0;
  EXPECT_EQ(kcomNotImplemented, asRef()->isSameAsset(asRef(), tAssetResolvingMode(0), &same));
}

TEST_F(MacBinaryRef, ANullNameMakesNoPackSoNothingCanBeSavedShownOrResolved) {
  // Initialising with null succeeds; the missing pack shows up later, as a failure of the calls
  // that need it.
  ASSERT_EQ(kcomSuccess, ref->initialize(nullptr));
  MemoryStream stream;
  EXPECT_EQ(kcomFailure, ref->saveToStream(&stream));
  unsigned short* kind = nullptr;
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomFailure, ref->getDisplayString(&kind, &name));
  EXPECT_EQ(nullptr, kind);
  EXPECT_EQ(nullptr, name);
  // A valid container, so the failure to resolve comes from the missing pack alone.
  MemoryHost host(containerBytes({}));
  IAssetAccess* access = nullptr;
  EXPECT_EQ(kcomFailure, ref->getAccess(&host, &access));
  EXPECT_EQ(nullptr, access);
}

TEST_F(MacBinaryRef, LoadingTakesOnlyAPackWithTheMacBinaryPartAndKeepsTheOldOneOtherwise) {
  ASSERT_EQ(kcomSuccess, load(storedPack("first")));
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"a pack without 'MacB'", record(item("Unix", "text", "/a/b"), 1)},
      {"a damaged pack", record(item("MacB", "reco", "xx"), 2)},
      {"a list pack", std::string("list") + be32(0)},
      {"no bytes", ""},
  };
  for (const auto& r : refused) EXPECT_EQ(kcomFailure, load(r.bytes)) << r.what;
  // One check after the four refused loads is enough: had one of them replaced the pack, "first"
  // would no longer be saved.
  EXPECT_EQ(storedPack("first"), saved());
  ASSERT_EQ(kcomSuccess, load(storedPack("second")));
  EXPECT_EQ(storedPack("second"), saved());
}

TEST_F(MacBinaryRef, ResolvingOpensTheFileOfTheContainerGivenWhateverNameIsStored) {
  // The stored name matches nothing in the host, whose file is called "Picture"; the container
  // handed in decides what is opened.
  ASSERT_EQ(kcomSuccess, load(storedPack("other name")));
  MemoryHost host(containerBytes({}));
  CInterfacePtr<IAssetAccess> access;
  ASSERT_EQ(kcomSuccess, asRef()->getAccess(5, &host, &access));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, access->getNameInContainer(&name));
  EXPECT_EQ("Picture", CXString(name).getUTF8String());
  uStringDispose(name);
  access = nullptr;
  MemoryHost plain(std::string(300, '\0'));
  EXPECT_EQ(kcomFailure, ref->getAccess(&plain, &access)) << "a host that fails the format test";
  EXPECT_EQ(kcomFailure, ref->getAccess(nullptr, &access));
  // Neither the access that was released nor the refused attempts leave a reference to a host.
  EXPECT_EQ(0u, host.held() + plain.held());
}

}  // namespace mac_binary_asset_ref_test

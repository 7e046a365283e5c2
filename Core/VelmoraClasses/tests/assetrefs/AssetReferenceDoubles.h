// Store modules whose references are the short byte string that names a
// file, for the asset-reference tests: the POSIX file store (the native
// part), a store whose references tell an asset type (IAssetRef4), and one
// whose references embed another store's reference (IAssetReferenceParts).
// A reference's label is its store's name and its location the bytes;
// `failingTexts` makes the texts of a reference with those bytes fail.

#ifndef VELMORA_CLASSES_TESTS_ASSET_REFERENCE_DOUBLES_H
#define VELMORA_CLASSES_TESTS_ASSET_REFERENCE_DOUBLES_H

#include <map>
#include <string>
#include <vector>

#include "CXString.h"
#include "IAssetRef.h"
#include "IDataStream.h"
#include "session/AssetStoreDoubles.h"

struct tRefStoreTraits {
  const char* name;
  _GUID storeID;
  // The asset type its references tell; none (no IAssetRef4) when absent.
  bool typed = false;
  _GUID assetType = {};
  // The store of the reference its references embed ("inside <bytes>").
  const tRefStoreTraits* embedded = nullptr;
  std::string failingTexts;
};

class TestStoreRef : public CTestCounted<IAssetRef>, public IAssetRef4, public IAssetReferenceParts {
 public:
  TestStoreRef(const tRefStoreTraits* traits, std::string bytes)
      : CTestCounted(IID_IAssetRef), bytes(std::move(bytes)), m_traits(traits) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IAssetRef4 && m_traits->typed) *out = static_cast<IAssetRef4*>(this);
    if (iid == IID_IAssetReferenceParts && m_traits->embedded) *out = static_cast<IAssetReferenceParts*>(this);
    if (!*out) return CTestCounted::QueryInterface(iid, out);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }

  tResultCode isSameAsset(IAssetRef*, tAssetResolvingMode, int*) override { return kcomNotImplemented; }
  tResultCode getAssetStoreCLSID(_GUID* id) override {
    *id = m_traits->storeID;
    return kcomSuccess;
  }
  tResultCode saveToStream(IDataStream* stream) override {
    return comFailed(stream->setSize(bytes.size())) || comFailed(stream->setPos(0)) ||
                   (!bytes.empty() && comFailed(stream->write(bytes.data(), bytes.size())))
               ? kcomFailure
               : kcomSuccess;
  }
  tResultCode loadFromStream(IDataStream* stream) override {
    u64 size = 0;
    if (comFailed(stream->getSize(&size)) || comFailed(stream->setPos(0))) return kcomFailure;
    std::string read(size, '\0');
    if (size && comFailed(stream->read(read.data(), size))) return kcomFailure;
    bytes = read;
    return kcomSuccess;
  }
  tResultCode getDisplayString(unsigned short** label, unsigned short** location) override {
    *label = *location = nullptr;
    if (bytes == m_traits->failingTexts) return kcomFailure;
    return CXString(m_traits->name).getNewUString(label) && CXString(bytes.c_str()).getNewUString(location)
               ? kcomSuccess
               : kcomFailure;
  }
  tResultCode getAccess(int, IAssetAccess*, IAssetAccess**) override { return kcomNotImplemented; }

  tResultCode getAssetType(_GUID* type) override {
    *type = m_traits->assetType;
    return kcomSuccess;
  }
  tResultCode getEmbeddedAssetRef(const _GUID& storeID, IAssetRef** ref) override;

  std::string bytes;

 private:
  void released(u32 count) override {
    if (!count) delete this;
  }
  const tRefStoreTraits* m_traits;
};

// A store module making TestStoreRef references from the bytes it is given.
class RefStoreModule : public TestStoreModule {
 public:
  RefStoreModule(TestAssetStore* store, tRefStoreTraits traits)
      : TestStoreModule(store, kURLStore, traits.name), traits(std::move(traits)) {}

  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override {
    TestStoreRef* const made = new TestStoreRef(&traits, std::string());
    if (comFailed(made->loadFromStream(stream))) {
      made->Release();
      return kcomFailure;
    }
    *ref = made;
    return kcomSuccess;
  }

  tRefStoreTraits traits;
};

inline tResultCode TestStoreRef::getEmbeddedAssetRef(const _GUID& storeID, IAssetRef** ref) {
  *ref = nullptr;
  if (!(storeID == m_traits->embedded->storeID)) return kcomFailure;
  *ref = new TestStoreRef(m_traits->embedded, "inside " + bytes);
  return kcomSuccess;
}

#endif  // VELMORA_CLASSES_TESTS_ASSET_REFERENCE_DOUBLES_H

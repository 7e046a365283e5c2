// A fake asset for tests: a folder (hasDataStream answers 1, as the file
// stores answer for folders) or a plain file, with named children and an
// extension. It counts its references, so that a test can see them all
// given back; the test owns the objects.

#ifndef ORVANLIB_TESTS_FAKE_ASSET_ACCESS_H
#define ORVANLIB_TESTS_FAKE_ASSET_ACCESS_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "CXString.h"
#include "AssetAccessStub.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "uerErrors.h"

class FakeAssetAccess : public CAssetAccessStub {
 public:
  FakeAssetAccess(bool folder, const std::u16string& extension) : folder_(folder), extension_(extension) {}
  virtual ~FakeAssetAccess() = default;

  // Adds a child and returns it.
  FakeAssetAccess* add(const std::u16string& name, bool folder = false, const std::u16string& extension = u"") {
    auto& child = children_[name];
    child = std::make_unique<FakeAssetAccess>(folder, extension);
    return child.get();
  }

  // References handed out and not yet released, in this asset's tree.
  int outstanding() const {
    int count = references_;
    for (const auto& [name, child] : children_) count += child->outstanding();
    return count;
  }

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return u32(++references_); }
  u32 Release() override { return u32(--references_); }

  int hasDataStream() override { return folder_ ? 1 : 0; }
  tResultCode getFileNameExtension(unsigned short** out) override {
    const CXString text(reinterpret_cast<const unsigned short*>(extension_.c_str()));
    return text.getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess*, IAssetAccess** out) override {
    *out = nullptr;
    const auto found = children_.find(reinterpret_cast<const char16_t*>(name));
    if (!(relation == ID_AssetRelationContains) || found == children_.end()) {
      uerNoError(2008);
      return kcomFailure;
    }
    found->second->AddRef();
    *out = found->second.get();
    return kcomSuccess;
  }

 private:
  bool folder_;
  std::u16string extension_;
  std::map<std::u16string, std::unique_ptr<FakeAssetAccess>> children_;
  int references_ = 0;
};

// A file asset whose data stream is `stream`.
class StreamAsset : public FakeAssetAccess {
 public:
  explicit StreamAsset(IDataStream* stream) : FakeAssetAccess(false, u""), m_stream(stream) {}
  tResultCode getDataStream(int flags, IDataStream** out) override {
    EXPECT_EQ(0, flags);
    m_stream->AddRef();
    *out = m_stream;
    return kcomSuccess;
  }

 private:
  IDataStream* m_stream;
};

#endif  // ORVANLIB_TESTS_FAKE_ASSET_ACCESS_H

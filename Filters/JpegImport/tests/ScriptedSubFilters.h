// What the write-back tests of the raster filters share: a filter class
// whose temporary assets and sub-filter calls are recorded and whose
// sub-filters answer with bytes the test chooses, as the filter manager
// would route the calls to the real sub-filters; a stream whose write
// fails part way; and the output of a command-line tool that reads the
// written file.

#ifndef JPEG_IMPORT_TESTS_SCRIPTED_SUB_FILTERS_H
#define JPEG_IMPORT_TESTS_SCRIPTED_SUB_FILTERS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CommandOutput.h"
#include "FilterModule.h"
#include "IDataStream.h"
#include "SubFilterClassIDs.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

// The whole stream; "<none>" or "<unread>" when it cannot be read.
inline std::string bytesOf(IDataStream* stream) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return "<none>";
  std::string bytes(size, '\0');
  return stream->read(bytes.data(), size) == kcomSuccess ? bytes : "<unread>";
}

// A stream over another whose write that would pass `failingAfter`
// written bytes writes the bytes that fit and fails, and whose size change
// fails when `failingSize` is set; each fault happens once, so that the
// filter's undo can write.
class CFaultyStream final : public CTestCounted<IDataStream> {
 public:
  explicit CFaultyStream(CInterfacePtr<IDataStream> inner) : CTestCounted(IID_IUnknown), m_inner(std::move(inner)) {}
  // Over a memory stream of the components holding `bytes`.
  explicit CFaultyStream(const std::string& bytes) : CTestCounted(IID_IUnknown) {
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&m_inner));
    EXPECT_EQ(kcomSuccess, m_inner->write(bytes.data(), bytes.size()));
  }

  int32 getSize(u64* size) override { return m_inner->getSize(size); }
  int32 setSize(u64 size) override {
    if (failingSize) {
      failingSize = false;
      return kcomFailure;
    }
    return m_inner->setSize(size);
  }
  int32 getPos(u64* position) override { return m_inner->getPos(position); }
  int32 setPos(u64 position) override { return m_inner->setPos(position); }
  int32 movePos(int64 distance) override { return m_inner->movePos(distance); }
  int32 read(void* buffer, u64 count) override { return m_inner->read(buffer, count); }
  int32 write(const void* buffer, u64 count) override {
    if (failingAfter && written + count > *failingAfter) {
      const u64 part = *failingAfter - written;
      failingAfter.reset();
      if (part) m_inner->write(buffer, part);
      written += part;
      return kcomFailure;
    }
    written += count;
    return m_inner->write(buffer, count);
  }
  int32 flush() override { return m_inner->flush(); }

  std::optional<u64> failingAfter;
  bool failingSize = false;
  u64 written = 0;

 private:
  void released(u32) override {}

  CInterfacePtr<IDataStream> m_inner;
};

// The base of the tests' file assets: an asset on the test's stack that
// also offers IAssetAccess4, records the dates set on it (setDates does the
// setting, as its subclass can), and provides nothing else of it.
class CDatedAssetStub : public CAssetAccessStub, public IAssetAccess4 {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IAssetAccess4) *out = static_cast<IAssetAccess4*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }

  tResultCode rename(unsigned short*, int) override { return kcomNotImplemented; }
  tResultCode copyFrom(IAssetAccess*, const u64&) override { return kcomNotImplemented; }
  using CAssetAccessStub::copyFrom;
  tResultCode setAssetDates(const u32& created, const u32& modified) override {
    datesSet.push_back({created, modified});
    return setDates(created, modified);
  }
  tResultCode getExternalMetadataContainer(IAssetAccess**) override { return kcomNotImplemented; }

  std::vector<std::pair<u32, u32>> datesSet;

 protected:
  virtual tResultCode setDates(u32, u32) { return kcomSuccess; }
};

// A temporary asset over one memory stream: what a sub-filter writes into
// it is there when it is read again, unless `refusing` makes every open
// fail.
class CScriptedAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CScriptedAsset(const std::string& bytes) : CTestCounted(IID_IAssetAccess) {
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&m_stream));
    EXPECT_EQ(kcomSuccess, m_stream->write(bytes.data(), bytes.size()));
  }

  void replaceBytes(const std::string& bytes) {
    EXPECT_EQ(kcomSuccess, m_stream->setSize(0));
    EXPECT_EQ(kcomSuccess, m_stream->setPos(0));
    EXPECT_EQ(kcomSuccess, m_stream->write(bytes.data(), bytes.size()));
  }

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = nullptr;
    if (refusing) return kcomFailure;
    m_stream->AddRef();
    *out = m_stream;
    return m_stream->setPos(0);
  }

  bool refusing = false;

 private:
  void released(u32) override {}

  CInterfacePtr<IDataStream> m_stream;
};

// `tFilter` with its temporary assets and sub-filter calls recorded:
// writing, a sub-filter replaces the temporary asset's data by the bytes of
// `replies` for its name, or fails when `failing` names it.
template <class tFilter>
class CScriptedSubFilters : public tFilter {
 public:
  struct tCall {
    std::string subFilter;  // "XMP", "IPTC", "EXIF"
    std::string how;        // "window", "handle", "pointer" or "empty"
    std::string bytes;
    int write;
  };

  tResultCode createAssetAccessFromStream(IDataStream* data, IDataStream*, IAssetAccess** asset) override {
    return made("window", bytesOf(data), asset);
  }
  tResultCode createAssetAccessFromHdl(unsigned char** data, IDataStream*, IAssetAccess** asset) override {
    return made("handle", std::string(reinterpret_cast<const char*>(*data), ommGetHdlSize(data)), asset);
  }
  tResultCode createAssetAccessFromPtr(void* data, const u64& size, IDataStream*, IAssetAccess** asset) override {
    return made("pointer", std::string(static_cast<const char*>(data), size), asset);
  }
  tResultCode createEmptyXMPAsset(IAssetAccess** asset) override {
    return made("empty", std::string(g_kEmptyXMPPacket, kEmptyXMPPacketSize), asset);
  }
  tResultCode callSubFilterIPTC(IAssetAccess* asset, int write, IAssetInformation* info) override {
    return callSubFilter(CLSID_IPTCFilter, asset, write, info);
  }
  tResultCode callSubFilter(_GUID subFilter, IAssetAccess* asset, int write, IAssetInformation*) override {
    const std::string name = subFilter == CLSID_XMPFilter    ? "XMP"
                             : subFilter == CLSID_IPTCFilter ? "IPTC"
                             : subFilter == CLSID_EXIFFilter ? "EXIF"
                                                             : "other";
    for (size_t i = 0; i < m_assets.size(); ++i) {
      if (m_assets[i].get() != asset) continue;
      calls.push_back({name, m_made[i].first, m_made[i].second, write});
      if (!write) continue;
      if (failing == name) return kcomFailure;
      if (replies.count(name)) m_assets[i]->replaceBytes(replies[name]);
      if (refusingAfterWrite == name) m_assets[i]->refusing = true;
    }
    return kcomSuccess;
  }

  std::vector<tCall> callsTo(const std::string& subFilter) const {
    std::vector<tCall> found;
    for (const tCall& call : calls) {
      if (call.subFilter == subFilter) found.push_back(call);
    }
    return found;
  }

  std::map<std::string, std::string> replies;
  std::string failing;
  // The sub-filter whose temporary asset cannot be read after it wrote.
  std::string refusingAfterWrite;
  std::vector<tCall> calls;

 private:
  tResultCode made(const char* how, std::string bytes, IAssetAccess** asset) {
    m_made.push_back({how, bytes});
    m_assets.push_back(std::make_unique<CScriptedAsset>(bytes));
    *asset = m_assets.back().get();
    (*asset)->AddRef();
    return kcomSuccess;
  }

  std::vector<std::pair<std::string, std::string>> m_made;
  std::vector<std::unique_ptr<CScriptedAsset>> m_assets;
};

#endif  // JPEG_IMPORT_TESTS_SCRIPTED_SUB_FILTERS_H

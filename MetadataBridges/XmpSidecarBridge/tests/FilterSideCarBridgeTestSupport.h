// What the tests of the bridges that hand side-cars to the filter manager
// (the XMP side-car and THM companion bridges) share: the built bridge
// modules placed with the POSIX file store and the built JPEG, XMP and TIFF
// filters in a private library folder, the real asset-store manager loading
// them, real files in a test folder, and two doubles: a filter manager that
// records who was called with what, and an asset that counts the bytes read
// from its data and may name a side-car folder of its own.
//
// Built into VelmoraComponentsTests, whose library session and manager
// harness they need.

#ifndef FILTER_SIDE_CAR_BRIDGE_TEST_SUPPORT_H
#define FILTER_SIDE_CAR_BRIDGE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CItem.h"
#include "IAssetAccess.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "TestFolder.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"

// A host that answers IAssetStoreMgr with the real manager and IFilterMgr
// (and IFilterMgr3 when told) itself: every read and write is recorded as
// "<interface> <read|write> <side-car name>" with the information it got,
// and fails with an error raised on the thread, so that a caller that
// hides failures can be seen doing so. Lives on the test's stack.
class RecordingFilters : public IFilterMgr {
 public:
  RecordingFilters(IAssetStoreMgr* manager, bool answersFilterMgr3);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }

  tResultCode initialize(IAssetStoreMgr*, IOptions*) override;
  tResultCode countModules(unsigned int*) override;
  tResultCode getIndModuleClassID(unsigned int, _GUID*) override;
  tResultCode getModule(_GUID, IPlugInModule**) override;
  tResultCode loadFormatList() override;
  tResultCode saveFormatList() override;
  tResultCode updateFormatList() override;
  tResultCode getFilterModuleByClassID(_GUID, IPlugInModule**) override;
  tResultCode getFilterName(_GUID, unsigned int, unsigned short**) override;
  tResultCode countFormatEntries(unsigned int*) override;
  tResultCode getIndFormatEntry(unsigned int, IFormatEntry**) override;
  tResultCode moveFormatEntry(unsigned int, unsigned int) override;
  tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info) override;
  tResultCode getPreview(IAssetAccess*, _GUID, unsigned int, unsigned int, void**, IAssetAccess**) override;
  tResultCode close() override;
  tResultCode newFormatEntry() override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) override;

  struct tCall {
    std::string text;
    IAssetInformation* info;
  };
  std::vector<tCall> calls;
  u32 references = 1;

 private:
  class CFilterMgr3 : public IFilterMgr3 {
   public:
    explicit CFilterMgr3(RecordingFilters* outer) : m_outer(outer) {}
    tResultCode QueryInterface(const _GUID& iid, void** out) override { return m_outer->QueryInterface(iid, out); }
    u32 AddRef() override { return m_outer->AddRef(); }
    u32 Release() override { return m_outer->Release(); }
    tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info) override;
    tResultCode getPreview(IAssetAccess*, _GUID, unsigned int, unsigned int, void**, IAssetAccess**) override;
    tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) override;
    tResultCode removeFormatEntry(unsigned int) override;

   private:
    RecordingFilters* m_outer;
  };

  tResultCode record(const char* how, IAssetAccess* asset, IAssetInformation* info);

  IAssetStoreMgr* m_manager;
  bool m_answersFilterMgr3;
  CFilterMgr3 m_filterMgr3{this};
};

// Gives a bridge a host on the test's stack for its own lifetime, so that
// a failed assertion cannot leave the bridge holding a dead host.
class BridgeHost {
 public:
  BridgeHost(IPlugInModule* bridge, IUnknown* host) : m_bridge(bridge) {
    EXPECT_EQ(kcomSuccess, bridge->initialize(host, nullptr));
  }
  ~BridgeHost() { m_bridge->initialize(nullptr, nullptr); }
  BridgeHost(const BridgeHost&) = delete;
  BridgeHost& operator=(const BridgeHost&) = delete;

 private:
  IPlugInModule* m_bridge;
};

// A data stream over another that counts the bytes read through it.
class CountingStream final : public IDataStream {
 public:
  explicit CountingStream(IDataStream* base) : m_base(base) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override;

  int32 getSize(u64* size) override { return m_base->getSize(size); }
  int32 setSize(u64 size) override { return m_base->setSize(size); }
  int32 getPos(u64* position) override { return m_base->getPos(position); }
  int32 setPos(u64 position) override { return m_base->setPos(position); }
  int32 movePos(int64 distance) override { return m_base->movePos(distance); }
  int32 read(void* buffer, u64 count) override;
  int32 write(const void* buffer, u64 count) override { return m_base->write(buffer, count); }
  int32 flush() override { return m_base->flush(); }

  // The bytes asked for by every read so far.
  u64 bytesRead = 0;

 private:
  CInterfacePtr<IDataStream> m_base;
  u32 m_references = 1;
};

// An asset over a real one: every operation is the real asset's, except
// that its data streams count the bytes read (into `stream`, which the
// test holds) and, with a side-car folder given, it answers IAssetAccess4
// with that folder as its external-metadata container. Lives on the
// test's stack.
class CountedAsset : public IAssetAccess, public IAssetAccess4 {
 public:
  CountedAsset(IAssetAccess* real, IAssetAccess* sideCarFolder);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  tResultCode getNameInContainer(unsigned short** name) override { return m_real->getNameInContainer(name); }
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    return m_real->getMacFileInfo(type, creator);
  }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return m_real->getFileNameExtension(extension);
  }
  tResultCode deleteAsset() override { return m_real->deleteAsset(); }
  tResultCode getContainer(IAssetAccess** container) override { return m_real->getContainer(container); }
  int hasDataStream() override { return m_real->hasDataStream(); }
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override { return m_real->openAssetParser(parser); }
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                 IAssetAccess** created) override {
    return m_real->createRelatedAsset(relation, interactive, model, created);
  }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override { return m_real->isSameAsset(other, same); }
  tResultCode copyFrom(IAssetAccess* source) override { return m_real->copyFrom(source); }
  tResultCode getRsrcStream(int mode, IDataStream** stream) override { return m_real->getRsrcStream(mode, stream); }
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override {
    return m_real->getAssetDates(created, modified);
  }
  tResultCode showInContainer() override { return m_real->showInContainer(); }
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override {
    return m_real->findRelatedAssetByName(relation, name, hint, related);
  }

  tResultCode rename(unsigned short*, int) override { return kcomNotImplemented; }
  tResultCode copyFrom(IAssetAccess*, const u64&) override { return kcomNotImplemented; }
  tResultCode setAssetDates(const u32&, const u32&) override { return kcomNotImplemented; }
  tResultCode getExternalMetadataContainer(IAssetAccess** container) override;

  // The bytes read from the asset's data streams so far.
  u64 bytesRead() const;

 private:
  CInterfacePtr<IAssetAccess> m_real;
  CInterfacePtr<IAssetAccess> m_sideCarFolder;
  std::vector<CInterfacePtr<CountingStream>> m_streams;
  u32 m_references = 1;
};

class FilterSideCarBridgeTest : public AssetStoreMgrLocalesTest {
 protected:
  FilterSideCarBridgeTest();

  // Runs `body` in a session whose manager has loaded the bridge of
  // `bridge`, active, beside the POSIX file store and the filters, with
  // the format list it builds from them.
  void withBridge(const _GUID& bridge, const std::function<void()>& body);

  // A field of a test record: its global ID and type (kFieldType...).
  struct tRecordField {
    const _GUID* id;
    u32 type;
  };
  // Runs `body` with the cataloger's asset tag adding a new record of a
  // new local catalog whose fields are `fields`, all linked on adding and
  // updating, and with the record's item. REQUIRES: inside withBridge.
  void withRecord(const std::vector<tRecordField>& fields,
                  const std::function<void(IAssetInformation* tag, CItem* item)>& body);

  // The POSIX file asset of `name` in the test folder (or of `path`, when
  // it starts with "/").
  CInterfacePtr<IAssetAccess> asset(const std::string& name);
  // Writes `bytes` into `name` in the test folder.
  bool writeFile(const std::string& name, const std::string& bytes);
  std::string contentOf(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Runs a command of the test's tools (its output dropped): success.
  static bool shell(const std::string& command);

  // The name of the side-car the bridge gives for `asset` with `create`,
  // or "<none>" (the call's result then 0x80000008).
  std::string sideCarNameOf(IAssetAccess* asset, int create = 0);
  // The bridge's isExternalMetadata flag for `asset`.
  int isSideCar(IAssetAccess* asset);

  TestFolder m_folder;
  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IPlugInModule> m_plugIn;
  CInterfacePtr<IAssetMetadata> m_metadata;
  CInterfacePtr<IExternalMetadata> m_external;
  CInterfacePtr<IAssetStore> m_store;
};

#endif  // FILTER_SIDE_CAR_BRIDGE_TEST_SUPPORT_H

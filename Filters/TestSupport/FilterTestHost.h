// CFilterTestHost: the host a filter test initialises a filter with, in
// place of the asset-store manager and filter manager a filter finds
// behind its host in the application. As IFilterMgr it lists one format of
// each of three recording sub-filter doubles (RecordingSubFilter.h) under
// the class IDs of the XMP, EXIF and IPTC filters, so that the filter's
// sub-filter calls reach them; as IAssetStoreMgr it makes the temporary
// assets those calls are handed (TestStreamAsset.h) and counts them, and,
// when a test asks for it, opens the files a filter names as assets over
// them (TestFileAsset.h), keeping their paths. As
// either manager it hands out the modules a test offers it by class ID,
// as the managers hand out the modules they have loaded. Every other
// operation answers 0x80000001.
//
// The host lives on the test's stack: references are counted, never
// deleted. It keeps its sub-filters as long as it lives.

#ifndef FILTER_TEST_SUPPORT_FILTER_TEST_HOST_H
#define FILTER_TEST_SUPPORT_FILTER_TEST_HOST_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "RecordingSubFilter.h"
#include "TestFileAsset.h"

#define FILTER_TEST_HOST_ANSWER \
  { return kcomNotImplemented; }

class CFilterTestHost final : public CAssetStoreMgrStub, public IFilterMgr {
 public:
  CFilterTestHost();
  ~CFilterTestHost();
  CFilterTestHost(const CFilterTestHost&) = delete;
  CFilterTestHost& operator=(const CFilterTestHost&) = delete;

  // The host as a filter is initialised with.
  IUnknown* unknown() { return static_cast<IAssetStoreMgr*>(this); }
  // The sub-filter doubles.
  CRecordingSubFilter& xmp() { return *m_xmp; }
  CRecordingSubFilter& exif() { return *m_exif; }
  CRecordingSubFilter& iptc() { return *m_iptc; }
  // Takes the formats of `classID` off the list, as when that sub-filter
  // is not installed.
  void remove(const _GUID& classID);
  // From now on getModule of either manager gives `module` for `classID`;
  // the host holds one reference to it until it is destroyed.
  void offerModule(const _GUID& classID, IPlugInModule* module);
  // Temporary assets made so far.
  unsigned temporaryAssets() const { return m_temporaryAssets; }
  // The names temporary assets were made with, in order ("" for none).
  std::vector<std::string> temporaryAssetNames();
  // The paths createNativeFileAssetAccess opened, in order.
  std::vector<std::string> nativeFilePaths();
  // Whether createNativeFileAssetAccess opens files; else it answers
  // 0x80000001, as for filters whose tests give them other file accesses.
  std::atomic<bool> opensNativeFiles{false};
  // References beyond the test's own.
  unsigned held() const { return m_references - 1; }

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  // IAssetStoreMgr: a temporary asset over `data` and `resource`.
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                            unsigned short** macType, unsigned short** macCreator,
                                            unsigned short** extension, unsigned int* flags, unsigned int* kind,
                                            IAssetAccess** access) override;
  // IAssetStoreMgr: the file at `path` as an asset, which the host keeps
  // as long as it lives (opensNativeFiles).
  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) override;

  // IFilterMgr: the format list of the sub-filters.
  tResultCode countFormatEntries(unsigned int* count) override;
  tResultCode getIndFormatEntry(unsigned int index, IFormatEntry** entry) override;

  tResultCode initialize(IAssetStoreMgr*, IOptions*) override FILTER_TEST_HOST_ANSWER;
  using CAssetStoreMgrStub::initialize;
  tResultCode countModules(unsigned int*) override FILTER_TEST_HOST_ANSWER;
  tResultCode getIndModuleClassID(unsigned int, _GUID*) override FILTER_TEST_HOST_ANSWER;
  // The offered module with one reference added; 0x80000008 for a class ID
  // none was offered under.
  tResultCode getModule(_GUID classID, IPlugInModule** module) override;
  tResultCode getModule(const _GUID& classID, IPlugInModule** module) override;
  // The same as getModule.
  tResultCode getFilterModuleByClassID(_GUID classID, IPlugInModule** module) override;
  tResultCode loadFormatList() override FILTER_TEST_HOST_ANSWER;
  tResultCode saveFormatList() override FILTER_TEST_HOST_ANSWER;
  tResultCode updateFormatList() override FILTER_TEST_HOST_ANSWER;
  tResultCode getFilterName(_GUID, unsigned int, unsigned short**) override FILTER_TEST_HOST_ANSWER;
  tResultCode moveFormatEntry(unsigned int, unsigned int) override FILTER_TEST_HOST_ANSWER;
  tResultCode readAssetInformation(IAssetAccess*, IAssetInformation*) override FILTER_TEST_HOST_ANSWER;
  tResultCode getPreview(IAssetAccess*, _GUID, unsigned int, unsigned int, void**,
                         IAssetAccess**) override FILTER_TEST_HOST_ANSWER;
  tResultCode close() override FILTER_TEST_HOST_ANSWER;
  tResultCode newFormatEntry() override FILTER_TEST_HOST_ANSWER;
  tResultCode writeAssetInformation(IAssetInformation*, IAssetAccess*) override FILTER_TEST_HOST_ANSWER;

 private:
  tResultCode offeredModule(const _GUID& classID, IPlugInModule** module);

  CRecordingSubFilter* const m_xmp;
  CRecordingSubFilter* const m_exif;
  CRecordingSubFilter* const m_iptc;
  std::mutex m_lock;
  std::vector<IFormatEntry*> m_entries;                     // one reference each
  std::vector<std::pair<_GUID, IPlugInModule*>> m_modules;  // one reference each
  std::vector<std::unique_ptr<CTestFileAsset>> m_files;
  std::vector<std::string> m_temporaryAssetNames;
  std::atomic<unsigned> m_temporaryAssets{0};
  std::atomic<u32> m_references{1};
};

#undef FILTER_TEST_HOST_ANSWER

#endif  // FILTER_TEST_SUPPORT_FILTER_TEST_HOST_H

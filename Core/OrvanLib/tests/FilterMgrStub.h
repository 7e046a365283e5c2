// A filter manager that provides nothing: every operation of IFilterMgr
// answers 0x80000001 and hands out nothing. Test doubles of a filter's host
// derive from it, add the reference counting they need and answer the
// operations their test calls.

#ifndef ORVANLIB_TESTS_FILTER_MGR_STUB_H
#define ORVANLIB_TESTS_FILTER_MGR_STUB_H

#include "IFilterMgr.h"

#define FILTER_MGR_STUB_ANSWER \
  { return kcomNotImplemented; }

class CFilterMgrStub : public IFilterMgr {
 public:
  tResultCode initialize(IAssetStoreMgr*, IOptions*) override FILTER_MGR_STUB_ANSWER;
  tResultCode countModules(unsigned*) override FILTER_MGR_STUB_ANSWER;
  tResultCode getIndModuleClassID(unsigned, _GUID*) override FILTER_MGR_STUB_ANSWER;
  tResultCode getModule(_GUID, IPlugInModule**) override FILTER_MGR_STUB_ANSWER;
  tResultCode loadFormatList() override FILTER_MGR_STUB_ANSWER;
  tResultCode saveFormatList() override FILTER_MGR_STUB_ANSWER;
  tResultCode updateFormatList() override FILTER_MGR_STUB_ANSWER;
  tResultCode getFilterModuleByClassID(_GUID, IPlugInModule**) override FILTER_MGR_STUB_ANSWER;
  tResultCode getFilterName(_GUID, unsigned, unsigned short**) override FILTER_MGR_STUB_ANSWER;
  tResultCode countFormatEntries(unsigned*) override FILTER_MGR_STUB_ANSWER;
  tResultCode getIndFormatEntry(unsigned, IFormatEntry**) override FILTER_MGR_STUB_ANSWER;
  tResultCode moveFormatEntry(unsigned, unsigned) override FILTER_MGR_STUB_ANSWER;
  tResultCode readAssetInformation(IAssetAccess*, IAssetInformation*) override FILTER_MGR_STUB_ANSWER;
  tResultCode getPreview(IAssetAccess*, _GUID, unsigned, unsigned, void**, IAssetAccess**) override
      FILTER_MGR_STUB_ANSWER;
  tResultCode close() override FILTER_MGR_STUB_ANSWER;
  tResultCode newFormatEntry() override FILTER_MGR_STUB_ANSWER;
  tResultCode writeAssetInformation(IAssetInformation*, IAssetAccess*) override FILTER_MGR_STUB_ANSWER;
};

#undef FILTER_MGR_STUB_ANSWER

#endif  // ORVANLIB_TESTS_FILTER_MGR_STUB_H

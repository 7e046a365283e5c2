// CTestFormatEntry: an entry of the filter tests' host's format list, an
// active format `formatIndex` of the filter `plugIn` listed under
// `classID`. It answers what a filter's sub-filter call reads of an entry;
// the rest answers 0x80000001. Counted; deleted by its last release.

#ifndef FILTER_TEST_SUPPORT_TEST_FORMAT_ENTRY_H
#define FILTER_TEST_SUPPORT_TEST_FORMAT_ENTRY_H

#include <atomic>

#include "CInterfacePtr.h"
#include "IFormatEntry.h"
#include "IPlugInModule.h"

#define TEST_FORMAT_ENTRY_ANSWER \
  { return kcomNotImplemented; }

class CTestFormatEntry final : public IFormatEntry {
 public:
  CTestFormatEntry(IPlugInModule* plugIn, const _GUID& classID, unsigned formatIndex)
      : m_plugIn(plugIn), m_classID(classID), m_formatIndex(formatIndex) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override;

  tResultCode getFilter(IPlugInModule** filter) override;
  tResultCode getFilterClassID(_GUID* classID) override;
  tResultCode getFormatIndexInFilter(unsigned int* index) override;
  tResultCode getActive(int* active) override;

  tResultCode getIndex(unsigned int*) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode setIndex(unsigned int) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode getUIName(unsigned int, unsigned short**) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode getFilterName(unsigned int, unsigned short**) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode getDefaultExtension(unsigned short**) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode getDefaultMacType(unsigned short**) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode getDefaultMacSignature(unsigned short**) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode setFormatIndexInFilter(unsigned int) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode setActive(int) override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode hasSetup() override TEST_FORMAT_ENTRY_ANSWER;
  tResultCode showSetupDialog(int*) override TEST_FORMAT_ENTRY_ANSWER;

 private:
  ~CTestFormatEntry() = default;

  CInterfacePtr<IPlugInModule> m_plugIn;
  const _GUID m_classID;
  const unsigned m_formatIndex;
  std::atomic<u32> m_references{1};
};

#undef TEST_FORMAT_ENTRY_ANSWER

#endif  // FILTER_TEST_SUPPORT_TEST_FORMAT_ENTRY_H

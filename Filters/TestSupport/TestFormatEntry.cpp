// An entry of the filter tests' host's format list (TestFormatEntry.h).

#include "TestFormatEntry.h"

tResultCode CTestFormatEntry::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IFormatEntry) return kcomNoInterface;
  *out = static_cast<IFormatEntry*>(this);
  AddRef();
  return kcomSuccess;
}

u32 CTestFormatEntry::Release() {
  const u32 count = --m_references;
  if (count == 0) delete this;
  return count;
}

tResultCode CTestFormatEntry::getFilter(IPlugInModule** filter) {
  *filter = m_plugIn;
  if (!*filter) return kcomFailure;
  (*filter)->AddRef();
  return kcomSuccess;
}

tResultCode CTestFormatEntry::getFilterClassID(_GUID* classID) {
  *classID = m_classID;
  return kcomSuccess;
}

tResultCode CTestFormatEntry::getFormatIndexInFilter(unsigned int* index) {
  *index = m_formatIndex;
  return kcomSuccess;
}

tResultCode CTestFormatEntry::getActive(int* active) {
  *active = 1;
  return kcomSuccess;
}

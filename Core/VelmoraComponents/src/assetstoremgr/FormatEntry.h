// CFormatEntry: one row of the filter manager's format list
// (FilterFormatList.h), one format of one filter with the names, extension
// and Mac type the user sees it under and the flag that says whether the
// manager uses it (IFormatEntry.h). It answers from what it was made with
// and what it cached, and asks its filter for the rest.
//
// An entry takes no lock: its caches are filled by the calling thread, and
// a caller that changes an entry while others read it serialises those
// calls itself. A caller may keep an entry of a list that has since been
// rebuilt; it goes on answering from its own fields and filter. Each object
// counts as a live object of the module.

#ifndef ASSET_STORE_MGR_FORMAT_ENTRY_H
#define ASSET_STORE_MGR_FORMAT_ENTRY_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "IPlugInModule.h"

class CFormatEntry : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The format index of an entry whose filter does not offer its format.
  static constexpr unsigned kNoFormatIndex = 0xFFFFFFFF;

  // What an entry is made with; the texts are copied.
  struct tFields {
    unsigned index = 0;
    int active = 0;
    _GUID classID = NULL_GUID;
    CXString filterName;
    IPlugInModule* filter = nullptr;
    unsigned formatIndexInFilter = kNoFormatIndex;
    CXString formatName;
    CXString extension;
    CXString macType;
  };

  // A new entry of `owner`'s list handed out with one reference; error 1000
  // when it cannot be made.
  static int newObject(IFilterMgr* owner, const tFields& fields, IFormatEntry** entry);

  CFormatEntry();
  ~CFormatEntry() override;
  CFormatEntry(const CFormatEntry&) = delete;
  CFormatEntry& operator=(const CFormatEntry&) = delete;

  void initialize(IFilterMgr* owner, const tFields& fields);

  // The operations of IFormatEntry and IFormatEntry2 (IFormatEntry.h).
  tResultCode getFilter(IPlugInModule** filter);
  tResultCode getUIName(unsigned language, unsigned short** name);
  tResultCode getFilterName(unsigned language, unsigned short** name);
  tResultCode getDefaultExtension(unsigned short** text);
  tResultCode getDefaultMacType(unsigned short** text);
  tResultCode getDefaultMacSignature(unsigned short** text);
  tResultCode setFormatIndexInFilter(unsigned index);
  tResultCode setActive(int active);
  tResultCode hasSetup();
  tResultCode showSetupDialog(int* changed);
  // Success flags.
  int setUIName(unsigned language, const unsigned short* name);
  int getIdentifier(CXString* identifier);

  bool available() const { return m_filter && m_formatIndexInFilter != kNoFormatIndex; }

  ORVAN_BEGIN_INTERFACE_PART(IFormatEntry, IFormatEntry)
  tResultCode getFilter(IPlugInModule** filter) override;
  tResultCode getIndex(unsigned int* index) override;
  tResultCode setIndex(unsigned int index) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getFilterClassID(_GUID* classID) override;
  tResultCode getFilterName(unsigned int language, unsigned short** name) override;
  tResultCode getDefaultExtension(unsigned short** extension) override;
  tResultCode getDefaultMacType(unsigned short** type) override;
  tResultCode getDefaultMacSignature(unsigned short** signature) override;
  tResultCode getFormatIndexInFilter(unsigned int* index) override;
  tResultCode setFormatIndexInFilter(unsigned int index) override;
  tResultCode getActive(int* active) override;
  tResultCode setActive(int active) override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IFormatEntry)

  ORVAN_BEGIN_INTERFACE_PART(IFormatEntry2, IFormatEntry2)
  tResultCode getActiveOnly(int* active) override;
  tResultCode getAvailable(int* available) override;
  tResultCode setUIName(unsigned int language, unsigned short* name) override;
  tResultCode getIdentifier(CXString* identifier) override;
  ORVAN_END_INTERFACE_PART(IFormatEntry2)

 protected:
  void OnFinalRelease() override;

 private:
  // A format text of the filter's IFilter1; a cached one that is empty
  // counts as not cached.
  typedef tResultCode (IFilter1::*tFormatText)(unsigned int, unsigned short**);

  // The filter's IFilter1, or null.
  CInterfacePtr<IFilter1> filter1() const;
  // `cache`, filled from the filter's `ask` for an available entry first;
  // error 85 when it is empty and cannot be filled.
  tResultCode cachedFormatText(CXString& cache, tFormatText ask, unsigned short** text);
  // Refetches the extension and the Mac type; the first failure.
  tResultCode refreshExtensionAndMacType();

  CInterfacePtr<IFilterMgr> m_owner;
  _GUID m_classID = NULL_GUID;
  unsigned m_filterNameLanguage = 0;
  CXString m_filterName;
  unsigned m_index = 0;
  CXString m_formatName;
  unsigned m_uiNameLanguage = 0;
  CXString m_localizedName;
  CXString m_extension;
  CXString m_macType;
  int m_active = 0;
  CInterfacePtr<IPlugInModule> m_filter;
  unsigned m_formatIndexInFilter = kNoFormatIndex;
};

#endif  // ASSET_STORE_MGR_FORMAT_ENTRY_H

// COptionsWrapper: the options object through which plug-in modules, the
// asset-store and filter managers and the application environments of a
// session read and write their options. One object answers IOptions,
// IOptions3, IOptions4, IOptionsWrapper, IOptions5 and IOptionsInternal
// (intf_IOptions.h and kin). It is bound to a session's preferences
// (CPreferences.h), one module ID and type, and optionally an asset-handling
// set by name.
//
// An option is named by a GUID or by a key text; a GUID names the option
// whose key text is its lower-case braced text. Reads ask the module's
// options (the set's module preferences, or without a set the user's) and
// then the user's recently used settings of the module; writes go to the
// module's options only while the session has a temporary options tree
// installed, else to the recently used settings, which a server process
// saves at once and any other process at the latest when the wrapper goes.
// About thirty well-known option GUIDs are answered from the set's and the
// application's typed preferences, with built-in defaults
// (getDefaultValue).
//
// Operations answer 0 on success, 0x80000008 on failure and 0x80000001 for
// setFromXMLString and setFromPack; a missing value is never a failure.

#ifndef C_OPTIONS_WRAPPER_H
#define C_OPTIONS_WRAPPER_H

#include <atomic>
#include <mutex>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "intf_IOptions.h"
#include "intf_IOptions3.h"
#include "intf_IOptions4.h"
#include "intf_IOptions5.h"
#include "intf_IOptionsInternal.h"
#include "intf_IOptionsWrapper.h"

class CAssetHandlingSet;
class CLRUSettings;
class CModuleOptionsList;
class CPreferences;

// The module types of an options view.
enum : unsigned { kOptionsApplicationModule = 0, kOptionsPlugInModule = 1 };

class COptionsWrapper : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A wrapper of `moduleID` (of `moduleType`: 0 application, 1 plug-in
  // module) in the set `assetHandlingSet` (empty: none) of `preferences`
  // (not null): 1 with its IOptions (one reference), or 0.
  static int createOptionsWrapper(CPreferences* preferences, const CXString& moduleID, unsigned int moduleType,
                                  const CXString& assetHandlingSet, IOptions** options);
  // A wrapper of `moduleID` bound to the preferences and set of `parent`'s
  // IOptionsWrapper.
  static int createOptionsWrapper(IOptions* parent, const CXString& moduleID, unsigned int moduleType,
                                  IOptions** options);
  // The built-in default of an integer option read by GUID; 0 for an
  // option that has none.
  static int getDefaultValue(const _GUID& option);

  ORVAN_BEGIN_INTERFACE_PART(IOptions, IOptions)
  tResultCode getOptionIntegerValue(_GUID option, int* value) override;
  tResultCode getOptionStringValue(_GUID option, unsigned short** value) override;
  tResultCode getOptionBinaryValueSize(_GUID option, unsigned int* size) override;
  tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize, unsigned int* size) override;
  tResultCode setOptionIntegerValue(_GUID option, int value) override;
  tResultCode setOptionStringValue(_GUID option, unsigned short* value) override;
  tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned int size) override;
  tResultCode optionHasValue(_GUID option, int* has) override;
  ORVAN_END_INTERFACE_PART(IOptions)

  ORVAN_BEGIN_INTERFACE_PART(IOptions3, IOptions3)
  tResultCode getAsXMLString(CXString* xml, int stripByteOrderMark) override;
  tResultCode setFromXMLString(const CXString& xml) override;
  tResultCode getAsPack(IPack** pack) override;
  tResultCode setFromPack(IPack* pack) override;
  ORVAN_END_INTERFACE_PART(IOptions3)

  ORVAN_BEGIN_INTERFACE_PART(IOptions4, IOptions4)
  tResultCode deleteOption(_GUID option) override;
  tResultCode getChangedState(int* changed) override;
  tResultCode setChangedState(int changed) override;
  ORVAN_END_INTERFACE_PART(IOptions4)

  ORVAN_BEGIN_INTERFACE_PART(IOptionsWrapper, IOptionsWrapper)
  tResultCode getPreferences(CPreferences** preferences) override;
  tResultCode getModuleID(CXString* moduleID) override;
  tResultCode getModuleType(unsigned int* moduleType) override;
  tResultCode getAssetHandlingSet(CXString* name) override;
  ORVAN_END_INTERFACE_PART(IOptionsWrapper)

  ORVAN_BEGIN_INTERFACE_PART(IOptions5, IOptions5)
  tResultCode getOptionIntegerValue(const CXString& key, int* value) override;
  tResultCode getOptionStringValue(const CXString& key, unsigned short** value) override;
  tResultCode getOptionBinaryValueSize(const CXString& key, unsigned int* size) override;
  tResultCode getOptionBinaryValue(const CXString& key, void* buffer, unsigned int bufferSize,
                                   unsigned int* size) override;
  tResultCode setOptionIntegerValue(const CXString& key, int value) override;
  tResultCode setOptionStringValue(const CXString& key, unsigned short* value) override;
  tResultCode setOptionBinaryValue(const CXString& key, void* data, unsigned int size) override;
  tResultCode optionHasValue(const CXString& key, int* has) override;
  tResultCode deleteOption(const CXString& key) override;
  ORVAN_END_INTERFACE_PART(IOptions5)

  ORVAN_BEGIN_INTERFACE_PART(IOptionsInternal, IOptionsInternal)
  // Inactive modules of the set's asset store, processor and metadata
  // bridge lists as 16-byte GUID items; the five stores that are inactive
  // unless the set's asset store list names them follow its entries. Empty
  // in a server process.
  tResultCode getInactiveAssetStoreList(IPack** list) override;
  // The set's 'AHFo' and 'AHFi'; a new empty list when there is none.
  tResultCode getFileFormatList(IPack** list) override;
  tResultCode getFilterList(IPack** list) override;
  // 1 in a server process, else the set's 'AANF' reading.
  tResultCode getAddNewFormatsAutomatically(int* add) override;
  ORVAN_END_INTERFACE_PART(IOptionsInternal)

 private:
  COptionsWrapper();
  ~COptionsWrapper() override;
  void OnFinalRelease() override;

  int bind(CPreferences* preferences, const CXString& moduleID, unsigned moduleType, const CXString& set);
  // Takes the LRU settings and the module options, once: the plug-ins of
  // several cataloging threads may read one options object at a time.
  int loadSettings();
  // The named set; 0 without a name.
  int findSet(CAssetHandlingSet** set);

  // The key-text forms that the GUID forms share.
  tResultCode readInteger(const CXString& key, int* value);
  tResultCode readString(const CXString& key, unsigned short** value);
  tResultCode readBinary(const CXString& key, void* buffer, unsigned bufferSize, unsigned* size);
  tResultCode hasValue(const CXString& key, int* has);
  // Runs `write` on the module options when a temporary options tree is
  // installed, else (or when that fails) on the LRU settings.
  template <class tWrite>
  tResultCode write(tWrite write);
  tResultCode removeOption(const CXString& key);
  // The integer option of a well-known GUID from its source; 0 when the
  // GUID has none or it fails.
  int readKnownInteger(const _GUID& option, int* value);
  int pack(IPack** out);
  int saveLRUsInServer();

  CInterfacePtr<CPreferences> m_preferences;
  CInterfacePtr<CLRUSettings> m_lruSettings;
  CInterfacePtr<CModuleOptionsList> m_moduleOptions;
  CXString m_moduleID;
  unsigned m_moduleType = 0;
  CXString m_assetHandlingSet;
  int m_changed = 0;
  // Set once both settings are taken, which then stay as they are; the
  // lock keeps a second loader from emptying what the first one took.
  std::atomic<int> m_loaded{0};
  std::mutex m_loading;
  int m_serverProcess = 0;
};

#endif  // C_OPTIONS_WRAPPER_H

// Recording doubles of what an application environment holds: the
// asset-store manager, the filter manager of the same component, the
// plug-in modules they hand out, and the options view of a set. They live
// on the test's stack and append what happens to them to one list of
// events:
//
//   "close asset stores", "close filters"      a manager was closed
//   "reload asset stores", "reload filters"    a manager reloaded its modules
//   "setup", "format setup <n>", "about"       a module showed a dialog

#ifndef VELMORA_CLASSES_TESTS_APP_ENV_DOUBLES_H
#define VELMORA_CLASSES_TESTS_APP_ENV_DOUBLES_H

#include <map>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "CXString.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "SessionFakes.h"
#include "intf_IOptions.h"
#include "intf_IOptionsWrapper.h"
#include "uerErrors.h"

#define APP_ENV_DOUBLE_ANSWER \
  { return kcomNotImplemented; }

typedef std::vector<std::string> tEnvEvents;

// A stack-counted `Interface` that also answers `Second` (when
// answersSecond) with the same count.
template <class Interface, class Second>
class CStackCountedPair : public CStackCounted<Interface>, public Second {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != m_secondID || !answersSecond()) return CStackCounted<Interface>::QueryInterface(iid, out);
    AddRef();
    *out = static_cast<Second*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return CStackCounted<Interface>::AddRef(); }
  u32 Release() override { return CStackCounted<Interface>::Release(); }

  using CStackCounted<Interface>::held;

 protected:
  CStackCountedPair(const _GUID& iid, const _GUID& secondID) : CStackCounted<Interface>(iid), m_secondID(secondID) {}
  virtual bool answersSecond() const { return true; }

 private:
  const _GUID& m_secondID;
};

// A plug-in module, a filter when `isFilter`: whether it has a setup
// dialog of its own and one for the formats, what its dialogs answer and
// whether they change the settings.
class PlugInModuleDouble : public CStackCountedPair<IPlugInModule, IFilter1> {
 public:
  explicit PlugInModuleDouble(tEnvEvents* events)
      : CStackCountedPair(IID_IPlugInModule, IID_IFilter1), m_events(events) {}

  tResultCode initialize(IUnknown*, IOptions*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getUIName(unsigned int, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getVersion(unsigned int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode showAboutDialog() override {
    m_events->push_back("about");
    return dialogAnswer;
  }
  tResultCode hasSetup() override { return hasModuleSetup ? kcomSuccess : 1; }
  tResultCode showSetupDialog(int* changed) override {
    m_events->push_back("setup");
    *changed = changes;
    return dialogAnswer;
  }

  tResultCode countSupportedFormats(unsigned int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getIndSupportedFormat(unsigned int, unsigned int, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getIndDefaultExtension(unsigned int, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getIndDefaultMacType(unsigned int, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getIndDefaultMacSignature(unsigned int, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode readAssetInformation(IAssetAccess*, unsigned int, IAssetInformation*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode saveAssetInformation(IAssetAccess*, IAssetInformation*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode convertTo(IAssetAccess*, unsigned int, IAssetAccess*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getPreview(IAssetAccess*, unsigned int, _GUID, unsigned int, unsigned int,
                         void**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode hasSetup(unsigned int format) override { return format == setupFormat ? kcomSuccess : 1; }
  tResultCode showSetupDialog(unsigned int format, int* changed) override {
    m_events->push_back("format setup " + std::to_string(format));
    *changed = changes;
    return dialogAnswer;
  }
  tResultCode writeAssetInformation(IAssetInformation*, IAssetAccess*) override APP_ENV_DOUBLE_ANSWER;

  bool isFilter = false;
  bool hasModuleSetup = false;
  // The one format with a setup dialog of its own.
  unsigned setupFormat = ~0u;
  tResultCode dialogAnswer = kcomSuccess;
  int changes = 0;

 private:
  bool answersSecond() const override { return isFilter; }

  tEnvEvents* m_events;
};

// A manager's modules by class ID, handed out with a reference; an unknown
// one records the base library's "not found" error, as managers do.
class ModuleShelf {
 public:
  void add(const _GUID& id, IPlugInModule* module) { m_modules[key(id)] = module; }
  tResultCode give(const _GUID& id, IPlugInModule** module) const {
    *module = nullptr;
    const auto found = m_modules.find(key(id));
    if (found == m_modules.end()) {
      uerNoError(kNotFound);
      return kcomFailure;
    }
    found->second->AddRef();
    *module = found->second;
    return kcomSuccess;
  }

 private:
  static constexpr int kNotFound = 2008;
  static std::string key(const _GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }
  std::map<std::string, IPlugInModule*> m_modules;
};

// The filter side, answering IModulesReload unless `reloads` is false.
class FilterMgrDouble : public CStackCountedPair<IFilterMgr, IModulesReload> {
 public:
  explicit FilterMgrDouble(tEnvEvents* events)
      : CStackCountedPair(IID_IFilterMgr, IID_IModulesReload), m_events(events) {}

  tResultCode initialize(IAssetStoreMgr*, IOptions*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode countModules(unsigned int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getIndModuleClassID(unsigned int, _GUID*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getModule(_GUID id, IPlugInModule** module) override { return modules.give(id, module); }
  tResultCode loadFormatList() override APP_ENV_DOUBLE_ANSWER;
  tResultCode saveFormatList() override APP_ENV_DOUBLE_ANSWER;
  tResultCode updateFormatList() override APP_ENV_DOUBLE_ANSWER;
  tResultCode getFilterModuleByClassID(_GUID, IPlugInModule**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getFilterName(_GUID, unsigned int, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode countFormatEntries(unsigned int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getIndFormatEntry(unsigned int, IFormatEntry**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode moveFormatEntry(unsigned int, unsigned int) override APP_ENV_DOUBLE_ANSWER;
  tResultCode readAssetInformation(IAssetAccess*, IAssetInformation*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getPreview(IAssetAccess*, _GUID, unsigned int, unsigned int, void**,
                         IAssetAccess**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode close() override {
    m_events->push_back("close filters");
    return kcomSuccess;
  }
  tResultCode reloadModules() override {
    m_events->push_back("reload filters");
    return reloadAnswer;
  }

  ModuleShelf modules;
  tResultCode reloadAnswer = kcomSuccess;

 private:
  tEnvEvents* m_events;
};

// The asset-store side; it hands out `filters` as its IFilterMgr.
class AssetStoreMgrDouble : public CStackCountedPair<CAssetStoreMgrStub, IModulesReload> {
 public:
  explicit AssetStoreMgrDouble(tEnvEvents* events)
      : CStackCountedPair(IID_IAssetStoreMgr, IID_IModulesReload), filters(events), m_events(events) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IFilterMgr) return filters.QueryInterface(iid, out);
    return CStackCountedPair::QueryInterface(iid, out);
  }

  tResultCode getModule(const _GUID& id, IPlugInModule** module) override { return modules.give(id, module); }
  tResultCode close() override {
    m_events->push_back("close asset stores");
    return kcomSuccess;
  }
  tResultCode reloadModules() override {
    m_events->push_back("reload asset stores");
    return reloadAnswer;
  }

  FilterMgrDouble filters;
  ModuleShelf modules;
  tResultCode reloadAnswer = kcomSuccess;

 private:
  tEnvEvents* m_events;
};

// The options view of a set named `setName`; its preferences are not there.
class OptionsViewDouble : public CStackCountedPair<IOptions, IOptionsWrapper> {
 public:
  OptionsViewDouble() : CStackCountedPair(IID_IOptions, IID_IOptionsWrapper) {}

  tResultCode getOptionIntegerValue(_GUID, int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getOptionStringValue(_GUID, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getOptionBinaryValueSize(_GUID, unsigned int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned int, unsigned int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode setOptionIntegerValue(_GUID, int) override APP_ENV_DOUBLE_ANSWER;
  tResultCode setOptionStringValue(_GUID, unsigned short*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned int) override APP_ENV_DOUBLE_ANSWER;
  tResultCode optionHasValue(_GUID, int*) override APP_ENV_DOUBLE_ANSWER;

  tResultCode getPreferences(CPreferences**) override { return kcomFailure; }
  tResultCode getModuleID(CXString*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getModuleType(unsigned int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getAssetHandlingSet(CXString* name) override {
    *name = setName;
    return kcomSuccess;
  }

  CXString setName;
};

#undef APP_ENV_DOUBLE_ANSWER

#endif  // VELMORA_CLASSES_TESTS_APP_ENV_DOUBLES_H

// Recording doubles of what an application environment holds: the
// asset-store manager, the filter manager of the same component, the
// plug-in modules they hand out, and the options view of a set. They live
// on the test's stack and append what happens to them to one list of
// events:
//
//   "close asset stores", "close filters"      a manager was closed
//   "reload asset stores", "reload filters"    a manager reloaded its modules
//   "setup", "format setup <n>", "about"       a module showed a dialog
//   "initialize [<set>]"                       the asset-store manager was
//                                              initialised with the options
//                                              of that set
//   "load formats"                             the filter manager loaded its
//                                              format list
//   "count modules"                            the asset-store manager was
//                                              asked for its modules
//   "remove record reference <id>"             the asset-store manager was
//                                              asked to have its bridges
//                                              forget record <id>
//   "read category <id> <n>",                  the asset-store manager was
//   "write category <id> <n>",                 asked to have its bridges
//   "remove category <id> <n>"                 supply, write or forget
//                                              category <id> of the catalog
//                                              whose reference is <n> bytes
//                                              (the last ones in
//                                              `categoryReferences`)
//
// Given a TestAssetStore (AssetStoreDoubles.h), the asset-store manager
// also serves its accesses: native files of the store's folder, temporary
// assets made from data in its folder "temp", the modules that are active
// as `activeModules` says, and parsers over folders. As the manager of a
// remote session it answers IRemoteModule5 (`remote`):
//
//   "server <bytes>"                           the server was asked for the
//                                              asset of a reference pack
//                                              whose first record holds
//                                              <bytes>

#ifndef VELMORA_CLASSES_TESTS_APP_ENV_DOUBLES_H
#define VELMORA_CLASSES_TESTS_APP_ENV_DOUBLES_H

#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetMetadata.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "IPlugInModule.h"
#include "IRemoteAssetAccess.h"
#include "SessionFakes.h"
#include "intf_IOptions.h"
#include "intf_IOptionsWrapper.h"
#include "session/AssetStoreDoubles.h"
#include "session/SessionTestSupport.h"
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

// A filter manager's format entry whose every answer the test sets; the
// read named `failing` fails.
class FormatEntryDouble : public IFormatEntry, public IFormatEntry2 {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IFormatEntry) *out = static_cast<IFormatEntry*>(this);
    if (iid == IID_IFormatEntry2 && answersEntry2) *out = static_cast<IFormatEntry2*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }

  tResultCode getUIName(unsigned language, unsigned short** name) override {
    const auto found = names.find(language);
    if (found == names.end()) return kcomFailure;
    return text("getUIName", found->second, name);
  }
  tResultCode getDefaultExtension(unsigned short** out) override { return text("getDefaultExtension", ".jpg", out); }
  tResultCode getDefaultMacType(unsigned short** out) override { return text("getDefaultMacType", "JPEG", out); }
  tResultCode getActive(int* value) override { return answer("getActive", active, value); }
  tResultCode getFilter(IPlugInModule**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getIndex(unsigned*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode setIndex(unsigned) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getFilterName(unsigned, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getDefaultMacSignature(unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode setFormatIndexInFilter(unsigned) override APP_ENV_DOUBLE_ANSWER;
  tResultCode setActive(int) override APP_ENV_DOUBLE_ANSWER;
  tResultCode showSetupDialog(int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode setUIName(unsigned, unsigned short*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getFormatIndexInFilter(unsigned* value) override { return answer("getFormatIndexInFilter", 4u, value); }
  tResultCode getFilterClassID(_GUID* value) override { return answer("getFilterClassID", filter, value); }
  tResultCode hasSetup() override { return failing == "hasSetup" || !setup ? kcomFailure : kcomSuccess; }
  tResultCode getActiveOnly(int* value) override { return answer("getActiveOnly", activeOnly, value); }
  tResultCode getAvailable(int* value) override { return answer("getAvailable", available, value); }
  tResultCode getIdentifier(CXString* value) override {
    return answer("getIdentifier", CXString(identifier.c_str()), value);
  }

  u32 held() const { return m_count - 1; }

  std::map<unsigned, std::string> names = {{0, "Neutral"}, {7, "Library's"}};
  int active = 1;
  int activeOnly = 1;
  int available = 1;
  bool setup = false;
  std::string identifier = "jpeg";
  _GUID filter = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};
  bool answersEntry2 = true;
  std::string failing;

 private:
  template <class tValue>
  tResultCode answer(const char* read, const tValue& value, tValue* out) {
    if (failing == read) return kcomFailure;
    *out = value;
    return kcomSuccess;
  }
  tResultCode text(const char* read, const std::string& value, unsigned short** out) {
    if (failing == read) return kcomFailure;
    return CXString(value.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }

  u32 m_count = 1;
};

// A plug-in module, a filter when `isFilter`: whether it has a setup
// dialog of its own and one for the formats, what its dialogs answer and
// whether they change the settings.
class PlugInModuleDouble : public CStackCountedPair<IPlugInModule, IFilter1> {
 public:
  explicit PlugInModuleDouble(tEnvEvents* events)
      : CStackCountedPair(IID_IPlugInModule, IID_IFilter1), m_events(events) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IAssetMetadata2 || !removesRecordReferences) return CStackCountedPair::QueryInterface(iid, out);
    AddRef();
    *out = static_cast<IPlugInModule*>(this);
    return kcomSuccess;
  }

  tResultCode initialize(IUnknown*, IOptions*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getUIName(unsigned int language, unsigned short** name) override {
    const auto found = names.find(language);
    return found == names.end() ? kcomFailure : newText(found->second, name);
  }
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

  tResultCode countSupportedFormats(unsigned int* count) override {
    *count = unsigned(formats.size());
    return kcomSuccess;
  }
  tResultCode getIndSupportedFormat(unsigned int index, unsigned int language, unsigned short** name) override {
    if (index >= formats.size() || language != formatLanguage) return kcomFailure;
    return newText(formats[index].name, name);
  }
  tResultCode getIndDefaultExtension(unsigned int index, unsigned short** text) override {
    return index < formats.size() ? newText(formats[index].extension, text) : kcomFailure;
  }
  tResultCode getIndDefaultMacType(unsigned int index, unsigned short** text) override {
    return index < formats.size() ? newText(formats[index].macType, text) : kcomFailure;
  }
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
  // Whether it answers IAssetMetadata2, as a metadata bridge that removes
  // record references does.
  bool removesRecordReferences = false;
  bool hasModuleSetup = false;
  // The one format with a setup dialog of its own.
  unsigned setupFormat = ~0u;
  tResultCode dialogAnswer = kcomSuccess;
  int changes = 0;
  // The module's name by language (0: its default); other languages fail.
  std::map<unsigned, std::string> names;
  // A filter's formats, named in `formatLanguage` only.
  struct Format {
    std::string name;
    std::string extension;
    std::string macType;
  };
  std::vector<Format> formats;
  unsigned formatLanguage = 0;

 private:
  bool answersSecond() const override { return isFilter; }
  static tResultCode newText(const std::string& text, unsigned short** out) {
    return CXString(text.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }

  tEnvEvents* m_events;
};

// A manager's modules by class ID, handed out with a reference; an unknown
// one records the base library's "not found" error, as managers do.
class ModuleShelf {
 public:
  void add(const _GUID& id, IPlugInModule* module) { m_modules[key(id)] = module; }
  unsigned count() const { return unsigned(m_modules.size()); }
  // The class ID of the module at `index` of the shelf's order.
  tResultCode idAt(unsigned index, _GUID* id) const {
    if (index >= m_modules.size()) return kcomFailure;
    std::memcpy(id, std::next(m_modules.begin(), index)->first.data(), sizeof *id);
    return kcomSuccess;
  }
  tResultCode give(const _GUID& id, IPlugInModule** module) const {
    *module = nullptr;
    const auto found = m_modules.find(key(id));
    if (found == m_modules.end()) {
      uerNoError(kNotFound);
      return kcomFailure;
    }
    // A module listed without an object: one that could not be loaded.
    if (!found->second) return kcomFailure;
    found->second->AddRef();
    *module = found->second;
    return kcomSuccess;
  }

 private:
  static constexpr int kNotFound = 2008;
  static std::string key(const _GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }
  std::map<std::string, IPlugInModule*> m_modules;
};

// The filter side, answering IModulesReload unless `reloads` is false, and
// IFilterMgr4 while `readWithAlternate` is set.
class FilterMgrDouble : public CStackCountedPair<IFilterMgr, IModulesReload>, public IFilterMgr4 {
 public:
  explicit FilterMgrDouble(tEnvEvents* events)
      : CStackCountedPair(IID_IFilterMgr, IID_IModulesReload), m_events(events) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IFilterMgr4 || !readWithAlternate) return CStackCountedPair::QueryInterface(iid, out);
    AddRef();
    *out = static_cast<IFilterMgr4*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return CStackCountedPair::AddRef(); }
  u32 Release() override { return CStackCountedPair::Release(); }
  tResultCode readAssetInformation(IAssetAccess* asset, IAssetAccess* alternate, IAssetInformation* info) override {
    return readWithAlternate(asset, alternate, info);
  }

  tResultCode initialize(IAssetStoreMgr*, IOptions*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode countModules(unsigned int*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getIndModuleClassID(unsigned int, _GUID*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getModule(_GUID id, IPlugInModule** module) override { return modules.give(id, module); }
  tResultCode loadFormatList() override {
    m_events->push_back("load formats");
    return loadAnswer;
  }
  tResultCode saveFormatList() override APP_ENV_DOUBLE_ANSWER;
  tResultCode updateFormatList() override APP_ENV_DOUBLE_ANSWER;
  tResultCode getFilterModuleByClassID(_GUID, IPlugInModule**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode getFilterName(_GUID, unsigned int, unsigned short**) override APP_ENV_DOUBLE_ANSWER;
  tResultCode countFormatEntries(unsigned int* count) override {
    *count = unsigned(formatEntries.size());
    return kcomSuccess;
  }
  tResultCode getIndFormatEntry(unsigned int index, IFormatEntry** entry) override {
    if (index >= formatEntries.size()) return kcomFailure;
    formatEntries[index]->AddRef();
    *entry = formatEntries[index];
    return kcomSuccess;
  }
  tResultCode moveFormatEntry(unsigned int, unsigned int) override APP_ENV_DOUBLE_ANSWER;
  tResultCode readAssetInformation(IAssetAccess*, IAssetInformation*) override APP_ENV_DOUBLE_ANSWER;
  // The answer of `previewOf`, or else the object of `previews` kept for
  // the interface asked for; either made of the asset itself. A failure
  // for other interfaces.
  tResultCode getPreview(IAssetAccess* asset, _GUID iid, unsigned int, unsigned int, void** preview,
                         IAssetAccess** source) override {
    if (previewOf) {
      const tResultCode made = previewOf(asset, iid, preview);
      if (comFailed(made)) return made;
      asset->AddRef();
      *source = asset;
      return made;
    }
    for (const auto& [kind, object] : previews) {
      if (!(kind == iid)) continue;
      object->AddRef();
      *preview = object;
      asset->AddRef();
      *source = asset;
      return kcomSuccess;
    }
    return kcomFailure;
  }
  tResultCode close() override {
    m_events->push_back("close filters");
    return kcomSuccess;
  }
  tResultCode newFormatEntry() override APP_ENV_DOUBLE_ANSWER;
  tResultCode writeAssetInformation(IAssetInformation*, IAssetAccess*) override APP_ENV_DOUBLE_ANSWER;
  tResultCode reloadModules() override {
    m_events->push_back("reload filters");
    return reloadAnswer;
  }

  ModuleShelf modules;
  std::vector<std::pair<_GUID, IUnknown*>> previews;
  // When set, the preview of each call instead of `previews`: made for
  // the asset, with a reference.
  std::function<tResultCode(IAssetAccess* asset, const _GUID& iid, void** preview)> previewOf;
  std::function<tResultCode(IAssetAccess* asset, IAssetAccess* alternate, IAssetInformation* info)> readWithAlternate;
  tResultCode reloadAnswer = kcomSuccess;
  // The entries after loadFormatList, which answers `loadAnswer`.
  std::vector<FormatEntryDouble*> formatEntries;
  tResultCode loadAnswer = kcomSuccess;

 private:
  tEnvEvents* m_events;
};

// The manager's server side: the catalog server's access to the asset of
// a reference is the store's file `servedFile`, which answers
// IRemoteAssetAccess; with an empty name the server finds nothing.
class RemoteModuleDouble : public CStackCounted<IRemoteModule5> {
 public:
  explicit RemoteModuleDouble(tEnvEvents* events) : CStackCounted(IID_IRemoteModule5), m_events(events) {}
  tResultCode getRemoteAssetAccess(IPack* reference, IAssetAccess** access) override;

  bool answers = false;
  TestAssetStore* store = nullptr;
  std::string servedFile;

 private:
  tEnvEvents* m_events;
};

// The asset-store side; it hands out `filters` as its IFilterMgr.
class AssetStoreMgrDouble : public CStackCountedPair<CAssetStoreMgrStub, IModulesReload> {
 public:
  explicit AssetStoreMgrDouble(tEnvEvents* events)
      : CStackCountedPair(IID_IAssetStoreMgr, IID_IModulesReload), filters(events), remote(events), m_events(events) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IFilterMgr) return filters.QueryInterface(iid, out);
    if (iid == IID_IRemoteModule5 && remote.answers) return remote.QueryInterface(iid, out);
    return CStackCountedPair::QueryInterface(iid, out);
  }

  tResultCode initialize(IFilterMgr*, IOptions* options, IConnectionManager*, IUserInfo*) override {
    CInterfacePtr<IOptionsWrapper> wrapper;
    CXString set;
    if (options && options->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper)) == kcomSuccess)
      wrapper->getAssetHandlingSet(&set);
    m_events->push_back("initialize [" + std::string(set.getCharBuf()) + "]");
    return kcomSuccess;
  }
  // Called from the threads of the tests that use assets concurrently.
  tResultCode countModules(unsigned int* count) override {
    std::lock_guard<std::mutex> guard(m_countLock);
    m_events->push_back("count modules");
    *count = modules.count();
    return kcomSuccess;
  }
  tResultCode getIndModuleClassID(unsigned int index, _GUID* id) override { return modules.idAt(index, id); }
  tResultCode getModule(const _GUID& id, IPlugInModule** module) override { return modules.give(id, module); }
  tResultCode getActiveModule(const _GUID& id, tASMModuleType type, IPlugInModule** module) override;
  // Active are the metadata bridges named by `activeBridges` and the
  // modules of `activeModules` in their roles.
  tResultCode isModuleActive(const _GUID& id, tASMModuleType type, int* active) override {
    *active = 0;
    for (const _GUID& bridge : activeBridges) *active |= type == kASMMetadataBridge && bridge == id;
    for (const auto& [module, role] : activeModules) *active |= type == role && module == id;
    return kcomSuccess;
  }
  // The answers of `versioning` by class ID; others fail.
  tResultCode moduleSupportsVersioning(const _GUID& id, int* supports, int* depends) override;
  // A parser over the files of a folder of the store, each reported as
  // contained after the folder itself as a related asset of another
  // relation.
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** parser) override;
  // Records each path asked for in `nativePaths`.
  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) override;
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream*, unsigned short**,
                                            unsigned short**, unsigned short**, unsigned int*, unsigned int*,
                                            IAssetAccess** access) override;
  tResultCode createTempContainerAssetAccess(unsigned short** name, unsigned int*, unsigned int*,
                                             IAssetAccess** access) override;
  tResultCode removeRecordReference(void*, unsigned int, int record, IAssetInformation*, IAssetAccess*) override {
    m_events->push_back("remove record reference " + std::to_string(record));
    return kcomSuccess;
  }
  tResultCode readCategoryInformationFromMetadata(void* reference, unsigned int size, int category,
                                                  ICategoryInformation* tag) override {
    return categoryCall("read", reference, size, category, tag);
  }
  tResultCode writeCategoryInformationToMetadata(void* reference, unsigned int size, int category,
                                                 ICategoryInformation* tag) override {
    return categoryCall("write", reference, size, category, tag);
  }
  tResultCode removeCategoryReference(void* reference, unsigned int size, int category,
                                      ICategoryInformation* tag) override {
    return categoryCall("remove", reference, size, category, tag);
  }
  tResultCode close() override {
    m_events->push_back("close asset stores");
    return kcomSuccess;
  }
  // `remoteStores` with a reference; a failure without it.
  tResultCode getRemoteAssetStoreListPack(IPack** list) override {
    if (!remoteStores) return kcomFailure;
    remoteStores->AddRef();
    *list = remoteStores;
    return kcomSuccess;
  }
  tResultCode reloadModules() override {
    m_events->push_back("reload asset stores");
    return reloadAnswer;
  }
  // What the stores know of an asset: `readInformation` writes it, when set.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) override {
    return readInformation ? readInformation(access, info) : kcomNotImplemented;
  }

  FilterMgrDouble filters;
  RemoteModuleDouble remote;
  ModuleShelf modules;
  std::vector<std::string> nativePaths;
  // {supports, depends} per store class ID.
  std::map<std::string, std::pair<int, int>> versioning;
  static std::string keyOf(const _GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }
  std::vector<_GUID> activeBridges;
  std::vector<std::pair<_GUID, tASMModuleType>> activeModules;
  TestAssetStore* store = nullptr;
  CInterfacePtr<IPack> remoteStores;
  tResultCode reloadAnswer = kcomSuccess;
  // The catalog reference bytes of each category call, in order, and what
  // the calls answer: `categoryBridge`'s answer when it is set, which is
  // handed the call's name ("read", "write", "remove"), category and tag.
  std::vector<std::string> categoryReferences;
  tResultCode categoryAnswer = kcomSuccess;
  std::function<tResultCode(const std::string& call, int category, ICategoryInformation* tag)> categoryBridge;
  std::function<tResultCode(IAssetAccess* access, IAssetInformation* info)> readInformation;
  // What the metadata bridges read, when set: handed the catalog reference
  // bytes and the record ID.
  std::function<tResultCode(IAssetAccess* access, const std::string& reference, int record, IAssetInformation* info)>
      readFromMetadata;
  tResultCode readAssetInformationFromMetadata(IAssetAccess* access, void* reference, unsigned int size, int record,
                                               IAssetInformation* info) override {
    if (!readFromMetadata) return kcomNotImplemented;
    return readFromMetadata(access, std::string(static_cast<const char*>(reference), size), record, info);
  }

 private:
  tResultCode categoryCall(const char* call, void* reference, unsigned size, int category, ICategoryInformation* tag) {
    m_events->push_back(std::string(call) + " category " + std::to_string(category) + " " + std::to_string(size));
    categoryReferences.emplace_back(static_cast<const char*>(reference), size);
    return categoryBridge ? categoryBridge(call, category, tag) : categoryAnswer;
  }

  tEnvEvents* m_events;
  std::mutex m_countLock;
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

class IAssetStoreMgrSource;

// In a started library: the asset-store manager module of the tests,
// serving `manager` (and its filter side) to every application environment
// made from now on, until this goes. Sessions must have let go of their
// environments by then (CVelmoraSession::clearAllAppEnvs).
class ServedAssetStoreMgr {
 public:
  ServedAssetStoreMgr();
  ~ServedAssetStoreMgr();
  ServedAssetStoreMgr(const ServedAssetStoreMgr&) = delete;
  ServedAssetStoreMgr& operator=(const ServedAssetStoreMgr&) = delete;

  tEnvEvents events;
  AssetStoreMgrDouble manager{&events};

 private:
  IAssetStoreMgrSource* m_source = nullptr;
};

// A started library serving the manager double, and a remote session of a
// non-administrator ("clerk", kServerClerkUID) whose options store holds
// `tree`; its environments are released before the managers go.
struct SessionWithEnvironments {
  explicit SessionWithEnvironments(IPack* tree);
  ~SessionWithEnvironments();

  StartedLibrary library;
  ServedAssetStoreMgr managers;
  RecordingUserInfo userInfo;
  ServerDouble server;
  CInterfacePtr<CVelmoraSession> session;
};

#undef APP_ENV_DOUBLE_ANSWER

#endif  // VELMORA_CLASSES_TESTS_APP_ENV_DOUBLES_H

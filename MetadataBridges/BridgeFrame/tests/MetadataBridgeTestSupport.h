// What the tests of the metadata bridges that read and write catalog
// values (the pack side-car bridges, CPackSideCarBridge.h, and the XML
// prefiller) share: the built bridge module placed in a private library
// folder with the POSIX file store, initialised by the asset-store manager
// and handed the record writes and reads of the real cataloger asset tag
// over a new local catalog. Side-cars are real files in a test folder and
// are read back through a second bridge object. The bridge's options are a
// small table of the test's own, handed in with a second initialize, so
// that each case sets the write option it needs.
//
// Built into VelmoraComponentsTests, whose library session and local
// catalogs the tag needs.

#ifndef METADATA_BRIDGE_TEST_SUPPORT_H
#define METADATA_BRIDGE_TEST_SUPPORT_H

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CCatalog.h"
#include "CItemCollection.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "ITable.h"
#include "TestFolder.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "intf_IOptions.h"

// {3E2B7A10-5C41-4F0E-9D28-6A1B0C3D5E00}: the test catalog's caption field.
inline constexpr _GUID kBridgeTestCaption = {
    0x3E2B7A10, 0x5C41, 0x4F0E, {0x9D, 0x28, 0x6A, 0x1B, 0x0C, 0x3D, 0x5E, 0x00}};
// The catalog reference and record the tests write for.
inline const std::string kBridgeTestCatalog("\x01\x02\x03", 3);
inline constexpr int kBridgeTestRecordID = 7;

// The bridge's options: integer and string values by key, with a count of
// the references it is held by.
class TableOptions : public IOptions {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_IUnknown) && !(iid == IID_IOptions)) {
      *out = nullptr;
      return kcomNoInterface;
    }
    *out = this;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }

  tResultCode getOptionIntegerValue(_GUID option, int* value) override {
    const auto found = integers.find(CXString(option).getUTF8String());
    if (found == integers.end()) return kcomFailure;
    *value = found->second;
    return kcomSuccess;
  }
  tResultCode getOptionStringValue(_GUID option, unsigned short** value) override {
    const auto found = strings.find(CXString(option).getUTF8String());
    if (found == strings.end()) return kcomFailure;
    return CXString(found->second.c_str()).getNewUString(value) ? kcomSuccess : kcomFailure;
  }
  tResultCode getOptionBinaryValueSize(_GUID, unsigned int*) override { return kcomFailure; }
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned int, unsigned int*) override { return kcomFailure; }
  tResultCode setOptionIntegerValue(_GUID option, int value) override {
    integers[CXString(option).getUTF8String()] = value;
    return kcomSuccess;
  }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned int) override { return kcomFailure; }
  tResultCode optionHasValue(_GUID option, int* has) override {
    const std::string key = CXString(option).getUTF8String();
    *has = integers.count(key) || strings.count(key);
    return kcomSuccess;
  }

  explicit TableOptions(const _GUID& writeOptionKey) : m_writeOptionKey(writeOptionKey) {}

  void setWriteOption(int value) { integers[CXString(m_writeOptionKey).getUTF8String()] = value; }
  std::optional<int> writeOption() const {
    const auto found = integers.find(CXString(m_writeOptionKey).getUTF8String());
    return found == integers.end() ? std::nullopt : std::optional<int>(found->second);
  }

  std::map<std::string, int> integers;
  std::map<std::string, std::string> strings;
  u32 references = 1;

 private:
  _GUID m_writeOptionKey;
};
std::string contentOf(const std::string& path);
// Whether anything, a dangling link included, has the name `path`.
bool exists(const std::string& path);
mode_t currentUmask();
// The caption of `tag`, or "<none>".
std::string textOf(IAssetInformation* tag);

class MetadataBridgeTest : public AssetStoreMgrLocalesTest {
 protected:
  // The bridge of class `bridge` in the module at `modulePath`, whose write
  // option has the key `writeOptionKey`.
  MetadataBridgeTest(const _GUID& bridge, const char* modulePath, const _GUID& writeOptionKey);

  // Runs `body` in a session whose manager has loaded the bridge, handed
  // the test's options, with a new catalog of the fields addCatalogFields
  // makes. m_metadata2 is null for a bridge without IAssetMetadata2.
  void withBridge(const std::function<void()>& body);

  // The catalog's fields: by default the caption alone.
  virtual void addCatalogFields(IDatabaseClient* client);
  // A field `id` of `type` (an enumeration over the string list "Colours")
  // named `name` in `language` unless the name is null.
  void addField(const _GUID& id, unsigned type, const char* name, unsigned language);

  template <typename T>
  static void query(IUnknown* object, const _GUID& iid, CInterfacePtr<T>& out) {
    ASSERT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&out)));
  }

  // The POSIX file asset of `path`.
  CInterfacePtr<IAssetAccess> asset(const std::string& path);
  // A tag over a new record, its own information source, with the caption
  // `caption` set unless it is null.
  CInterfacePtr<IAssetInformation> newTag(const char* caption);
  // The manager's write of `caption` for the record into `asset`'s
  // side-cars.
  tResultCode write(IAssetAccess* asset, const char* caption, int recordID = kBridgeTestRecordID);
  // The caption a new record reads from `asset`'s side-car through a
  // second bridge object, or "<none>".
  std::string readBack(IAssetAccess* asset);

  // ---- Checks every bridge passes.

  // QueryInterface answers each of `answered` and refuses each of
  // `refused` (0x80000004).
  void expectTheInterfaces(const std::vector<const _GUID*>& answered, const std::vector<const _GUID*>& refused);
  // For each file (a path in the test folder) whether the bridge takes it
  // for its own: isExternalMetadata says so, and the store read refuses it
  // with module error 8 or passes it (0, no error).
  void expectItsOwnFiles(const std::vector<std::pair<std::string, int>>& files);

  // ---- Checks every pack side-car bridge passes; `ending` is what its
  // side-cars add to the asset's name, `isWhole` accepts a whole side-car.

  // The write option's table: what a write creates and changes with each
  // option, or none (which the bridge reads as 0 and stores back as
  // `storedForNone`, or not at all).
  void expectTheWriteOptionDecidesWhatIsCreatedAndChanged(const std::string& ending,
                                                          const std::function<bool(const std::string&)>& isWhole,
                                                          std::optional<int> storedForNone);
  // A side-car made by a write: mode 0666 less the umask, the asset's
  // owner and group.
  void expectANewSideCarTakesTheUmaskAndTheAssetsOwner(const std::string& ending);
  // Each of `contents` as an asset's side-car: the read gives nothing, and
  // the write, the listing and the removal fail, leaving it byte for byte.
  void expectABrokenSideCarIsReadAsNothingAndNeverWrittenOver(const std::string& ending,
                                                              const std::vector<std::string>& contents);
  // Without a category folder the category operations touch nothing; the
  // category side-car `name` of a given folder whose content is `broken`
  // is not written over, and with option 2 none is made.
  void expectCategoriesMapToNoFolderAndAreWrittenOnlyIntoAGivenOne(const std::string& name, const std::string& broken);

  // Kills writes of a long caption into photo.jpg's side-car `sideCarName`
  // at times spread over a whole write; after each, the side-car reads as
  // the old or the new caption and `isWhole` accepts the file.
  void expectAKilledWriteLeavesTheOldOrTheNewPack(const std::string& sideCarName,
                                                  const std::function<bool(const std::string&)>& isWhole);

  const _GUID m_bridge;
  TableOptions m_options;
  TestFolder m_folder;
  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IPlugInModule> m_plugIn;
  CInterfacePtr<IAssetMetadata> m_metadata;
  CInterfacePtr<IAssetMetadata2> m_metadata2;
  CInterfacePtr<IExternalMetadata> m_external;
  CInterfacePtr<IAssetStore> m_store;
  CInterfacePtr<ITable> m_table;
  CInterfacePtr<CCatalog> m_catalog;
  CInterfacePtr<CRecordItemCollection> m_records;
};

#endif  // METADATA_BRIDGE_TEST_SUPPORT_H

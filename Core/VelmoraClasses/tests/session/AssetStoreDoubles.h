// Test asset stores over a private folder, for the asset manager double of
// AppEnvDoubles.h to hand out: file accesses (native files with POSIX paths,
// renaming, folders as containers, entries inside a container file that are
// no file of their own), versions kept beside a file, a URL store whose
// URLs name files of the folder, a metadata bridge whose side-car of
// photo.tif is photo.tif.xmp, an OPI processor whose companions are
// <name>.low and <name>.high (also found from a file's reference, through
// IOPIAssetProcessor), and a processor that converts by copying.
// Each capability can be switched off in tTestStoreSwitches.
//
// Accesses count their references atomically and delete themselves with
// the last one; what they do to files is appended to the store's events:
//
//   "delete <name>"             an asset (or a version: "<name>;<version>")
//                               was deleted
//   "rename <old> <new>"        an asset was renamed
//   "copy <name>"               an asset was filled from another
//   "create <name> by <user>"   a versioned folder made an asset for a user
//   "check out <name> to <copy>" a versioned asset filled a working copy
//   "check in <name>",          a versioned asset took a working copy as
//   "undo check out <name>"     its new version, or gave its check-out up
//   "roll back <name> to <n>"   a versioned asset made version <n> its
//                               newest again

#ifndef VELMORA_CLASSES_TESTS_ASSET_STORE_DOUBLES_H
#define VELMORA_CLASSES_TESTS_ASSET_STORE_DOUBLES_H

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IAssetConvert.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IOPIAssetProcessor.h"
#include "IPlugInModule.h"
#include "IRemoteAssetAccess.h"
#include "IURLAssetAccess.h"
#include "TestUnknown.h"

// One version of a versioned file.
struct tTestVersion {
  u32 number;
  u32 date;
  std::string user;
  std::string comment;
  std::string thumbnail;
};

struct tTestStoreSwitches {
  bool renames = true;
  // A rename to a taken name picks "<stem> (1)<extension>".
  bool makesNamesUnique = true;
  bool copies = true;
  bool thumbnails = true;
  bool moves = false;
  // Whether versioned files can bring an earlier version back.
  bool rollsBack = true;
  // The index at which getIndVersion fails; none by default.
  u32 failingVersionIndex = ~0u;
  // Store calls that fail: "createRelatedAsset", "checkOut",
  // "undoCheckOut", "checkIn", "rollback".
  std::set<std::string> failing;
};

// The folder and what the accesses share: switches, versions, events.
class TestAssetStore {
 public:
  explicit TestAssetStore(std::string root) : root(std::move(root)) {}

  const std::string root;
  tTestStoreSwitches switches;
  // Names (in the folder) whose deletion fails.
  std::set<std::string> undeletable;

  void record(const std::string& event);
  std::vector<std::string> events();
  // Makes `path` (under the root) a versioned file with `count` versions,
  // the newest in use.
  void addVersions(const std::string& path, u32 count);
  // The versions of `path`, or null when it keeps none; callers hold
  // `lock`.
  std::vector<tTestVersion>* versionsOf(const std::string& path);

  std::mutex lock;
  // The version in use per path (0: the newest).
  std::map<std::string, u32> inUse;

 private:
  std::vector<std::string> m_events;
  std::map<std::string, std::vector<tTestVersion>> m_versions;
};

// A file or folder of the store: as a file access, with its POSIX path; as
// a native access, standing for the file access it hands out; as an entry,
// a file that lies inside a container file and has no path of its own.
class TestFileAccess : public CTestCounted<CAssetAccessStub>,
                       public IUnixFileAssetAccess,
                       public INativeFileAssetAccess,
                       public IAssetAccess2,
                       public IAssetAccess4,
                       public IAssetAccessVersions,
                       public IAssetAccessVersions2,
                       public IAssetAccessVersions3,
                       public IAssetAccessVersions4,
                       public IAssetAccessInAsset {
 public:
  // A new access with one reference.
  enum tKind { kFile, kNative, kEntry };
  static TestFileAccess* create(TestAssetStore* store, const std::string& path, tKind kind = kFile);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }

  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;

  tResultCode getFileAssetAccess(IAssetAccess** file) override;
  tResultCode getFolderStructure(tFolderStructure* structure) override;

  tResultCode getPathname(unsigned short** path) override;
  tResultCode setPathname(unsigned short* path) override;

  tResultCode getAssetOriginalName(unsigned short** name) override { return getNameInContainer(name); }
  tResultCode moveFrom(IAssetAccess* source) override;

  tResultCode rename(unsigned short* name, int makeUnique) override;
  tResultCode copyFrom(IAssetAccess* source, const u64&) override { return copyFrom(source); }
  tResultCode setAssetDates(const u32&, const u32&) override { return kcomNotImplemented; }
  tResultCode getExternalMetadataContainer(IAssetAccess** container) override { return getContainer(container); }

  tResultCode countVersions(u32* count) override;
  tResultCode getIndVersion(u32 index, u32* version) override;
  tResultCode useVersion(u32 version) override;
  tResultCode getVersion(u32* version) override;
  tResultCode getVersionInfo(u32* date, unsigned short** user, unsigned short** comment) override;
  tResultCode setVersionInfo(u32 date, unsigned short* user, unsigned short* comment) override;
  tResultCode checkOut(IAssetAccess* workingCopy) override;
  tResultCode undoCheckOut() override;
  tResultCode checkIn(IAssetAccess* workingCopy, u32 version, unsigned short* user, unsigned short* comment) override;

  // A versioned folder's new asset, as createRelatedAsset.
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, unsigned short* user,
                                 IAssetAccess** created) override;

  tResultCode getThumbnailDataSize(u32 version, u32* size) override;
  tResultCode getThumbnailData(u32 version, void* buffer, u32 bufferSize, u32* size) override;
  tResultCode setThumbnailData(u32 version, void* data, u32 size) override;

  // A new version with the contents, thumbnail and comment of `version`;
  // the comment names the version restored.
  tResultCode rollback(unsigned short* userName, u32 version) override;

  tResultCode getHostAssetAccess(IAssetAccess** host) override;

  // The path relative to the store's root.
  std::string relativePath() const;
  const std::string& path() const { return m_path; }

 protected:
  TestFileAccess(TestAssetStore* store, std::string path, tKind kind);
  void released(u32 count) override;
  TestAssetStore* const m_store;

 private:
  std::string name() const;
  // The version record in use, under the store's lock; null when none.
  tTestVersion* versionInUse();
  // The version numbered `number` (0: the newest), under the store's lock;
  // null when none.
  tTestVersion* versionNumbered(u32 number);
  bool fails(const char* call) const { return m_store->switches.failing.count(call) != 0; }

  std::string m_path;
  const tKind m_kind;
};

// The URL store's accesses: setURL maps "<scheme>://<host>/<path>" to the
// store's file <path>, and fails when there is none; getURL gives the URL
// set. They are no POSIX files.
class TestURLAccess : public TestFileAccess, public IURLAssetAccess, public IURLAssetAccess2 {
 public:
  static TestURLAccess* create(TestAssetStore* store);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return TestFileAccess::AddRef(); }
  u32 Release() override { return TestFileAccess::Release(); }
  tResultCode getURL(CXString* text) override;
  tResultCode setURL(const CXString& url) override;

  std::string url;

 private:
  explicit TestURLAccess(TestAssetStore* store) : TestFileAccess(store, std::string(), kFile) {}
};

// A file of the store as the catalog server hands it out.
class TestServedAccess : public TestFileAccess, public IRemoteAssetAccess {
 public:
  static TestServedAccess* create(TestAssetStore* store, const std::string& path) {
    return new TestServedAccess(store, path);
  }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_IRemoteAssetAccess)) return TestFileAccess::QueryInterface(iid, out);
    *out = static_cast<IRemoteAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return TestFileAccess::AddRef(); }
  u32 Release() override { return TestFileAccess::Release(); }
  tResultCode getRemotePreview(const _GUID&, IUnknown**) override { return kcomNotImplemented; }

 private:
  TestServedAccess(TestAssetStore* store, const std::string& path) : TestFileAccess(store, path, kFile) {}
};

// A plug-in module in one of the roles above, answering IPlugInModule and
// the interfaces of its role; `answers*` switch them off.
class TestStoreModule : public CTestCounted<IPlugInModule>,
                        public IAssetStore,
                        public IExternalMetadata,
                        public IAssetConvert,
                        public IAssetConvert2,
                        public IOPIAssetProcessor {
 public:
  enum tRole { kURLStore, kXmpBridge, kOpiProcessor, kCopyProcessor };
  TestStoreModule(TestAssetStore* store, tRole role, const char* name);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }

  tResultCode initialize(IUnknown*, IOptions*) override { return kcomSuccess; }
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int*) override { return kcomNotImplemented; }
  tResultCode showAboutDialog() override { return kcomNotImplemented; }
  tResultCode hasSetup() override { return 1; }
  tResultCode showSetupDialog(int*) override { return kcomNotImplemented; }

  tResultCode countSupportedRelations(unsigned int*) override { return kcomNotImplemented; }
  tResultCode getIndSupportedRelation(unsigned int, _GUID*) override { return kcomNotImplemented; }
  tResultCode getRelationNames(_GUID, unsigned int, unsigned short**, unsigned short**) override {
    return kcomNotImplemented;
  }
  tResultCode readAssetInformation(IAssetAccess*, IAssetInformation*) override { return kcomSuccess; }
  tResultCode createAssetRef(IAssetAccess*, IAssetRef**) override { return kcomNotImplemented; }
  tResultCode createAssetRefFromStream(IDataStream*, IAssetRef**) override { return kcomNotImplemented; }
  tResultCode createAssetAccess(_GUID kind, unsigned int flags, IAssetAccess** access) override;
  tResultCode browseForAsset(unsigned int, unsigned short*, IAssetAccess**) override { return kcomNotImplemented; }
  tResultCode browseForMultipleAssets(unsigned int, unsigned short*, IAssetAccessCollection**) override {
    return kcomNotImplemented;
  }
  tResultCode canBrowseForAsset(unsigned int) override { return 1; }
  tResultCode canBrowseForMultipleAssets(unsigned int) override { return 1; }
  tResultCode createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) override { return kcomNotImplemented; }
  tResultCode canCreateAssetRef() override { return 1; }
  tResultCode canConvertToAssetAccessCollection(IUnknown*, int*) override { return kcomNotImplemented; }
  tResultCode convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) override {
    return kcomNotImplemented;
  }
  tResultCode writeAssetInformation(IAssetInformation*, IAssetAccess*) override { return kcomNotImplemented; }

  tResultCode isExternalMetadata(IAssetAccess* asset, int* is) override;
  tResultCode getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) override;

  tResultCode showConversionParameterDialog(IAssetAccess*, unsigned short**) override { return kcomNotImplemented; }
  tResultCode convertAsset(IAssetAccess* asset, int mode, unsigned short* parameters,
                           IAssetAccess** converted) override;
  tResultCode convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info, unsigned short* parameters,
                                      IAssetAccess* container, IAssetAccess** converted) override;

  // The OPI processor's companion <path>.low of the file that the reference
  // names by its path below the root, for "GetLowRes"; recorded as
  // "opi <command> <path>".
  tResultCode convertAsset(IAssetRef* fileReference, unsigned short* command, int flags,
                           IAssetAccess** access) override;

  // Whether a processor also converts into containers.
  bool answersConvert2 = false;
  // The parameters of the latest conversion.
  std::string lastParameters;

 private:
  void released(u32) override {}
  // The store's file `path` + `suffix` beside `asset`, when it exists.
  tResultCode fileBeside(IAssetAccess* asset, const char* suffix, IAssetAccess** out);

  TestAssetStore* const m_store;
  const tRole m_role;
  const std::string m_name;
};

class CAsset;
class CVelmoraSession;

// An asset of `session` over a new access to the file `path` of `store`;
// null when it cannot be made.
CInterfacePtr<CAsset> newStoreAsset(CVelmoraSession* session, TestAssetStore* store, const std::string& path);

#endif  // VELMORA_CLASSES_TESTS_ASSET_STORE_DOUBLES_H

// The plug-in modules of the asset-store manager's tests (AssetStoreTestPlugIns.h).
// One source for the three libraries: MANY_ASSET_STORES builds
// ManyAssetStores, TEST_FILTERS AssetStoreMgrFilters, neither TestAssetStores.

#include "AssetStoreTestPlugIns.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetInformation.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "ICategoryInformation.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "ModuleIdentity.h"
#include "intf_IOptions.h"
#include "intf_IOptionsWrapper.h"

namespace {

// Implements scripted plug-in modules that record how they are called and answer as a test has
// told them. Each library has a constant table of plug-ins, and one static factory per row creates
// CTestPlugIn objects bound to that row. A row's role decides which interfaces the object admits
// to. Tests set answers and read records through ITestAssetStoreModule, while the manager calls
// the same object through its plug-in interfaces. Stores hand out CTestAsset and CTestCollection
// objects, which keep records or repeat a prepared asset. The initialize count and the information
// log are shared by all modules of a library.
enum tRole { kStore, kInAssetStore, kProcessor, kBridge, kFailing, kFilter };

// One row of the library's table. CTestPlugIn keeps a reference to its row and the factories take
// the name pointer, so rows must live as long as the library.
struct tPlugIn {
  _GUID classID;
  tRole role;
  const char* name;
};

#if defined(MANY_ASSET_STORES)
// Rows differ only in their ID: row 0 gets testAssetStoreModuleID(kManyStoresFirst), row 1 the ID
// for kManyStoresFirst + 1, and so on up to kManyStores - 1.
constexpr std::array<tPlugIn, kManyStores> numberedStores() {
  std::array<tPlugIn, kManyStores> stores{};
  for (unsigned i = 0; i < kManyStores; ++i)
    stores[i] = {testAssetStoreModuleID(kManyStoresFirst + i), kStore, "Numbered Store"};
  return stores;
}
// Being constexpr, the table is complete before any dynamic initialization, which g_factories
// below relies on.
constexpr auto g_plugIns = numberedStores();
#elif defined(TEST_FILTERS)
constexpr std::array<tPlugIn, 1> g_plugIns = {{{kTestFilter, kFilter, "Test Filter"}}};
#else
// The size is written by hand and must follow the rows: too many rows do not compile, but too few
// leave zeroed rows with a null name, for which factories would still be made. The order of the
// rows is the order of the factories.
constexpr std::array<tPlugIn, 11> g_plugIns = {{
    {kTestStore, kStore, "Test Store"},
    {kTestInAssetStore, kInAssetStore, "Test In-Asset Store"},
    {CLSID_PosixFileStore, kStore, "POSIX File Store"},
    {CLSID_MultiPlatformFileStore, kStore, "Multi-Platform File Store"},
    {CLSID_UrlStore, kStore, "URL Store"},
    {CLSID_ZipStore, kStore, "ZIP Store"},
    {CLSID_OpiConverter, kProcessor, "OPI Converter"},
    {CLSID_DcsConverter, kProcessor, "DCS Converter"},
    {kTestProcessor, kProcessor, "Test Processor"},
    {kTestBridge, kBridge, "Test Bridge"},
    {kFailingModule, kFailing, "Failing Module"},
}};
#endif

// Counts over all plug-ins of this library, where m_initializeCalls counts for one object. Each
// library built from this source has its own.
std::atomic<unsigned> g_libraryInitializeCalls{0};
std::mutex g_informationMutex;
// One log for all modules of the library, so that calls to different modules can be checked in the
// order they came. Guarded by g_informationMutex.
std::string g_informationCalls;

// The whole body of a method that the tests do not need. Out parameters are left untouched, so
// callers must go by the result.
#define TEST_PLUG_IN_ANSWER \
  { return kcomNotImplemented; }

// An asset a store makes: it takes a path through either POSIX interface
// and fills itself from a source with a given answer.
class CTestAsset : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CTestAsset(bool utf8Paths, tResultCode copyAnswer) : m_utf8Paths(utf8Paths), m_copyAnswer(copyAnswer) {
    // Every object takes one module usage here and returns it in its destructor. The pair must
    // stay matched, because libraryHasLiveObjects() asks the library whether it still has live
    // objects.
    increaseModuleUsage(__FILE__, __LINE__);
  }
  ~CTestAsset() override { decreaseModuleUsage(__FILE__, __LINE__); }

  tResultCode queryInterface(const _GUID& iid, void** out) {
    // With m_utf8Paths off, the char* path interface is refused even though the map below has it,
    // which leaves a caller only the unsigned short* one.
    if (iid == IID_IUnixFileAssetAccess2 && !m_utf8Paths) {
      *out = nullptr;
      return kcomNoInterface;
    }
    return ExternalQueryInterface(iid, out);
  }

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short**) override TEST_PLUG_IN_ANSWER;
  tResultCode getMacFileInfo(unsigned short**, unsigned short**) override TEST_PLUG_IN_ANSWER;
  tResultCode getFileNameExtension(unsigned short**) override TEST_PLUG_IN_ANSWER;
  tResultCode deleteAsset() override {
    ORVAN_METHOD_PROLOGUE(CTestAsset, IAssetAccess);
    // Only counts; the path and the other records stay readable after a delete.
    ++pThis->m_deleteCalls;
    return kcomSuccess;
  }
  tResultCode getContainer(IAssetAccess**) override TEST_PLUG_IN_ANSWER;
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream**) override TEST_PLUG_IN_ANSWER;
  tResultCode openAssetParser(IAssetParser**) override TEST_PLUG_IN_ANSWER;
  tResultCode createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) override TEST_PLUG_IN_ANSWER;
  tResultCode isSameAsset(IAssetAccess*, int*) override TEST_PLUG_IN_ANSWER;
  tResultCode copyFrom(IAssetAccess* source) override {
    ORVAN_METHOD_PROLOGUE(CTestAsset, IAssetAccess);
    // Noted before the answer is given, so a copy told to fail still shows its source. No content
    // is copied.
    pThis->m_copiedFrom = source;
    return pThis->m_copyAnswer;
  }
  tResultCode getRsrcStream(int, IDataStream**) override TEST_PLUG_IN_ANSWER;
  tResultCode getAssetDates(unsigned int*, unsigned int*) override TEST_PLUG_IN_ANSWER;
  tResultCode showInContainer() override TEST_PLUG_IN_ANSWER;
  tResultCode findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                     IAssetAccess**) override TEST_PLUG_IN_ANSWER;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetAccess, IUnixFileAssetAccess)
  tResultCode getPathname(unsigned short**) override TEST_PLUG_IN_ANSWER;
  tResultCode setPathname(unsigned short* path) override {
    ORVAN_METHOD_PROLOGUE(CTestAsset, IUnixFileAssetAccess);
    // The path and its form are set together, so pathForm() tells which interface set the path
    // last.
    pThis->m_path = CXString(path);
    pThis->m_pathForm = 1;
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IUnixFileAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetAccess2, IUnixFileAssetAccess2)
  tResultCode getPathname(char*, unsigned int) override TEST_PLUG_IN_ANSWER;
  tResultCode setPathname(char* path) override {
    ORVAN_METHOD_PROLOGUE(CTestAsset, IUnixFileAssetAccess2);
    pThis->m_path = CXString(path);
    // Form 2 marks the char* interface, form 1 the unsigned short* one.
    pThis->m_pathForm = 2;
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IUnixFileAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(ITestStoreAsset, ITestStoreAsset)
  CXString pathname() override {
    ORVAN_METHOD_PROLOGUE(CTestAsset, ITestStoreAsset);
    return pThis->m_path;
  }
  int pathForm() override {
    ORVAN_METHOD_PROLOGUE(CTestAsset, ITestStoreAsset);
    return pThis->m_pathForm;
  }
  unsigned deleteCalls() override {
    ORVAN_METHOD_PROLOGUE(CTestAsset, ITestStoreAsset);
    return pThis->m_deleteCalls;
  }
  IAssetAccess* copiedFrom() override {
    ORVAN_METHOD_PROLOGUE(CTestAsset, ITestStoreAsset);
    // Handed out without a reference: good for comparing with a known asset, not for keeping.
    return pThis->m_copiedFrom;
  }
  ORVAN_END_INTERFACE_PART(ITestStoreAsset)

 private:
  // Fixed when the asset is made, so a later setStoreAnswers() changes only assets made after it.
  const bool m_utf8Paths;
  const tResultCode m_copyAnswer;
  CXString m_path;
  // 0 until a path is set, then 1 or 2 for the interface that set it.
  int m_pathForm = 0;
  unsigned m_deleteCalls = 0;
  // Not owned; the source may be gone by the time a test reads this.
  IAssetAccess* m_copiedFrom = nullptr;
};

// Each part names queryInterface() as its query function, so the refusal of IUnixFileAssetAccess2
// holds whichever interface a caller asks from.
ORVAN_BEGIN_INTERFACE_MAP(CTestAsset, COrvanTarget)
ORVAN_INTERFACE_PART(CTestAsset, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CTestAsset, IID_IUnixFileAssetAccess, IUnixFileAssetAccess)
ORVAN_INTERFACE_PART(CTestAsset, IID_IUnixFileAssetAccess2, IUnixFileAssetAccess2)
ORVAN_INTERFACE_PART(CTestAsset, IID_ITestStoreAsset, ITestStoreAsset)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestAsset, IAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestAsset, IUnixFileAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestAsset, IUnixFileAssetAccess2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestAsset, ITestStoreAsset, queryInterface)

// A collection holding one asset `count` times.
class CTestCollection : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The collection needs its own reference to the asset, because browseSeveral() releases its one
  // right after this constructor.
  CTestCollection(IAssetAccess* asset, unsigned count) : m_asset(asset), m_count(count) {
    increaseModuleUsage(__FILE__, __LINE__);
  }
  ~CTestCollection() override { decreaseModuleUsage(__FILE__, __LINE__); }

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessCollection, IAssetAccessCollection)
  tResultCode getCount(unsigned int* count) override {
    ORVAN_METHOD_PROLOGUE(CTestCollection, IAssetAccessCollection);
    *count = pThis->m_count;
    return kcomSuccess;
  }
  tResultCode get(unsigned int index, IAssetAccess** asset) override {
    ORVAN_METHOD_PROLOGUE(CTestCollection, IAssetAccessCollection);
    // With a count of 3, indexes 0 to 2 all give the same asset and 3 fails, leaving *asset as it
    // was. A count of 0 fails for every index.
    if (index >= pThis->m_count) return kcomFailure;
    // The reference belongs to the caller, who releases it once per successful get().
    pThis->m_asset->AddRef();
    *asset = pThis->m_asset;
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IAssetAccessCollection)

 private:
  CInterfacePtr<IAssetAccess> m_asset;
  const unsigned m_count;
};

ORVAN_BEGIN_INTERFACE_MAP(CTestCollection, COrvanTarget)
ORVAN_INTERFACE_PART(CTestCollection, IID_IAssetAccessCollection, IAssetAccessCollection)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CTestCollection, IAssetAccessCollection)

// A new CTestAsset as an IAssetAccess in *out.
tResultCode newTestAsset(bool utf8Paths, tResultCode copyAnswer, IAssetAccess** out) {
  // The nothrow form turns a failed allocation into a result code, so no exception crosses the
  // interface.
  CTestAsset* const made = new (std::nothrow) CTestAsset(utf8Paths, copyAnswer);
  if (!made) return kcomFailure;
  const tResultCode result = made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  // Drops the reference from creation. After a successful query the caller's reference keeps the
  // asset alive; after a failed one this frees it.
  made->ExternalRelease();
  return result;
}

class CTestPlugIn : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // Binds to the row itself, not to a copy, so `plugIn` must be an element of the static table.
  explicit CTestPlugIn(const tPlugIn& plugIn) : m_plugIn(plugIn) { increaseModuleUsage(__FILE__, __LINE__); }
  ~CTestPlugIn() override { decreaseModuleUsage(__FILE__, __LINE__); }

  // The parts that the module's role answers.
  tResultCode queryInterface(const _GUID& iid, void** out) {
    const tRole role = m_plugIn.role;
    const bool store = role == kStore || role == kInAssetStore;
    // One object implements every part, and this hides those foreign to its role. A processor
    // asking for IID_IAssetStore is neither store nor bridge and is refused, but gets
    // IID_IAssetConvert. A bridge gets IAssetStore, IFieldSupport and both metadata interfaces,
    // but not IAssetStore2. Failing modules and filters are refused all the interfaces named here
    // and keep IPlugInModule and the test interface.
    const bool refused = ((iid == IID_IAssetStore || iid == IID_IFieldSupport) && !store && role != kBridge) ||
                         (iid == IID_IAssetMetadata2 && role != kBridge) || (iid == IID_IAssetStore2 && !store) ||
                         ((iid == IID_IAssetStoreInAsset || iid == IID_IAssetStoreInAsset2) && role != kInAssetStore) ||
                         (iid == IID_IAssetMetadata && role != kBridge) ||
                         (iid == IID_IAssetConvert && role != kProcessor);
    if (refused) {
      *out = nullptr;
      return kcomNoInterface;
    }
    return ExternalQueryInterface(iid, out);
  }

  tResultCode initialize(IUnknown* host, IOptions* options) {
    // Counted before anything can fail, so a failing module's attempt shows up too.
    ++m_initializeCalls;
    ++g_libraryInitializeCalls;
    // Options that are null or have no wrapper leave the recorded set name and module ID
    // unchanged, which is empty on a first call.
    CInterfacePtr<IOptionsWrapper> wrapper;
    if (options && options->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper)) == kcomSuccess) {
      wrapper->getAssetHandlingSet(&m_viewSetName);
      wrapper->getModuleID(&m_viewModuleID);
    }
    // Serves only to find out whether the host has the interface. The reference ends with this
    // call, so the module does not keep its manager alive.
    CInterfacePtr<IAssetStoreMgr> manager;
    m_hostIsAssetStoreMgr =
        host && host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) == kcomSuccess;
    // The failing role gives its answer last, after the options and host have been recorded like
    // any other module's.
    return m_plugIn.role == kFailing ? kcomFailure : kcomSuccess;
  }

  // One information call: notes what the target said its source was, and
  // answers as told.
  tResultCode inform(const char* call, IUnknown* target, bool writes) {
    // Stays "unmarked" when the target is null, lacks IID_IAssetInformationSrc2, fails the query
    // for its source or names the null ID.
    std::string source = "unmarked";
    CInterfacePtr<IAssetInformationSrc2> marked;
    _GUID id = NULL_GUID;
    CInterfacePtr<IFieldSupport> fields;
    if (target && target->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&marked)) == kcomSuccess &&
        marked->getInformationSource(&id, &fields) == kcomSuccess && id != NULL_GUID) {
      // Compares addresses: true only if the target carries this very object's field support, not
      // merely some field support under the same module ID.
      const bool own = static_cast<IFieldSupport*>(fields) == &m_xIFieldSupport;
      // This module's class ID gives "me/own" with its own field support and "me/target" with
      // another or none; a different class ID gives "other".
      source = id == m_plugIn.classID ? (own ? "me/own" : "me/target") : "other";
    }
    {
      // Held for the append only; the target has already been queried, so no foreign code runs
      // under the lock.
      std::lock_guard<std::mutex> guard(g_informationMutex);
      // Entries read "name call source" and are joined by "; ", for example "Test Store read
      // me/own; Test Bridge read metadata other".
      g_informationCalls +=
          std::string(g_informationCalls.empty() ? "" : "; ") + m_plugIn.name + " " + call + " " + source;
    }
    // The answer is chosen after the call is logged, so calls that are told to fail appear in the
    // log as well.
    return writes ? m_writeAnswer : m_readAnswer;
  }

  // One browse of its choosers: records what it got and hands out the
  // prepared asset.
  tResultCode browse(unsigned flags, IAssetAccess* container, int* argument, IAssetAccess** access) {
    // Recorded ahead of the check for a prepared asset, so a browse that fails for lack of one
    // still counts and leaves its flags.
    ++m_browseCalls;
    m_lastBrowseFlags = flags;
    m_lastBrowseContainer = container;
    m_lastBrowseArgument = argument;
    if (!m_chosen) return kcomFailure;
    // The caller gets its own reference; m_chosen stays prepared for the next browse.
    m_chosen->AddRef();
    *access = m_chosen;
    return kcomSuccess;
  }

  // The same for several assets: a collection of the prepared asset.
  tResultCode browseSeveral(unsigned flags, IAssetAccess* container, IAssetAccessCollection** assets) {
    IAssetAccess* chosen = nullptr;
    // Goes through browse(), so choosing several assets counts as one browse call and records a
    // null argument.
    const tResultCode browsed = browse(flags, container, nullptr, &chosen);
    if (comFailed(browsed)) return browsed;
    CTestCollection* const made = new (std::nothrow) CTestCollection(chosen, m_chosenCount);
    // The collection holds the asset by now. Released ahead of the null check, so that a failed
    // allocation does not leak the reference.
    chosen->Release();
    if (!made) return kcomFailure;
    const tResultCode result =
        made->ExternalQueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(assets));
    // As in newTestAsset(), the creation reference goes and the caller's remains.
    made->ExternalRelease();
    return result;
  }

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override {
    // Sets pThis to the plug-in that contains this interface part; the part itself has no state,
    // so methods that touch members need this line first.
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IPlugInModule);
    return pThis->initialize(host, options);
  }
  tResultCode getUIName(unsigned int, unsigned short** name) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IPlugInModule);
    // The string is newly made for each call, and the name is the same whatever the first argument
    // asks for.
    return CXString(pThis->m_plugIn.name).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getVersion(unsigned int*) override TEST_PLUG_IN_ANSWER;
  tResultCode showAboutDialog() override TEST_PLUG_IN_ANSWER;
  tResultCode hasSetup() override TEST_PLUG_IN_ANSWER;
  tResultCode showSetupDialog(int*) override TEST_PLUG_IN_ANSWER;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(ITestAssetStoreModule, ITestAssetStoreModule)
  unsigned initializeCalls() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_initializeCalls;
  }
  // Needs no pThis, since the counter belongs to the library and not to this object.
  unsigned libraryInitializeCalls() override { return g_libraryInitializeCalls; }
  CXString viewSetName() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_viewSetName;
  }
  CXString viewModuleID() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_viewModuleID;
  }
  bool hostIsAssetStoreMgr() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_hostIsAssetStoreMgr;
  }
  // Stays in force until set again. A null `product` makes convertAsset() hand back its input.
  void setConversion(tResultCode dialogAnswer, tResultCode convertAnswer, IAssetAccess* product) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    pThis->m_dialogAnswer = dialogAnswer;
    pThis->m_convertAnswer = convertAnswer;
    pThis->m_product = product;
  }
  IAssetAccess* lastConversionInput() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_lastConversionInput;
  }
  int lastConversionMode() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_lastConversionMode;
  }
  // `utf8Paths` applies to both ordinary and temporary assets made from now on; the other two
  // answers concern temporary ones only.
  void setStoreAnswers(tResultCode temporaryAnswer, tResultCode copyAnswer, bool utf8Paths) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    pThis->m_temporaryAnswer = temporaryAnswer;
    pThis->m_copyAnswer = copyAnswer;
    pThis->m_utf8Paths = utf8Paths;
  }
  CInterfacePtr<ITestStoreAsset> lastTemporary() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    // m_lastTemporary keeps the asset alive after the manager has released it, so its path, delete
    // count and copy source can still be read. It also keeps that asset's module usage.
    return pThis->m_lastTemporary;
  }
  // A null `chosen` makes every browse fail. `canBrowse` answers for IAssetStore and
  // `canBrowseInside` for IAssetStoreInAsset; `stop` is reported only by the latter's browse
  // methods.
  void setBrowsing(tResultCode canBrowse, tResultCode canBrowseInside, IAssetAccess* chosen, int stop,
                   int canWrite) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    pThis->m_canBrowse = canBrowse;
    pThis->m_canBrowseInside = canBrowseInside;
    pThis->m_chosen = chosen;
    pThis->m_stop = stop;
    pThis->m_canWrite = canWrite;
  }
  unsigned lastBrowseFlags() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_lastBrowseFlags;
  }
  IAssetAccess* lastBrowseContainer() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_lastBrowseContainer;
  }
  int* lastBrowseArgument() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    // The address the caller passed, which may no longer point to a live variable; compare it or
    // test it for null, but do not read through it.
    return pThis->m_lastBrowseArgument;
  }
  unsigned browseCalls() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_browseCalls;
  }
  // A `chosenCount` of 0 makes browsing for several assets succeed with an empty collection,
  // provided that an asset is prepared.
  void setCollections(unsigned chosenCount, int canConvert) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    pThis->m_chosenCount = chosenCount;
    pThis->m_canConvert = canConvert;
  }
  void setInformationAnswers(tResultCode read, tResultCode write) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    pThis->m_readAnswer = read;
    pThis->m_writeAnswer = write;
  }
  // When on, openAssetParser() passes the request to the container; when off, it answers
  // kcomNotImplemented.
  void setOpensParsers(bool opens) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    pThis->m_opensParsers = opens;
  }
  CInterfacePtr<IAssetAccess> lastParserContainer() override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, ITestAssetStoreModule);
    return pThis->m_parserContainer;
  }
  std::string takeInformationCalls() override {
    std::lock_guard<std::mutex> guard(g_informationMutex);
    std::string calls;
    // Reading and clearing happen under one lock, so an entry logged meanwhile by another thread
    // lands in this result or the next, and is not lost.
    calls.swap(g_informationCalls);
    return calls;
  }
  ORVAN_END_INTERFACE_PART(ITestAssetStoreModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore, IAssetStore)
  tResultCode countSupportedRelations(unsigned int*) override TEST_PLUG_IN_ANSWER;
  tResultCode getIndSupportedRelation(unsigned int, _GUID*) override TEST_PLUG_IN_ANSWER;
  tResultCode getRelationNames(_GUID, unsigned int, unsigned short**, unsigned short**) override TEST_PLUG_IN_ANSWER;
  tResultCode readAssetInformation(IAssetAccess*, IAssetInformation* info) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    return pThis->inform("read", info, false);
  }
  tResultCode createAssetRef(IAssetAccess*, IAssetRef**) override TEST_PLUG_IN_ANSWER;
  tResultCode createAssetRefFromStream(IDataStream*, IAssetRef**) override TEST_PLUG_IN_ANSWER;
  tResultCode createAssetAccess(_GUID, unsigned int, IAssetAccess** access) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    // Ordinary assets accept copyFrom() whatever copy answer is set, and they are not remembered
    // for lastTemporary().
    return newTestAsset(pThis->m_utf8Paths, kcomSuccess, access);
  }
  tResultCode browseForAsset(unsigned int flags, unsigned short*, IAssetAccess** access) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    return pThis->browse(flags, nullptr, nullptr, access);
  }
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short*, IAssetAccessCollection** assets) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    return pThis->browseSeveral(flags, nullptr, assets);
  }
  tResultCode canBrowseForAsset(unsigned int) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    // The same answer serves the single and the multiple question, so a test cannot set them
    // apart.
    return pThis->m_canBrowse;
  }
  tResultCode canBrowseForMultipleAssets(unsigned int) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    return pThis->m_canBrowse;
  }
  tResultCode createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess** temporary) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    // On a failing answer no asset is made, *temporary is not written and lastTemporary() still
    // gives the one from before.
    if (comFailed(pThis->m_temporaryAnswer)) return pThis->m_temporaryAnswer;
    const tResultCode made = newTestAsset(pThis->m_utf8Paths, pThis->m_copyAnswer, temporary);
    // Remembers the asset by its test interface, the one that shows its records.
    if (!comFailed(made))
      (*temporary)->QueryInterface(IID_ITestStoreAsset, reinterpret_cast<void**>(&pThis->m_lastTemporary));
    return made;
  }
  tResultCode canCreateAssetRef() override TEST_PLUG_IN_ANSWER;
  tResultCode canConvertToAssetAccessCollection(IUnknown*, int* can) override {
    // The call itself succeeds; whether a conversion is possible is told only through *can.
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    *can = pThis->m_canConvert;
    return kcomSuccess;
  }
  tResultCode convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection** assets) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    // Yields the prepared asset like a browse and is counted as one, with flags 0.
    return pThis->browseSeveral(0, nullptr, assets);
  }
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess*) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore);
    return pThis->inform("write", info, true);
  }
  ORVAN_END_INTERFACE_PART(IAssetStore)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore2, IAssetStore2)
  tResultCode browseForAsset(unsigned int flags, unsigned short*, int* argument, IAssetAccess** access) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStore2);
    // Passes the caller's argument on, where IAssetStore's method records null; a non-null
    // lastBrowseArgument() therefore shows that this interface was used.
    return pThis->browse(flags, nullptr, argument, access);
  }
  ORVAN_END_INTERFACE_PART(IAssetStore2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreInAsset, IAssetStoreInAsset)
  tResultCode createAssetRef(IAssetAccess*, IAssetRef**, IAssetAccess**) override TEST_PLUG_IN_ANSWER;
  tResultCode browseForAsset(unsigned int flags, unsigned short*, IAssetAccess* container, int* stop,
                             IAssetAccess** access) override {
    // *stop is written before browsing, so the caller gets it even when no asset is prepared and
    // the browse fails.
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStoreInAsset);
    *stop = pThis->m_stop;
    return pThis->browse(flags, container, nullptr, access);
  }
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short*, IAssetAccess* container, int* stop,
                                      IAssetAccessCollection** assets) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStoreInAsset);
    *stop = pThis->m_stop;
    // The container is recorded here too; the IAssetStore methods record null in its place.
    return pThis->browseSeveral(flags, container, assets);
  }
  tResultCode canBrowseForAsset(unsigned int, IAssetAccess*) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStoreInAsset);
    return pThis->m_canBrowseInside;
  }
  tResultCode canBrowseForMultipleAssets(unsigned int, IAssetAccess*) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStoreInAsset);
    return pThis->m_canBrowseInside;
  }
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** parser) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStoreInAsset);
    // Noted even when no parser is opened, so a test can see which container was offered.
    pThis->m_parserContainer = container;
    // The parser is the container's own. If the container is a CTestAsset, the result is
    // kcomNotImplemented either way.
    return pThis->m_opensParsers ? container->openAssetParser(parser) : kcomNotImplemented;
  }
  ORVAN_END_INTERFACE_PART(IAssetStoreInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStoreInAsset2, IAssetStoreInAsset2)
  tResultCode canWriteAsset(int* can) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetStoreInAsset2);
    *can = pThis->m_canWrite;
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IAssetStoreInAsset2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetMetadata, IAssetMetadata)
  tResultCode readAssetInformation(IAssetAccess*, void*, unsigned int, int, IAssetInformation* info) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetMetadata);
    // The text differs from IAssetStore's "read", so the log shows through which interface the
    // information was asked for.
    return pThis->inform("read metadata", info, false);
  }
  tResultCode writeAssetInformation(void*, unsigned int, int, IAssetInformation* info, IAssetAccess*) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetMetadata);
    return pThis->inform("write metadata", info, true);
  }
  ORVAN_END_INTERFACE_PART(IAssetMetadata)

  ORVAN_BEGIN_INTERFACE_PART(IAssetMetadata2, IAssetMetadata2)
  tResultCode getRecordReferences(IAssetAccess*, IPack**) override TEST_PLUG_IN_ANSWER;
  tResultCode readCategoryInformation(void*, unsigned int, int, ICategoryInformation* category) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetMetadata2);
    // Categories go through the same inform() as assets; it needs only an IUnknown to ask for the
    // source.
    return pThis->inform("read category", category, false);
  }
  tResultCode writeCategoryInformation(void*, unsigned int, int, ICategoryInformation* category) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetMetadata2);
    return pThis->inform("write category", category, true);
  }
  tResultCode writeCategoryInformationTo(void*, unsigned int, int, ICategoryInformation*,
                                         IAssetAccess*) override TEST_PLUG_IN_ANSWER;
  tResultCode removeRecordReference(void*, unsigned int, int, IAssetInformation* info, IAssetAccess*) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetMetadata2);
    // A removal counts as a write and so gives the write answer set by setInformationAnswers().
    return pThis->inform("remove record", info, true);
  }
  tResultCode removeCategoryReference(void*, unsigned int, int, ICategoryInformation* category) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetMetadata2);
    return pThis->inform("remove category", category, true);
  }
  ORVAN_END_INTERFACE_PART(IAssetMetadata2)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned*) override TEST_PLUG_IN_ANSWER;
  tResultCode getIndFieldID(unsigned, _GUID*) override TEST_PLUG_IN_ANSWER;
  tResultCode getFieldName(_GUID, unsigned, int*, unsigned short**) override TEST_PLUG_IN_ANSWER;
  tResultCode getFieldType(_GUID, unsigned*) override TEST_PLUG_IN_ANSWER;
  tResultCode countStringEnumValues(_GUID, unsigned*) override TEST_PLUG_IN_ANSWER;
  tResultCode getIndStringEnumValue(_GUID, unsigned, unsigned, unsigned*, unsigned short**,
                                    int*) override TEST_PLUG_IN_ANSWER;
  ORVAN_END_INTERFACE_PART(IFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert, IAssetConvert)
  tResultCode showConversionParameterDialog(IAssetAccess*, unsigned short** parameters) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetConvert);
    // A failing answer stands for a dialog that gives no parameters, and *parameters stays
    // unwritten.
    if (comFailed(pThis->m_dialogAnswer)) return pThis->m_dialogAnswer;
    return CXString("quality=high").getNewUString(parameters) ? kcomSuccess : kcomFailure;
  }
  tResultCode convertAsset(IAssetAccess* asset, int mode, unsigned short*, IAssetAccess** converted) override {
    ORVAN_METHOD_PROLOGUE(CTestPlugIn, IAssetConvert);
    // Input and mode are noted before the answer is checked, so failed conversions are visible as
    // well.
    pThis->m_lastConversionInput = asset;
    pThis->m_lastConversionMode = mode;
    if (comFailed(pThis->m_convertAnswer)) return pThis->m_convertAnswer;
    // Without a set product the input itself is the result. Either way a reference is added, so
    // the caller releases the result the same way in both cases.
    IAssetAccess* const product = pThis->m_product ? static_cast<IAssetAccess*>(pThis->m_product) : asset;
    product->AddRef();
    *converted = product;
    return kcomSuccess;
  }
  ORVAN_END_INTERFACE_PART(IAssetConvert)

 private:
  // Refers to a row of g_plugIns, which outlives every object made from it.
  const tPlugIn& m_plugIn;
  unsigned m_initializeCalls = 0;
  CXString m_viewSetName;
  CXString m_viewModuleID;
  bool m_hostIsAssetStoreMgr = false;
  tResultCode m_dialogAnswer = kcomSuccess;
  tResultCode m_convertAnswer = kcomSuccess;
  CInterfacePtr<IAssetAccess> m_product;
  // Recorded from whichever threads call it.
  std::atomic<IAssetAccess*> m_lastConversionInput{nullptr};
  // -1 until the first conversion.
  std::atomic<int> m_lastConversionMode{-1};
  tResultCode m_temporaryAnswer = kcomSuccess;
  tResultCode m_copyAnswer = kcomSuccess;
  bool m_utf8Paths = true;
  // Replaced by the next successful temporary asset; until then it holds a reference.
  CInterfacePtr<ITestStoreAsset> m_lastTemporary;
  tResultCode m_canBrowse = 1;
  tResultCode m_canBrowseInside = 1;
  CInterfacePtr<IAssetAccess> m_chosen;
  int m_stop = 0;
  int m_canWrite = 0;
  // Starts with all bits set, so that a browse with flags 0 can be told from no browse at all.
  std::atomic<unsigned> m_lastBrowseFlags{0xFFFFFFFFu};
  // Null both before the first browse and after one without a container; browseCalls() tells the
  // two apart.
  std::atomic<IAssetAccess*> m_lastBrowseContainer{nullptr};
  std::atomic<int*> m_lastBrowseArgument{nullptr};
  std::atomic<unsigned> m_browseCalls{0};
  unsigned m_chosenCount = 1;
  int m_canConvert = 0;
  tResultCode m_readAnswer = kcomSuccess;
  tResultCode m_writeAnswer = kcomSuccess;
  bool m_opensParsers = false;
  // Holds a reference, unlike the containers recorded while browsing, so the object stays valid
  // after the call.
  CInterfacePtr<IAssetAccess> m_parserContainer;
};

#undef TEST_PLUG_IN_ANSWER

// Lists every part whatever the role; the narrowing is done by queryInterface(), which each part
// below names. A new interface needs its part, an entry here and a query line, and a term in the
// `refused` test if not all roles should answer it.
ORVAN_BEGIN_INTERFACE_MAP(CTestPlugIn, COrvanTarget)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_ITestAssetStoreModule, ITestAssetStoreModule)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IAssetStore2, IAssetStore2)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IAssetStoreInAsset2, IAssetStoreInAsset2)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IAssetMetadata, IAssetMetadata)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IAssetMetadata2, IAssetMetadata2)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CTestPlugIn, IID_IAssetConvert, IAssetConvert)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IPlugInModule, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, ITestAssetStoreModule, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IAssetStore, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IAssetStore2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IAssetStoreInAsset, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IAssetStoreInAsset2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IAssetMetadata, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IAssetMetadata2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IFieldSupport, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CTestPlugIn, IAssetConvert, queryInterface)

template <size_t N>
COrvanTarget* createPlugIn() {
  // The row is a template argument because the factory takes a function without parameters; each
  // row thus gets a function of its own. A failed allocation gives null.
  return new (std::nothrow) CTestPlugIn(g_plugIns[N]);
}

// Processors, bridges and the failing module share the asset-store category with the stores; only
// filters differ.
const _GUID* categoryOf(const tPlugIn& plugIn) {
  return plugIn.role == kFilter ? &CATID_FilterModule : &CATID_AssetStoreModule;
}

// One static factory per plug-in of the library.
template <size_t... N>
struct tFactories {
  // The braces expand once per index: with eleven rows this makes factories for createPlugIn<0> to
  // createPlugIn<10>, each with the class ID, name and category of the same row.
  explicit tFactories(std::index_sequence<N...>)
      : factories{COrvanObjectFactory(&createPlugIn<N>, g_plugIns[N].classID, "Orvan.TestPlugIn.1", g_plugIns[N].name,
                                      0, nullptr, 1, categoryOf(g_plugIns[N]))...} {}
  COrvanObjectFactory factories[sizeof...(N)];
};

// Exists to deduce the indexes N... from its argument, so that they need not be written out.
template <size_t... N>
tFactories<N...> makeFactories(std::index_sequence<N...> indexes) {
  // Returned as a temporary, so under C++17 the factories are built directly in g_factories and
  // are neither copied nor moved.
  return tFactories<N...>(indexes);
}

// Constructed when the library is loaded and destroyed when it is unloaded. The number of
// factories follows the table's size, so adding a plug-in takes a row in g_plugIns and nothing
// here.
auto g_factories = makeFactories(std::make_index_sequence<g_plugIns.size()>());

}  // namespace

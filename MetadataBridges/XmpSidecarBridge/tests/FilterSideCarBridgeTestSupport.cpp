// The shared harness of the filter side-car bridges' tests
// (FilterSideCarBridgeTestSupport.h).

#include "FilterSideCarBridgeTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>

#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "ITable.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The error the recording filters leave on the thread.
constexpr int kFilterError = 89;

// A null asset, a failed call or a null string all give "<unnamed>", so a recorded call still has
// a text to compare. The units are turned into a std::string before they are disposed of.
std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (!asset || asset->getNameInContainer(&units) != kcomSuccess || !units) return "<unnamed>";
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

}  // namespace

// ---- RecordingFilters

RecordingFilters::RecordingFilters(IAssetStoreMgr* manager, bool answersFilterMgr3)
    : m_manager(manager), m_answersFilterMgr3(answersFilterMgr3) {}

// Identity and IFilterMgr are this object itself. IFilterMgr3 is answered only when the
// constructor was told so, which lets a test see which of the two interfaces a bridge uses.
tResultCode RecordingFilters::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // This returns before AddRef below, so the reference falls on the real manager and not on
  // `references`, whose exact values the tests compare.
  if (iid == IID_IAssetStoreMgr) return m_manager->QueryInterface(iid, out);
  if (iid == IID_IUnknown || iid == IID_IFilterMgr) *out = static_cast<IFilterMgr*>(this);
  // The IFilterMgr3 part is a member, and its AddRef and Release forward to this object. One
  // counter therefore covers both interfaces.
  if (iid == IID_IFilterMgr3 && m_answersFilterMgr3) *out = static_cast<IFilterMgr3*>(&m_filterMgr3);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

// Every read and write of both interfaces ends here. The label in `how` tells which interface was
// used. `info` is kept as a bare pointer without a reference, so it serves for comparing identity
// only.
tResultCode RecordingFilters::record(const char* how, IAssetAccess* asset, IAssetInformation* info) {
  calls.push_back({std::string(how) + " " + nameOf(asset), info});
  uerNoError(kFilterError);
  return kcomFailure;
}

tResultCode RecordingFilters::readAssetInformation(IAssetAccess* asset, IAssetInformation* info) {
  return record("IFilterMgr read", asset, info);
}
// Writing takes the information first and the asset second, the reverse of reading; record() wants
// the asset first in both cases.
tResultCode RecordingFilters::writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) {
  return record("IFilterMgr write", asset, info);
}
// The nested part keeps no list of its own. It records into the outer object, so `calls` holds the
// calls of both interfaces in the order they came.
tResultCode RecordingFilters::CFilterMgr3::readAssetInformation(IAssetAccess* asset, IAssetInformation* info) {
  return m_outer->record("IFilterMgr3 read", asset, info);
}
tResultCode RecordingFilters::CFilterMgr3::writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) {
  return m_outer->record("IFilterMgr3 write", asset, info);
}

// Nothing else is the bridges' to call.
tResultCode RecordingFilters::initialize(IAssetStoreMgr*, IOptions*) { return kcomNotImplemented; }
tResultCode RecordingFilters::countModules(unsigned int*) { return kcomNotImplemented; }
tResultCode RecordingFilters::getIndModuleClassID(unsigned int, _GUID*) { return kcomNotImplemented; }
tResultCode RecordingFilters::getModule(_GUID, IPlugInModule**) { return kcomNotImplemented; }
tResultCode RecordingFilters::loadFormatList() { return kcomNotImplemented; }
tResultCode RecordingFilters::saveFormatList() { return kcomNotImplemented; }
tResultCode RecordingFilters::updateFormatList() { return kcomNotImplemented; }
tResultCode RecordingFilters::getFilterModuleByClassID(_GUID, IPlugInModule**) { return kcomNotImplemented; }
tResultCode RecordingFilters::getFilterName(_GUID, unsigned int, unsigned short**) { return kcomNotImplemented; }
tResultCode RecordingFilters::countFormatEntries(unsigned int*) { return kcomNotImplemented; }
tResultCode RecordingFilters::getIndFormatEntry(unsigned int, IFormatEntry**) { return kcomNotImplemented; }
tResultCode RecordingFilters::moveFormatEntry(unsigned int, unsigned int) { return kcomNotImplemented; }
tResultCode RecordingFilters::getPreview(IAssetAccess*, _GUID, unsigned int, unsigned int, void**, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode RecordingFilters::close() { return kcomNotImplemented; }
tResultCode RecordingFilters::newFormatEntry() { return kcomNotImplemented; }
tResultCode RecordingFilters::CFilterMgr3::getPreview(IAssetAccess*, _GUID, unsigned int, unsigned int, void**,
                                                      IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode RecordingFilters::CFilterMgr3::removeFormatEntry(unsigned int) { return kcomNotImplemented; }

// ---- CountingStream

tResultCode CountingStream::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  // `*out` is already null here, so a refused request leaves the caller no stale pointer.
  if (!(iid == IID_IUnknown) && !(iid == IID_IDataStream)) return kcomNoInterface;
  *out = static_cast<IDataStream*>(this);
  AddRef();
  return kcomSuccess;
}

// The stream lives on the heap and deletes itself with its last reference, which also drops the
// one it holds on the real stream. The count is returned from a local because the members are gone
// after the delete.
u32 CountingStream::Release() {
  const u32 left = --m_references;
  if (!left) delete this;
  return left;
}

// Counts what was asked for, not what arrived: a request for 11 bytes on a 3-byte file adds 11. A
// test of an upper limit thus sees a large request even when the file is short.
int32 CountingStream::read(void* buffer, u64 count) {
  bytesRead += count;
  return m_base->read(buffer, count);
}

// ---- CountedAsset

CountedAsset::CountedAsset(IAssetAccess* real, IAssetAccess* sideCarFolder)
    : m_real(real), m_sideCarFolder(sideCarFolder) {}

// IUnknown is answered through the IAssetAccess base, so repeated requests give the same pointer.
// Without a side-car folder IAssetAccess4 is refused, and the asset then offers no container of
// its own.
tResultCode CountedAsset::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
  if (iid == IID_IAssetAccess4 && m_sideCarFolder) *out = static_cast<IAssetAccess4*>(this);
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

// If the real asset can't open its stream, its result is passed on, `*stream` stays null and
// nothing joins the list.
tResultCode CountedAsset::getDataStream(int mode, IDataStream** stream) {
  *stream = nullptr;
  CInterfacePtr<IDataStream> base;
  const tResultCode opened = m_real->getDataStream(mode, &base);
  if (opened != kcomSuccess) return opened;
  // The caller gets the first reference, the list one of its own.
  CountingStream* const counting = new CountingStream(base);
  // The list's reference keeps the stream alive after the caller has released it, so that
  // bytesRead() can still add its count.
  m_streams.push_back(CInterfacePtr<CountingStream>(counting));
  *stream = counting;
  return kcomSuccess;
}

// The temporary pointer takes a reference and detach() hands that one to the caller, who must
// release it. m_sideCarFolder keeps its own.
tResultCode CountedAsset::getExternalMetadataContainer(IAssetAccess** container) {
  *container = CInterfacePtr<IAssetAccess>(m_sideCarFolder).detach();
  return kcomSuccess;
}

// Sums every stream opened so far, including those the caller has already released.
u64 CountedAsset::bytesRead() const {
  u64 total = 0;
  for (const auto& stream : m_streams) total += stream->bytesRead;
  return total;
}

// ---- FilterSideCarBridgeTest

FilterSideCarBridgeTest::FilterSideCarBridgeTest() {
  // Both bridges are listed whatever the test; withBridge then chooses which one is activated.
  m_storeModules = {POSIX_FILE_STORE_MODULE, XMP_SIDECAR_BRIDGE_MODULE, THM_META_BRIDGE_MODULE};
  m_filterModules = {JPEG_IMPORT_MODULE, XMP_IMPORT_MODULE, TIFF_IMPORT_MODULE};
}

// The members are filled before `body` and emptied after it, so the helpers that use them work
// only inside `body`. An ASSERT that fails in `body` returns from `body` alone, and the release
// steps below still run.
void FilterSideCarBridgeTest::withBridge(const _GUID& bridge, const std::function<void()>& body) {
  ASSERT_TRUE(m_folder.ok());
  withSession({{"Photos", {}, {}, tModuleStates{{bridge, 1}}, {}, {}}}, false, [&](tSession& s) {
    ASSERT_EQ(1, xStringInit());
    m_manager = s.manager("Photos");
    ASSERT_TRUE(m_manager);
    ASSERT_EQ(kcomSuccess, m_manager->getModule(bridge, &m_plugIn)) << takeError();
    ASSERT_TRUE(m_plugIn);
    ASSERT_EQ(kcomSuccess, m_plugIn->QueryInterface(IID_IAssetMetadata, reinterpret_cast<void**>(&m_metadata)));
    ASSERT_EQ(kcomSuccess, m_plugIn->QueryInterface(IID_IExternalMetadata, reinterpret_cast<void**>(&m_external)));
    ASSERT_EQ(kcomSuccess, m_plugIn->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&m_store)));
    body();
    // These pointers are members of the fixture and would otherwise outlive the session they came
    // from. They are dropped here, the interfaces before the plug-in and the manager last, while
    // the session still runs.
    m_store = nullptr;
    m_external = nullptr;
    m_metadata = nullptr;
    m_plugIn = nullptr;
    m_manager = nullptr;
    xStringExit();
  });
}

// The order matters: the fields are created first, then the record, then the item and the tag that
// work on it. A failed step returns at once, and `body` isn't run.
void FilterSideCarBridgeTest::withRecord(const std::vector<tRecordField>& fields,
                                         const std::function<void(IAssetInformation* tag, CItem* item)>& body) {
  const CInterfacePtr<IDatabaseClient> client = newLocalCatalog();
  ASSERT_TRUE(client);
  const CInterfacePtr<ITable> table = engineTableOf(client);
  CInterfacePtr<IFieldProperties> properties;
  ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  // The text of the global ID doubles as the field's name, so two fields differ in name as long as
  // their IDs differ. The global ID is set as well, because the tests look values up by it.
  for (const tRecordField& field : fields) {
    unsigned id = 0;
    tFieldType type;
    type.type = u32(field.type);
    CInterfacePtr<IPack> options;
    ASSERT_EQ(kcomSuccess, table->makeNewFieldID(&id)) << takeError();
    ASSERT_EQ(kcomSuccess, table->createField(id, CXString(*field.id), type)) << takeError();
    ASSERT_EQ(kcomSuccess, properties->setGlobalID(id, *field.id)) << takeError();
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&options));
    options->putLong("fFlg"_4cc,
                     kFieldFlagEditable | kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate | kFieldFlagLinkAllMatching);
    ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, options)) << takeError();
  }
  const int recordID = addAsset(table, "IMG_0001.CRW");
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CRecordItemCollection> records;
  CInterfacePtr<CItem> item;
  CInterfacePtr<IAssetInformation> tag;
  // From here on success is 1, while the interface calls above answer kcomSuccess; the two checks
  // can't be swapped.
  ASSERT_EQ(1, CCatalog::newObject(client, &catalog)) << takeError();
  ASSERT_EQ(1, catalog->newRecordItemCollection(1, &records)) << takeError();
  ASSERT_EQ(1, records->getItemByID(recordID, &item)) << takeError();
  ASSERT_EQ(1, CCatalogerAssetTag::newObject(CXString(), CXString(), catalog, item, -1, kCatalogerAssetTagAdding,
                                             nullptr, nullptr, IID_IAssetInformation, reinterpret_cast<void**>(&tag)))
      << takeError();
  body(tag, item);
}

// Needs m_manager, so it is called inside withBridge. It reports a failure with EXPECT, since
// gtest's ASSERT can't be used in a function that returns a value.
CInterfacePtr<IAssetAccess> FilterSideCarBridgeTest::asset(const std::string& name) {
  CInterfacePtr<IAssetAccess> access;
  // Only a slash at position 0 counts: "photos/IMG_0002.CRW" is placed in the test folder, while
  // "/photos/IMG_0002.CRW" is taken as it stands.
  const std::string path = name.rfind('/', 0) == 0 ? name : m_folder.path(name);
  osFileSpec file(path.c_str());
  EXPECT_EQ(kcomSuccess, m_manager->createNativeFileAssetAccess(&file, &access)) << takeError();
  return access;
}

// An existing file is replaced. The result comes after the flush, so a failed open or write gives
// false. The length is passed, so bytes of zero are written too.
bool FilterSideCarBridgeTest::writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(m_folder.path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

// A missing file reads as "", just like an empty one; where that matters, exists() has to be asked
// first.
std::string FilterSideCarBridgeTest::contentOf(const std::string& name) const {
  std::ifstream in(m_folder.path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat doesn't follow links, so a symbolic link to nothing counts as existing. The test of making
// side-cars relies on this.
bool FilterSideCarBridgeTest::exists(const std::string& name) const {
  struct stat status;
  return lstat(m_folder.path(name).c_str(), &status) == 0;
}

bool FilterSideCarBridgeTest::shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string FilterSideCarBridgeTest::sideCarNameOf(IAssetAccess* asset, int create) {
  CInterfacePtr<IAssetAccess> sideCar;
  const tResultCode result = m_external->getExternalMetadata(asset, create, &sideCar);
  uerResetError();
  if (result != kcomSuccess) {
    EXPECT_EQ(kcomFailure, result);
    EXPECT_FALSE(sideCar);
    return "<none>";
  }
  return nameOf(sideCar);
}

// Starts at -1, so a call that leaves the flag unwritten gives neither 0 nor 1.
int FilterSideCarBridgeTest::isSideCar(IAssetAccess* asset) {
  int is = -1;
  EXPECT_EQ(kcomSuccess, m_external->isExternalMetadata(asset, &is));
  return is;
}

// The test store of pages (PageStoreFixtures.h).

#include "PageStoreFixtures.h"

#include <new>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "upkPack.h"
#include "uStringUtils.h"

// The constructor below hands these rows to CBaseAssetStore as a bare pointer, so the row count
// has to travel with them.
const tFieldEntry3 kTestPageFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidPageNumber, 2, 0x2A, 7, 0, 0, nullptr, 0, nullptr},
};
// Taken from the array here, where its size is known: the header declares the array without a
// bound, so sizeof on it would not compile in a file that sees the header alone. A new row changes
// the count by itself.
const unsigned kTestPageFieldCount = sizeof kTestPageFields / sizeof kTestPageFields[0];

ORVAN_BEGIN_INTERFACE_MAP(CTestPageStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CTestPageStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CTestPageStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CTestPageStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CTestPageStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CTestPageStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CTestPageStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CTestPageStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CTestPageAccess, CBaseAssetAccess)
ORVAN_INTERFACE_PART(CTestPageAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CTestPageAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(CTestPageAccess, IID_IMultiPageAssetAccess, IMultiPageAssetAccess)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CTestPageRef, CBaseAssetRef)
ORVAN_INTERFACE_PART(CTestPageRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

ORVAN_BEGIN_INTERFACE_MAP(CTestPageParser, CBaseAssetParser)
ORVAN_INTERFACE_PART(CTestPageParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

CTestPageStore::CTestPageStore() : CBaseAssetStore(kTestPageFieldCount, kTestPageFields) {}

tResultCode CTestPageStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  return readAssetBaseInformation(access, information);
}

// The new object starts with a reference that belongs to this method. The query at the end adds
// the caller's and the release drops the first, so after a failure that release is the last one.
// An access without IAssetAccessInAsset is no error: the reference is still returned and *host
// stays null.
tResultCode CTestPageStore::createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) {
  *ref = nullptr;
  *host = nullptr;
  // Running out of memory comes back as kcomFailure instead of an exception crossing the
  // interface.
  CTestPageRef* const made = new (std::nothrow) CTestPageRef;
  if (!made) return kcomFailure;
  CInterfacePtr<IAssetAccessInAsset> inside;
  tResultCode result = made->initialize(access);
  if (result == kcomSuccess &&
      access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) == kcomSuccess) {
    result = inside->getHostAssetAccess(host);
  }
  if (result == kcomSuccess) result = made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(ref));
  made->ExternalRelease();
  return result;
}

tResultCode CTestPageStore::openAssetParser(IAssetAccess* host, IAssetParser** parser) {
  // The count is copied into a const member of the parser, so a later change of pageCount affects
  // parsers opened afterwards and not this one.
  CTestPageParser* const made = new (std::nothrow) CTestPageParser(pageCount);
  if (!made) return kcomFailure;
  made->initialize(host);
  const tResultCode result = made->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(parser));
  made->ExternalRelease();
  return result;
}

tResultCode CTestPageStore::getDefaultMasterCategoryName(unsigned short** name) {
  return CXString("Pages").getNewUString(name) ? kcomSuccess : kcomFailure;
}

CTestPageAccess* CTestPageAccess::create(IAssetAccess* host, unsigned pageIndex) {
  // Plain new throws when memory runs out, so callers use the result without a null test.
  CTestPageAccess* const made = new CTestPageAccess;
  if (host) made->initialize(host, pageIndex);
  return made;
}

tResultCode CTestPageRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_TestPageStore;
  return kcomSuccess;
}

tResultCode CTestPageRef::getDisplayString(unsigned short** first, unsigned short** second) {
  *second = nullptr;
  const tResultCode result = getBaseDisplayString(first);
  // Without a pack there is no host name to look up: the base's success stands and *second stays
  // null.
  if (result != kcomSuccess || !pack()) return result;
  return upkRecGetUString(pack(), kHostNameKey, second) ? kcomSuccess : kcomFailure;
}

tResultCode CTestPageRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  *access = nullptr;
  unsigned index = 0;
  if (!hint || getPageIndex(&index) != kcomSuccess) return kcomFailure;
  CTestPageAccess* const page = CTestPageAccess::create(hint, index);
  const tResultCode result = page->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access));
  page->ExternalRelease();
  return result;
}

tResultCode CTestPageParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  *asset = nullptr;
  if (m_counter >= m_pageCount) return 1;
  // The counter moves before the page is made, so with pageCount 3 the calls give pages 1, 2 and
  // 3, and the fourth takes the return above without touching *relation. A page whose query fails
  // is passed over, not retried, by the next call.
  CTestPageAccess* const page = CTestPageAccess::create(host(), ++m_counter);
  const tResultCode result = page->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(asset));
  page->ExternalRelease();
  *relation = ID_AssetRelationContains;
  return result;
}

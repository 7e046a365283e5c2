// CVault_Store (VaultStore.h): the component, its registration and its
// hand-over of requests to the server half.

#include "VaultStore.h"

#include <new>
#include <string>

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IVaultStoreAssetAccess.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "VaultAssetAccess.h"
#include "VaultAssetRef.h"
#include "VaultErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// getUIName reads this string resource in the language its caller asks for.
constexpr unsigned kNameString = 100;
// Together the mask 0xB; canBrowseForAsset says yes when the caller's flags share at least one of
// these bits.
constexpr unsigned kBrowseFlags = 0x1 | 0x2 | 0x8;

// ORVAN_IMPLEMENT_CREATABLE below is given the length of this array as a literal 1, so a further
// category needs that number raised too.
const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidServerName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetRsrcSize, 2, 0x28, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
};

// A query that fails counts as no, just like an answer of 0. readAssetInformation asks this before
// it opens a stream for a size, so a record that does not take the field costs no stream.
bool canSet(IAssetInformation* information, const _GUID& field) {
  int can = 0;
  return information->canSetFieldValue(field, &can) == kcomSuccess && can;
}

// The size of one fork of the access, opened for reading.
bool forkSize(IAssetAccess* access, bool rsrc, u64* size) {
  // The smart pointer releases the stream on every return. A call that succeeds but leaves no
  // stream is still a failure, and *size is meaningful only after true.
  CInterfacePtr<IDataStream> stream;
  const tResultCode opened = rsrc ? access->getRsrcStream(0, &stream) : access->getDataStream(0, &stream);
  return opened == kcomSuccess && stream && stream->getSize(size) == kcomSuccess;
}

}  // namespace

// IAssetStore4, IRemoteHandler and IRemoteHandler2 are nested parts declared in the class, so each
// needs an entry in this map and its own ORVAN_IMPLEMENT_IUNKNOWN line below. A new nested part
// has to be added in both places.
ORVAN_BEGIN_INTERFACE_MAP(CVault_Store, CBaseAssetStore)
ORVAN_INTERFACE_PART(CVault_Store, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CVault_Store, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CVault_Store, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CVault_Store, IID_IRemoteHandler, IRemoteHandler)
ORVAN_INTERFACE_PART(CVault_Store, IID_IRemoteHandler2, IRemoteHandler2)
ORVAN_INTERFACE_PART(CVault_Store, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CVault_Store, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CVault_Store, IID_IAssetStore4, IAssetStore4)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CVault_Store, IAssetStore4)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_Store, IRemoteHandler)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_Store, IRemoteHandler2)

ORVAN_IMPLEMENT_CREATABLE(CVault_Store, CLSID_Vault_Store, "Orvan.AssetStore.Vault_Store.1",
                          "Orvan Velmora Vault AssetStore", 1, kStoreCategories)

CVault_Store::CVault_Store() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

// The host's module is let go first and the base call comes last, so no member of this class is
// touched after the base has done its final work.
void CVault_Store::OnFinalRelease() {
  m_remoteModule = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

// ---- IPlugInModule

tResultCode CVault_Store::initialize(IUnknown* host, IOptions* options) {
  // Cleared before anything can fail, so a repeated initialize that fails early does not leave the
  // module of an earlier host behind.
  m_remoteModule = nullptr;
  // The base gets the options but a null host; the host is used only for the query below. This
  // runs before the host check, so the options are handed over even when there is no host.
  CBaseAssetStore::initialize(nullptr, options);
  if (!host) return kcomFailure;
  CInterfacePtr<IRemoteModule> remoteModule;
  const tResultCode queried = host->QueryInterface(IID_IRemoteModule, reinterpret_cast<void**>(&remoteModule));
  if (queried != kcomSuccess) return queried;
  m_remoteModule = remoteModule;
  // The server half comes last and reports nonzero for success, which is turned into a result code
  // here. If it fails, m_remoteModule stays set although initialize reports failure.
  return m_server.initialize(options) ? kcomSuccess : kcomFailure;
}

// The text is a local, so the caller receives a newly made UTF-16 copy that outlives it and is the
// caller's to dispose.
tResultCode CVault_Store::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_Store::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CVault_Store::showAboutDialog() { return kcomSuccess; }

// ---- IAssetStore

tResultCode CVault_Store::countSupportedRelations(unsigned* count) {
  *count = 0;
  return kcomSuccess;
}

// *out is nulled first, so each failing return leaves the caller a null pointer. The new access
// names no asset yet; it gets only the remote module and the options, through which it later
// reaches the server.
tResultCode CVault_Store::createAssetAccess(const _GUID& kind, unsigned, IAssetAccess** out) {
  *out = nullptr;
  if (!(kind == IID_IVault_StoreAssetAccess)) return kcomNoInterface;
  CVault_StoreAssetAccess* access = new (std::nothrow) CVault_StoreAssetAccess;
  if (!access) {
    vaultLibraryError(kvLibErrOutOfMemory);
    return kcomFailure;
  }
  // The interface is asked for only when initialize succeeded. That query gives the caller a
  // reference of its own, separate from the one held here since construction.
  const bool ok = access->initialize(m_remoteModule, options()) &&
                  access->ExternalQueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(out)) ==
                      kcomSuccess;
  // Drops the construction reference on both paths. After success the caller's reference keeps the
  // access alive; after a failure this was the last one and the object goes away.
  access->ExternalRelease();
  return ok ? kcomSuccess : kcomFailure;
}

// Only a vault access can become a vault reference: a null access gives kcomFailure, and one
// without the vault interface gives the result of its query. The queried pointer serves as this
// test alone; the reference is initialised from the access itself.
tResultCode CVault_Store::createAssetRef(IAssetAccess* access, IAssetRef** out) {
  *out = nullptr;
  CInterfacePtr<IVault_StoreAssetAccess> vault;
  const tResultCode queried =
      access ? access->QueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(&vault)) : kcomFailure;
  if (queried != kcomSuccess) return queried;
  CVault_StoreAssetRef* ref = new (std::nothrow) CVault_StoreAssetRef;
  if (!ref) {
    vaultLibraryError(kvLibErrOutOfMemory);
    return kcomFailure;
  }
  tResultCode result = ref->initialize(m_remoteModule, options(), access);
  // Any result that is not negative lets the query run, and the query's result then replaces it. A
  // negative one skips the query, leaves *out null and is returned unchanged.
  if (result >= 0) result = ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
  ref->ExternalRelease();
  return result;
}

// The counterpart of createAssetRef for a stored reference: initialize takes the stream in place
// of an access, and the reference counting is the same. validateExclusiveAssetReference starts
// from here as well.
tResultCode CVault_Store::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  CVault_StoreAssetRef* ref = new (std::nothrow) CVault_StoreAssetRef;
  if (!ref) {
    vaultLibraryError(kvLibErrOutOfMemory);
    return kcomFailure;
  }
  tResultCode result = ref->initialize(m_remoteModule, options(), stream);
  if (result >= 0) result = ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
  ref->ExternalRelease();
  return result;
}

tResultCode CVault_Store::browseForAsset(unsigned, unsigned short*, IAssetAccess** access) {
  *access = nullptr;
  return kcomFailure;
}

// The answer travels in the result code itself, 1 for yes and 0 for no. Flags 0x4 share no bit
// with the mask 0xB and give 0; flags 0x6 share 0x2 and give 1.
tResultCode CVault_Store::canBrowseForAsset(unsigned flags) { return (flags & kBrowseFlags) ? 1 : 0; }

tResultCode CVault_Store::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  if (!can) return kcomFailure;
  *can = 0;
  return kcomSuccess;
}

tResultCode CVault_Store::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  CInterfacePtr<IVault_StoreAssetAccess> vault;
  // An access of another store is no error; its record is simply left as it was.
  if (!access || access->QueryInterface(IID_IVault_StoreAssetAccess, reinterpret_cast<void**>(&vault)) != kcomSuccess)
    return kcomSuccess;
  // The original name is preferred. The vault's own asset name is the fallback when the access
  // lacks IAssetAccess2 or cannot give the original name.
  unsigned short* name = nullptr;
  CInterfacePtr<IAssetAccess2> named;
  if (access->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&named)) != kcomSuccess ||
      named->getAssetOriginalName(&name) != kcomSuccess) {
    // A failed call may have left a text in the pointer, so it is disposed and nulled before the
    // fallback reuses the variable.
    uStringDispose(name);
    name = nullptr;
    if (vault->getAssetName(&name) != kcomSuccess) name = nullptr;
  }
  if (name) information->setFieldStringValue(g_fidAssetName, name);
  uStringDispose(name);
  unsigned short* server = nullptr;
  if (vault->getServerName(&server) == kcomSuccess && server) information->setFieldStringValue(g_fidServerName, server);
  uStringDispose(server);

  unsigned created = 0, modified = 0;
  // Without dates the record keeps just the name and server name set above. The later steps are
  // ordered the same way: an early return skips the rest but still reports success.
  if (access->getAssetDates(&created, &modified) != kcomSuccess) return kcomSuccess;
  // The creation date doubles as the almost unique ID, so two assets created at the same time
  // value share it.
  information->setFieldIntegerValue(g_fidAlmostUniqueAssetID, int(created));
  u32 maxVersion = 0;
  unsigned short* digits = nullptr;
  // The highest version number, written as decimal text, is the modification ID: version 12 gives
  // "12". Without it the dates and sizes are not set either.
  if (vault->getMaxVersion(&maxVersion) != kcomSuccess || !CXString(std::to_string(maxVersion).c_str()).getNewUString(&digits))
    return kcomSuccess;
  information->setFieldStringValue(g_fidAssetModificationID, digits);
  uStringDispose(digits);
  information->setFieldDateValue(g_fidAssetCreationDate, created);
  information->setFieldDateValue(g_fidAssetModificationDate, modified);

  // One opened data stream serves both size fields, so it is enough that the record takes either
  // of them.
  if (canSet(information, g_fidAssetDataSize) || canSet(information, g_fidAssetDataSize64Bit)) {
    u64 size = 0;
    if (!forkSize(access, false, &size)) return kcomSuccess;
    // This field keeps the low 32 bits only: 5368709120 bytes (5 GiB) are stored as 1073741824.
    // The full size goes into the 64-bit field below, if the record offers IAssetInformation4.
    information->setFieldIntegerValue(g_fidAssetDataSize, int(u32(size)));
    CInterfacePtr<IAssetInformation4> wide;
    if (information->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&wide)) == kcomSuccess)
      wide->setFieldInt64Value(g_fidAssetDataSize64Bit, int64(size));
  }
  if (canSet(information, g_fidAssetRsrcSize)) {
    // A resource fork that cannot be opened is no failure of the read, so errors are kept silent
    // while it is tried, and the reset afterwards leaves none recorded for the caller.
    CuerSilentScope silent;
    u64 size = 0;
    if (forkSize(access, true, &size)) information->setFieldIntegerValue(g_fidAssetRsrcSize, int(u32(size)));
    uerResetError();
  }
  return kcomSuccess;
}

// ---- IAssetStore4

tResultCode CVault_Store::validateExclusiveAssetReference(unsigned short* catalog, IDataStream* reference, int* valid,
                                                          int* exclusive) {
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccess3> catalogs;
  // Each step needs the one before it: the stream gives a reference, the reference an access, and
  // the access the catalog interface. If one is missing the call fails and leaves *valid and
  // *exclusive untouched.
  if (createAssetRefFromStream(reference, &ref) != kcomSuccess || ref->getAccess(0, nullptr, &access) != kcomSuccess ||
      !access || access->QueryInterface(IID_IAssetAccess3, reinterpret_cast<void**>(&catalogs)) != kcomSuccess)
    return kcomFailure;
  // A result of 0 means valid. The call without a name asks about exclusive use in general, the
  // one below about the named catalog.
  const bool anyValid = catalogs->isValidForExclusiveCatalog() == 0;
  if (valid) *valid = anyValid;
  if (exclusive) {
    // A null or empty catalog name makes *exclusive equal to *valid. An asset that is valid in
    // general but refused for the named catalog gives valid 1 and exclusive 0.
    const CXString name = catalog ? CXString(catalog) : CXString();
    *exclusive = anyValid && (name.length() == 0 || catalogs->isValidForExclusiveCatalog(name) == 0);
  }
  return kcomSuccess;
}

// ---- The server half

tResultCode CVault_Store::handleMessage(IDataStream* request, IDataStream* answer) {
  // The embedded server returns nonzero for success, while callers of the component expect a
  // result code; handleOpenDataStream converts in the same way.
  return m_server.handleMessage(request, answer) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_Store::handleOpenDataStream(const _GUID& module, unsigned short* address, IDataStream* request,
                                               int mode, IDataStream** stream) {
  return m_server.handleOpenDataStream(module, address, request, mode, stream) ? kcomSuccess : kcomFailure;
}

tResultCode CVault_Store::XIAssetStore4::browseForAsset(unsigned int, unsigned short*, unsigned short*,
                                                        IAssetAccess** access) {
  *access = nullptr;
  return kcomFailure;
}

tResultCode CVault_Store::XIAssetStore4::validateExclusiveAssetReference(unsigned short* catalog,
                                                                         IDataStream* reference, int* valid,
                                                                         int* exclusive) {
  // Sets pThis to the CVault_Store that contains this nested part; the work is done by the outer
  // method of the same name.
  ORVAN_METHOD_PROLOGUE(CVault_Store, IAssetStore4);
  return pThis->validateExclusiveAssetReference(catalog, reference, valid, exclusive);
}

// The class ID and the address are dropped here, as the server half works from the request and
// answer streams alone.
tResultCode CVault_Store::XIRemoteHandler::handleMessage(_GUID, unsigned short*, IDataStream* request,
                                                         IDataStream* answer) {
  ORVAN_METHOD_PROLOGUE(CVault_Store, IRemoteHandler);
  return pThis->handleMessage(request, answer);
}

// Unlike handleMessage, this passes the class ID and address on to the server half, and `write`
// arrives there as its mode.
tResultCode CVault_Store::XIRemoteHandler2::handleOpenDataStream(_GUID module, unsigned short* address,
                                                                 IDataStream* request, int write,
                                                                 IDataStream** stream) {
  ORVAN_METHOD_PROLOGUE(CVault_Store, IRemoteHandler2);
  return pThis->handleOpenDataStream(module, address, request, write, stream);
}

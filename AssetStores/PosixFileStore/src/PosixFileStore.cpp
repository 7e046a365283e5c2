// CPosixFileStore (PosixFileStore.h): registration, the plug-in and store
// operations over the POSIX file accesses, and the store's field table. The
// file-system fields of a record are read in PosixFileStoreInformation.cpp.

#include "PosixFileStore.h"

#include <cstdlib>
#include <new>

#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "RemotePathRequests.h"
#include "UnixFileAssetAccess.h"
#include "UnixFileAssetRef.h"
#include "UnixFilePathText.h"
#include "uStringUtils.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr unsigned kNameString = 100;
constexpr char kTemporaryFolder[] = "/tmp";

// The temporary folder of the machine: the one TMPDIR names, as POSIX
// programs take it, when it is an absolute path, else "/tmp".
const char* temporaryFolder() {
  // An unset, empty or relative TMPDIR such as "tmp/x" gives "/tmp". The result points into the
  // environment or to a constant, so the caller must not free it.
  const char* const named = std::getenv("TMPDIR");
  return named && named[0] == '/' ? named : kTemporaryFolder;
}

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer.
const tFieldEntry3 kFields[] = {
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetRsrcSize, 2, 0x28, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidServerName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidVolumeName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFolderName, 0, 0x22F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUnixFileID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFileType, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidMacFileCreator, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFinderComment, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// Hands the new reference out as IAssetRef, with its one reference.
void handOut(CUnixFileAssetRef* ref, IAssetRef** out) {
  // The query adds the caller's reference and the release drops the creator's. After this call the
  // object may be used only through *out, since it is gone if the query failed.
  ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out));
  ref->ExternalRelease();
}

}  // namespace

// Lists the interfaces this class answers by its own parts. A new interface needs its line here as
// well as its nested part; those of IAssetStore3 and IRemoteHandler are implemented at the end.
ORVAN_BEGIN_INTERFACE_MAP(CPosixFileStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CPosixFileStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CPosixFileStore, IID_IAssetStore3, IAssetStore3)
ORVAN_INTERFACE_PART(CPosixFileStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CPosixFileStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPosixFileStore, IID_IRemoteHandler, IRemoteHandler)
ORVAN_INTERFACE_PART(CPosixFileStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CPosixFileStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CPosixFileStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPosixFileStore, CLSID_PosixFileStore, "Orvan.AssetStore.UnixFile.1",
                          "Orvan POSIX File Store: the files of the local file system as assets", 1, kStoreCategories)

CPosixFileStore::CPosixFileStore() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

// ---- IPlugInModule

tResultCode CPosixFileStore::initialize(IUnknown*, IOptions* options) {
  // The first argument is not passed on: the base class gets null in its place, and only the
  // options go through.
  return CBaseAssetStore::initialize(nullptr, options);
}

tResultCode CPosixFileStore::getUIName(unsigned language, unsigned short** name) {
  // The caller gets a newly made string, because this local text ends with the function.
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CPosixFileStore::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CPosixFileStore::showAboutDialog() { return kcomSuccess; }

tResultCode CPosixFileStore::showSetupDialog(int* changed) {
  *changed = 0;
  return 1;
}

// ---- IAssetStore

tResultCode CPosixFileStore::countSupportedRelations(unsigned* count) {
  *count = 1;
  return kcomSuccess;
}

// Folders contain files, whatever the index asked for.
tResultCode CPosixFileStore::getIndSupportedRelation(unsigned, _GUID* relation) {
  *relation = ID_AssetRelationContains;
  return kcomSuccess;
}

tResultCode CPosixFileStore::createAssetAccess(const _GUID& kind, unsigned flags, IAssetAccess** out) {
  *out = nullptr;
  // The only kind made here is the POSIX file access. Another kind gives kcomNoInterface, whereas
  // createTempAssetAccess answers the same case with kcomNotImplemented; *out is null in both.
  if (!(kind == IID_IUnixFileAssetAccess)) return kcomNoInterface;
  // The access receives the address of m_sharing, the one member that all accesses and references
  // made here, and the remote requests, work with. The store must therefore outlive their use of
  // it.
  CUnixFileAssetAccess* const access = new (std::nothrow) CUnixFileAssetAccess(options(), flags, &m_sharing);
  if (!access) return unixBaseError(kOutOfMemory);
  const tResultCode result = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  // Leaves the caller's reference as the only one. If the query failed, this release destroys the
  // access.
  access->ExternalRelease();
  return result;
}

tResultCode CPosixFileStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  // The reference starts out empty and takes its content from the stream, so no path has to be set
  // here.
  CUnixFileAssetRef* const ref = new (std::nothrow) CUnixFileAssetRef(options(), &m_sharing);
  if (!ref) return unixBaseError(kOutOfMemory);
  const tResultCode result = ref->loadFromStream(stream);
  handOut(ref, out);
  return result;
}

tResultCode CPosixFileStore::createTempAssetAccess(IAssetAccess* source, const _GUID& kind, IAssetAccess** out) {
  *out = nullptr;
  if (!(kind == IID_IUnixFileAssetAccess)) return kcomNotImplemented;
  // This access stands for the temporary folder, not for the new asset. It serves only to create
  // an entry inside that folder and is released before the return, whatever the result.
  CUnixFileAssetAccess* const folder =
      new (std::nothrow) CUnixFileAssetAccess(options(), kUnixFilePrivateEntries, &m_sharing);
  if (!folder) return unixBaseError(kOutOfMemory);
  // The creation runs only when the folder path was accepted; otherwise *out stays null and the
  // path's error is returned. With TMPDIR set to "/var/tmp" the new asset is made in that folder,
  // from `source`, under the "contains" relation.
  tResultCode result = folder->setPathname(temporaryFolder());
  if (result == kcomSuccess) result = folder->createRelatedAsset(ID_AssetRelationContains, source, out);
  folder->ExternalRelease();
  return result;
}

// The store has no browsing or conversion of its own.
tResultCode CPosixFileStore::canBrowseForAsset(unsigned) { return kcomNotImplemented; }
tResultCode CPosixFileStore::canBrowseForMultipleAssets(unsigned) { return kcomNotImplemented; }
// The int behind the second parameter is left as it was, so a caller can't read an answer from it.
tResultCode CPosixFileStore::canConvertToAssetAccessCollection(IUnknown*, int*) { return kcomNotImplemented; }

tResultCode CPosixFileStore::createAssetRef(IAssetAccess* access, IAssetRef** out) {
  // Both overloads share one implementation. The 1 fills the mode parameter, which has no effect
  // there.
  return createAssetRef(access, 1, out);
}

// ---- IAssetStore3

// The mode is not used: a file has one kind of reference.
tResultCode CPosixFileStore::createAssetRef(IAssetAccess* access, int, IAssetRef** out) {
  *out = nullptr;
  // Starts without a path. When `access` is null the reference is handed out in that state, and
  // the call succeeds.
  CUnixFileAssetRef* const ref = new (std::nothrow) CUnixFileAssetRef(options(), &m_sharing);
  if (!ref) return unixBaseError(kOutOfMemory);
  if (access) {
    // The path is reached only through this interface, so an access of another store that does not
    // answer it makes the call fail with the query's own code. The smart pointer gives the
    // interface back at the end of the block.
    CInterfacePtr<IUnixFileAssetAccess2> file;
    char path[kofiPathBufferSize];
    tResultCode result = access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file));
    // Each step runs only if the one before succeeded, so `path` is never read unless getPathname
    // has filled it. The buffer size goes along as the limit for the path.
    if (result == kcomSuccess) result = file->getPathname(path, sizeof path);
    if (result == kcomSuccess) result = ref->setPathname(path);
    if (result != kcomSuccess) {
      // Nothing has been handed out yet, so this drops the only reference and destroys the object;
      // *out is still null.
      ref->ExternalRelease();
      return result;
    }
  }
  handOut(ref, out);
  return kcomSuccess;
}

// ---- IRemoteHandler

// The message ID and name are not looked at: the request says what it is.
tResultCode CPosixFileStore::handleMessage(_GUID, unsigned short*, IDataStream* in, IDataStream* out) {
  // Requests work on the same m_sharing as the accesses and references made by this store, so both
  // sides see one state. The answer is written to `out` by the handler, and its result is returned
  // unchanged.
  return handleRemotePathRequest(&m_sharing, in, out);
}

tResultCode CPosixFileStore::getDefaultMasterCategoryName(unsigned short** name) {
  *name = nullptr;
  // The name is a fixed text, the same for every language, unlike the name from getUIName. A
  // failed copy is reported as error 1000.
  return CXString("$Sources").getNewUString(name) ? kcomSuccess : unixBaseError(kOutOfMemory);
}

// ---- The nested parts of the store's own interfaces hand every call to
// the class.

ORVAN_IMPLEMENT_IUNKNOWN(CPosixFileStore, IAssetStore3)
ORVAN_IMPLEMENT_IUNKNOWN(CPosixFileStore, IRemoteHandler)

tResultCode CPosixFileStore::XIAssetStore3::createAssetRef(IAssetAccess* access, int mode, IAssetRef** ref) {
  // In a nested part `this` is the part, not the store. The prologue supplies pThis, the store
  // that contains it, and must come before any use of it.
  ORVAN_METHOD_PROLOGUE(CPosixFileStore, IAssetStore3);
  return pThis->createAssetRef(access, mode, ref);
}

tResultCode CPosixFileStore::XIRemoteHandler::handleMessage(_GUID moduleClassID, unsigned short* address,
                                                            IDataStream* request, IDataStream* answer) {
  ORVAN_METHOD_PROLOGUE(CPosixFileStore, IRemoteHandler);
  // The arguments are passed on by position; the class method leaves the first two unnamed and
  // uses only the two streams.
  return pThis->handleMessage(moduleClassID, address, request, answer);
}

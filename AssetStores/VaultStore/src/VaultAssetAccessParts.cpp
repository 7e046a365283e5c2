// CVault_StoreAssetAccess (VaultAssetAccess.h) as a component object: its
// interface map and the parts, each forwarding to the class's operation of
// the same name.

#include "VaultAssetAccess.h"


ORVAN_BEGIN_INTERFACE_MAP(CVault_StoreAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IAssetAccess3, IAssetAccess3)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IAssetAccess4, IAssetAccess4)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IAssetAccessVersions, IAssetAccessVersions)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IAssetAccessVersions2, IAssetAccessVersions2)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IAssetAccessVersions3, IAssetAccessVersions3)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IAssetAccessVersions4, IAssetAccessVersions4)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IVault_StoreAssetAccess, IVault_StoreAssetAccess)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IVault_StoreAssetAcces2, IVault_StoreAssetAcces2)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IVault_StoreAssetAcces3, IVault_StoreAssetAcces3)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IVault_StoreAssetAcces4, IVault_StoreAssetAcces4)
ORVAN_INTERFACE_PART(CVault_StoreAssetAccess, IID_IVault_StoreAssetAcces5, IVault_StoreAssetAcces5)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IAssetAccess3)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IAssetAccess4)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IAssetAccessVersions)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IAssetAccessVersions2)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IAssetAccessVersions3)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IAssetAccessVersions4)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IVault_StoreAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IVault_StoreAssetAcces2)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IVault_StoreAssetAcces3)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IVault_StoreAssetAcces4)
ORVAN_IMPLEMENT_IUNKNOWN(CVault_StoreAssetAccess, IVault_StoreAssetAcces5)

#define VAULT_ACCESS_PART(Part, result, name, parameters, body) \
  result CVault_StoreAssetAccess::X##Part::name parameters {      \
    ORVAN_METHOD_PROLOGUE(CVault_StoreAssetAccess, Part);          \
    return pThis->body;                                            \
  }

VAULT_ACCESS_PART(IAssetAccess, tResultCode, getNameInContainer, (unsigned short** name), getNameInContainer(name))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, getMacFileInfo, (unsigned short** type, unsigned short** creator),
                  getMacFileInfo(type, creator))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, getFileNameExtension, (unsigned short** extension),
                  getFileNameExtension(extension))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, deleteAsset, (), deleteAsset())
VAULT_ACCESS_PART(IAssetAccess, tResultCode, getContainer, (IAssetAccess * *container), getContainer(container))
VAULT_ACCESS_PART(IAssetAccess, int, hasDataStream, (), hasDataStream())
VAULT_ACCESS_PART(IAssetAccess, tResultCode, getDataStream, (int mode, IDataStream** stream),
                  getDataStream(mode, stream))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, openAssetParser, (IAssetParser * *parser), openAssetParser(0, parser))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, createRelatedAsset,
                  (_GUID relation, int, IAssetAccess* model, IAssetAccess** created),
                  createRelatedAsset(relation, model, created))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, isSameAsset, (IAssetAccess * other, int* same), isSameAsset(other, same))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, copyFrom, (IAssetAccess * source), copyFrom(source, nullptr))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, getRsrcStream, (int mode, IDataStream** stream),
                  getRsrcStream(mode, stream))
VAULT_ACCESS_PART(IAssetAccess, tResultCode, getAssetDates, (unsigned int* created, unsigned int* modified),
                  getAssetDates(created, modified))
tResultCode CVault_StoreAssetAccess::XIAssetAccess::showInContainer() { return kcomSuccess; }
VAULT_ACCESS_PART(IAssetAccess, tResultCode, findRelatedAssetByName,
                  (_GUID relation, unsigned short* name, IAssetAccess*, IAssetAccess** related),
                  findRelatedAssetByName(relation, name, related))

VAULT_ACCESS_PART(IAssetAccess2, tResultCode, getAssetOriginalName, (unsigned short** name),
                  getAssetOriginalName(name))
VAULT_ACCESS_PART(IAssetAccess2, tResultCode, moveFrom, (IAssetAccess * source), moveFrom(source))

VAULT_ACCESS_PART(IAssetAccess3, tResultCode, hasExclusiveCatalog, (), hasExclusiveCatalog())
VAULT_ACCESS_PART(IAssetAccess3, tResultCode, getExclusiveCatalogInfo, (CXString * name, CXString* address),
                  getExclusiveCatalogInfo(name, address))
VAULT_ACCESS_PART(IAssetAccess3, tResultCode, setExclusiveCatalogInfo,
                  (const CXString& name, const CXString& address, int exclusive),
                  setExclusiveCatalogInfo(name, address, exclusive))
VAULT_ACCESS_PART(IAssetAccess3, tResultCode, isValidForExclusiveCatalog, (), isValidForExclusiveCatalog(CXString()))
VAULT_ACCESS_PART(IAssetAccess3, tResultCode, isValidForExclusiveCatalog, (const CXString& name),
                  isValidForExclusiveCatalog(name))
VAULT_ACCESS_PART(IAssetAccess3, tResultCode, removeCatalogInfo, (const CXString& name, const CXString& address),
                  removeCatalogInfo(name, address))

VAULT_ACCESS_PART(IAssetAccess4, tResultCode, rename, (unsigned short* name, int), rename(name))
VAULT_ACCESS_PART(IAssetAccess4, tResultCode, copyFrom, (IAssetAccess * source, const u64&), copyFrom(source, nullptr))
tResultCode CVault_StoreAssetAccess::XIAssetAccess4::setAssetDates(const u32&, const u32&) { return kcomFailure; }
VAULT_ACCESS_PART(IAssetAccess4, tResultCode, getExternalMetadataContainer, (IAssetAccess * *container),
                  getExternalMetadataContainer(container))

VAULT_ACCESS_PART(IAssetAccessVersions, tResultCode, countVersions, (u32 * count), countVersions(count))
VAULT_ACCESS_PART(IAssetAccessVersions, tResultCode, getIndVersion, (u32 index, u32* version),
                  getIndVersion(index, version))
VAULT_ACCESS_PART(IAssetAccessVersions, tResultCode, useVersion, (u32 version), useVersion(version))
VAULT_ACCESS_PART(IAssetAccessVersions, tResultCode, getVersion, (u32 * version), getVersion(version))
VAULT_ACCESS_PART(IAssetAccessVersions, tResultCode, getVersionInfo,
                  (u32 * date, unsigned short** user, unsigned short** comment), getVersionInfo(date, user, comment))
VAULT_ACCESS_PART(IAssetAccessVersions, tResultCode, setVersionInfo,
                  (u32 date, unsigned short* user, unsigned short* comment), setVersionInfo(date, user, comment))
VAULT_ACCESS_PART(IAssetAccessVersions, tResultCode, checkOut, (IAssetAccess * workingCopy), checkOut(workingCopy))
tResultCode CVault_StoreAssetAccess::XIAssetAccessVersions::undoCheckOut() { return kcomSuccess; }
VAULT_ACCESS_PART(IAssetAccessVersions, tResultCode, checkIn,
                  (IAssetAccess * workingCopy, u32 date, unsigned short* user, unsigned short* comment),
                  checkIn(workingCopy, date, user, comment))

VAULT_ACCESS_PART(IAssetAccessVersions2, tResultCode, createRelatedAsset,
                  (_GUID relation, int, IAssetAccess* model, unsigned short* user, IAssetAccess** created),
                  createRelatedAsset(relation, model, user, created))

VAULT_ACCESS_PART(IAssetAccessVersions3, tResultCode, getThumbnailDataSize, (u32 version, u32* size),
                  getThumbnailData(version, nullptr, 0, size))
VAULT_ACCESS_PART(IAssetAccessVersions3, tResultCode, getThumbnailData,
                  (u32 version, void* buffer, u32 bufferSize, u32* size),
                  getThumbnailData(version, buffer, bufferSize, size))
VAULT_ACCESS_PART(IAssetAccessVersions3, tResultCode, setThumbnailData, (u32 version, void* data, u32 size),
                  setThumbnailData(version, data, size))

VAULT_ACCESS_PART(IAssetAccessVersions4, tResultCode, rollback, (unsigned short*, u32 version), rollback(version))

// ---- The vault interfaces: names through the client.

VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, getServerName, (unsigned short** name),
                  getName(pThis->client().getServerName(), name))
VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, getUserName, (unsigned short** name),
                  getName(pThis->client().getUserName(), name))
VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, getAssetName, (unsigned short** name),
                  getName(pThis->client().getAssetName(), name))
VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, getVersion, (u32 * version), getVersion(version))
VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, setServerName, (unsigned short* name),
                  client().setServerName(CXString(name)) ? kcomSuccess : kcomFailure)
VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, setUserName, (unsigned short* name),
                  client().setUserName(CXString(name)) ? kcomSuccess : kcomFailure)
VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, setAssetName, (unsigned short* name),
                  client().setAssetName(CXString(name)) ? kcomSuccess : kcomFailure)
VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, setVersion, (u32 version), useVersion(version))
VAULT_ACCESS_PART(IVault_StoreAssetAccess, tResultCode, getMaxVersion, (u32 * version), getMaxVersion(version))

VAULT_ACCESS_PART(IVault_StoreAssetAcces2, tResultCode, getAlternateServerName, (unsigned short** name),
                  getName(pThis->client().getAlternateServerName(), name))

VAULT_ACCESS_PART(IVault_StoreAssetAcces3, tResultCode, getSubDirName, (unsigned short** name),
                  getName(pThis->client().getSubDirName(), name))
VAULT_ACCESS_PART(IVault_StoreAssetAcces3, tResultCode, setSubDirName, (unsigned short* name),
                  client().setSubDirName(CXString(name)) ? kcomSuccess : kcomFailure)

VAULT_ACCESS_PART(IVault_StoreAssetAcces4, tResultCode, getExclusiveSubDirName, (unsigned short** name),
                  getName(pThis->client().getExclusiveSubDirName(), name))
VAULT_ACCESS_PART(IVault_StoreAssetAcces4, tResultCode, setExclusiveSubDirName, (unsigned short* name),
                  client().setExclusiveSubDirName(CXString(name)) ? kcomSuccess : kcomFailure)

VAULT_ACCESS_PART(IVault_StoreAssetAcces5, tResultCode, openAssetParser, (int flags, IAssetParser** parser),
                  openAssetParser(flags, parser))

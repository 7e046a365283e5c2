// CZipStore: the asset-store component of the ZIP plug-in. It makes the
// entries of ZIP archives assets inside their host (the archive file, or an
// entry of another archive): it lists an archive's entries through the
// archive object's parser (ZipArchive.h), declines document packages so
// that their own filters handle them (ZipPackages.cpp), reads named members
// of packages for other deliverables (IArchiveAssetStore.h,
// IODFAssetStore.h, IOPCAssetStore.h, ICDRAssetStore.h), makes and reloads
// references to entries (ZipAssetRef.h) and serves its own archives,
// accesses and references through IZipStore: the name encoding, whether
// encrypted entries are listed, keys and the asset-store manager.
//
// The store keeps no archive objects: every operation opens its own, so a
// change of the module options is seen by the next call. It relies on the
// asset-store base for its plug-in, store and field-support parts and on
// the module glue for its registration.
//
// Shared by every cataloging thread: the remembered keys are read only
// under the key lock; the options are read through IOptions without a lock
// of the store's own.

#ifndef ZIP_STORE_H
#define ZIP_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CStdSet.h"
#include "IArchiveAssetStore.h"
#include "IAssetStoreMgr.h"
#include "ICDRAssetStore.h"
#include "IODFAssetStore.h"
#include "IOPCAssetStore.h"
#include "IZipAssetAccess.h"
#include "IZipStore.h"

// The module options, integer values under these keys.
// {E2059107-69C8-405C-A25D-00AF78357067}: the tMultiByteEncoding of entry
// names and comments without the UTF-8 flag; unset, 20200 (read as UTF-8).
inline constexpr _GUID kzipOptionEncoding = {
    0xE2059107, 0x69C8, 0x405C, {0xA2, 0x5D, 0x00, 0xAF, 0x78, 0x35, 0x70, 0x67}};
// {C3D8EECF-7143-4396-9116-977B5D38F755}: with 0, archives holding
// "META-INF/MANIFEST.MF" (Java archives) are not listed; unset, 1.
inline constexpr _GUID kzipOptionOpenJavaArchives = {
    0xC3D8EECF, 0x7143, 0x4396, {0x91, 0x16, 0x97, 0x7B, 0x5D, 0x38, 0xF7, 0x55}};
// {0E8BE071-B811-4C03-90EE-2ED000D29929}: non-zero, encrypted entries are
// left out of listings (the parser stops at the first); unset, 0.
inline constexpr _GUID kzipOptionIgnoreEncrypted = {
    0x0E8BE071, 0xB811, 0x4C03, {0x90, 0xEE, 0x2E, 0xD0, 0x00, 0xD2, 0x99, 0x29}};

class CZipStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CZipStore)

 public:
  CZipStore();
  // Forgets the keys and lets go of the manager.
  void OnFinalRelease() override;

  // ---- IPlugInModule

  // Both must be given, and the host must answer IAssetStoreMgr, which is
  // kept; else 0x80000008 and the store has no manager (nor the options).
  // Keeps the options and forgets the remembered keys.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // String 100 in `language`, else in the module's default language.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 1.
  tResultCode getVersion(unsigned* version) override;
  // Shows nothing: 0.
  tResultCode showAboutDialog() override;

  // ---- IAssetStore

  // The fields and category of a ZIP entry (ZipAssetInformation.cpp); an
  // archive file that is not a document package only its category; any
  // other asset nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // A reference bound to this store, loaded from the stream; 0x80000008
  // when the stream holds no ZIP reference.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // ---- IAssetStoreInAsset

  // A reference to a ZIP entry, and the archive's host as the level above
  // it; 0x80000001 for any other access and for every failure.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The store has no browsing: 0x80000008.
  tResultCode browseForMultipleAssets(unsigned flags, unsigned short* prompt, IAssetAccess* host, int* stop,
                                      IAssetAccessCollection** assets) override;
  using CBaseAssetStore::browseForMultipleAssets;
  // The entry parser of a plain archive; 0x80000008 for a host that is no
  // ZIP archive and for a document package (ZipPackages.cpp).
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** parser) override;

  // ---- Package members (ZipPackages.cpp); the typed interfaces' parts
  // forward to these.

  tResultCode getODFContentAsset(IAssetAccess* host, IAssetAccess** member);
  tResultCode getODFStylesAsset(IAssetAccess* host, IAssetAccess** member);
  tResultCode getODFMetaAsset(IAssetAccess* host, IAssetAccess** member);
  tResultCode getODFManifestAsset(IAssetAccess* host, IAssetAccess** member);
  tResultCode getODFThumbnailAsset(IAssetAccess* host, IAssetAccess** member);
  // The parser of an OpenDocument package, which must hold the manifest,
  // "content.xml" and "meta.xml"; packages are not declined here.
  tResultCode openODFAssetParser(IAssetAccess* host, IAssetParser** parser);
  tResultCode getOPCContentTypesAsset(IAssetAccess* host, IAssetAccess** member);
  tResultCode getOPCRelationsAsset(IAssetAccess* host, IAssetAccess** member);
  tResultCode getCDRContentAsset(IAssetAccess* host, IAssetAccess** member);
  tResultCode getCDRThumbnailAsset(IAssetAccess* host, IAssetAccess** member);
  tResultCode getCDRMetadataAsset(IAssetAccess* host, IAssetAccess** member);
  // A new archive object over `host`, as IAssetAccess.
  tResultCode getArchiveAccess(IAssetAccess* host, IAssetAccess** archive);
  // The member stored under `name` (read as UTF-8), not decrypted.
  tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member);

  // ---- Entry information and categories (ZipAssetInformation.cpp)

  // The entry's name, path hash, dates, sizes, compression rate, comment,
  // password flag and category, each step on its own: one that fails
  // leaves its fields unset and the next still runs. Always 0.
  tResultCode readAssetInformation(IZipAssetAccess* entry, const CXString& rootName, IAssetInformation* information);
  // Assigns the category that mirrors where the entry lies (root, the
  // outermost archive's name, the names of archives it is nested in, its
  // folders), or of the archive file itself, found or made under the
  // category lock. Success flag.
  int createCategories(IAssetAccess* access, const CXString& rootName, IAssetInformation* information);

  // ---- IZipStore

  // The first remembered key that fits the entry's encryption header, as
  // the entry key; none fitting, the password request, which has no user
  // interface here and cancels: 0 with three zero words. 0x80000008 only
  // when the key lock cannot be taken.
  tResultCode getDecryptionKey(const tZipEntry& entry, const CXString& hostName, const CXString& entryName, int byIndex,
                               tDecryptionKey* key);
  // The manager kept at initialize; 0x80000008 and none before it.
  tResultCode getAssetStoreMgr(IAssetStoreMgr** manager);
  tResultCode getEncoding(tMultiByteEncoding* encoding);
  // 0 or 1.
  tResultCode getIgnoreCrypted(int* ignore);

  // Test hook: adds a candidate key to the remembered keys, as a password
  // dialog would once the user typed a password that fits. Success flag.
  int rememberKey(const tDecryptionKey& key);

  ORVAN_BEGIN_INTERFACE_PART(IZipStore, IZipStore)
  tResultCode getDecryptionKey(const tZipEntry& entry, const CXString& hostName, const CXString& entryName, int byIndex,
                               tDecryptionKey* key) override;
  tResultCode getAssetStoreMgr(IAssetStoreMgr** manager) override;
  tResultCode getEncoding(tMultiByteEncoding* encoding) override;
  tResultCode getIgnoreCrypted(int* ignore) override;
  ORVAN_END_INTERFACE_PART(IZipStore)

  ORVAN_BEGIN_INTERFACE_PART(IODFAssetStore, IODFAssetStore)
  tResultCode getContentAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getStylesAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getMetaAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getManifestAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getThumbnailAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member) override;
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** parser) override;
  ORVAN_END_INTERFACE_PART(IODFAssetStore)

  ORVAN_BEGIN_INTERFACE_PART(IOPCAssetStore, IOPCAssetStore)
  tResultCode getContentTypesAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getRelationsAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member) override;
  ORVAN_END_INTERFACE_PART(IOPCAssetStore)

  ORVAN_BEGIN_INTERFACE_PART(ICDRAssetStore, ICDRAssetStore)
  tResultCode getContentAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getThumbnailAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getMetadataAsset(IAssetAccess* host, IAssetAccess** member) override;
  tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member) override;
  ORVAN_END_INTERFACE_PART(ICDRAssetStore)

  ORVAN_BEGIN_INTERFACE_PART(IArchiveAssetStore, IArchiveAssetStore)
  tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member) override;
  tResultCode getArchiveAccess(IAssetAccess* host, IAssetAccess** archive) override;
  ORVAN_END_INTERFACE_PART(IArchiveAssetStore)

 private:
  // The option's integer value when it is set and can be read, else
  // `unset`.
  int integerOption(const _GUID& key, int unset);
  // Whether a document package's marker table declines the archive.
  bool isPackage(IAssetAccess* archive);
  // Whether an archive file is given a category of its own: not for
  // OpenDocument, Open Packaging Convention and SCORM packages.
  bool takesCategory(IAssetAccess* archive);
  // The category path below the root: the archive's name, the names of
  // enclosing archives and the folders; false when a name is missing.
  bool categoryPath(IAssetAccess* access, CXString* path);
  // The member of the archive that a new archive object over `host` finds
  // under the UTF-8 name.
  tResultCode member(IAssetAccess* host, const char* name, IAssetAccess** out);
  IZipStore* zipStore() { return &m_xIZipStore; }

  // Candidate keys in ascending order, read under the key lock.
  CStdSet<tDecryptionKey> m_keys;
  CCthSimpleLock m_keyLock;
  CInterfacePtr<IAssetStoreMgr> m_manager;
  // Held while a category is looked up and made, so that threads describing
  // entries of one folder make its category once. Never held with the key
  // lock.
  CCthSimpleLock m_categoryLock;
};

#endif  // ZIP_STORE_H

// CTarStore: the asset-store component of the TAR plug-in. It makes the
// regular files of TAR archives assets inside their host (the archive
// file): it lists an archive's files through its parser (TarAssetParser.h),
// describes them for cataloging, files each under a category that mirrors
// the archive and its folders, and makes and reloads references to them
// (TarAssetRef.h).
//
// The store keeps no archives: every parser and reference opens its own.
// The name encoding of entry paths comes from the module options (below).
// It relies on the asset-store base for its plug-in, store and
// field-support parts and on the module glue for its registration.
//
// Shared by every cataloging thread: category lookups run under the
// category lock; the options are read through IOptions.

#ifndef TAR_STORE_TAR_STORE_H
#define TAR_STORE_TAR_STORE_H

#include <string>

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "ITarAssetAccess.h"

// The module option {E94EF338-1C0D-4360-9250-F6F5C5F7210D}: the
// tMultiByteEncoding of entry paths; unset, 20200 (read as UTF-8).
inline constexpr _GUID ktarOptionEncoding = {
    0xE94EF338, 0x1C0D, 0x4360, {0x92, 0x50, 0xF6, 0xF5, 0xC5, 0xF7, 0x21, 0x0D}};

// The almost unique ID of an entry, a hash of its path: h = 1, then for
// each byte taken as a signed 8-bit value c, h = (c + 52 h) remainder
// 2147483647 in 32-bit arithmetic (the product wraps, the remainder keeps
// the dividend's sign).
int32 tarPathHash(const std::string& path);

class CTarStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CTarStore)

 public:
  CTarStore();

  // ---- IPlugInModule (initialize: the base's)

  // String 100 in `language`, else in the module's default language.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // Shows nothing: 0.
  tResultCode showAboutDialog() override;
  // 0 (has a setup) when the product has a user interface, else 1; the
  // setup itself is the base's 0x80000001.
  tResultCode hasSetup() override;

  // ---- IAssetStore

  // An entry's name, path hash, dates, sizes and category; an archive file
  // its category only; any other asset nothing. Always 0
  // (TarAssetInformation.cpp).
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // A reference loaded from the stream, with the store's name encoding.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // ---- IAssetStoreInAsset

  // A reference to a TAR entry, and the archive asset it lies in as the
  // level above it; 0x80000008 for any other access.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // The parser of the archive; 0x80000008 for an asset that holds none.
  tResultCode openAssetParser(IAssetAccess* archive, IAssetParser** parser) override;

  // The name encoding of the module options.
  tMultiByteEncoding loadSettings();

 private:
  // Assigns the category of an entry or of an archive file, found or made
  // under the category lock; errors silenced.
  void addAssetToCategory(IAssetAccess* access, IAssetInformation* information);
  // The category path of an entry or an archive below the root.
  bool categoryPath(IAssetAccess* access, CXString* path);

  CCthSimpleLock m_categoryLock;
};

#endif  // TAR_STORE_TAR_STORE_H

// A small store of pages built on the asset-store base classes, as a
// deriving plug-in builds one: a store with its field table, a page access,
// a reference over the base reference pack and a parser that hands out a
// fixed number of pages. They live in the test program, whose string
// resources 507 and 508 the base classes load.

#ifndef IMPORT_TESTS_PAGE_STORE_FIXTURES_H
#define IMPORT_TESTS_PAGE_STORE_FIXTURES_H

#include "CBaseAssetAccess.h"
#include "CBaseAssetParser.h"
#include "CBaseAssetRef.h"
#include "CBaseAssetStore.h"

// {6E0B7A52-1C0D-4F5B-9A1E-3D2C4B5A6F70}
inline constexpr _GUID CLSID_TestPageStore = {
    0x6E0B7A52, 0x1C0D, 0x4F5B, {0x9A, 0x1E, 0x3D, 0x2C, 0x4B, 0x5A, 0x6F, 0x70}};

// The fields of the test store, in table order.
extern const tFieldEntry3 kTestPageFields[];
extern const unsigned kTestPageFieldCount;

class CTestPageStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CTestPageStore();
  // The base's generic fields.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  // A reference to a page and its host.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref, IAssetAccess** host) override;
  // A parser of `pageCount` pages.
  tResultCode openAssetParser(IAssetAccess* host, IAssetParser** parser) override;
  // "Pages", to tell the store's answer from the base's.
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;

  unsigned pageCount = 3;
};

class CTestPageAccess final : public CBaseAssetAccess {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new access, initialised when `host` is given, with one reference.
  static CTestPageAccess* create(IAssetAccess* host = nullptr, unsigned pageIndex = 0);
};

class CTestPageRef final : public CBaseAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  // The base display text and the host's stored name.
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  // The page of the stored index inside `hint`, the host.
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;

  unsigned char** heldPack() const { return pack(); }
};

class CTestPageParser final : public CBaseAssetParser {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  explicit CTestPageParser(unsigned pageCount) : m_pageCount(pageCount) {}
  // Pages 1 to the count under ID_AssetRelationContains, then 1.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;

 private:
  const unsigned m_pageCount;
};

#endif  // IMPORT_TESTS_PAGE_STORE_FIXTURES_H

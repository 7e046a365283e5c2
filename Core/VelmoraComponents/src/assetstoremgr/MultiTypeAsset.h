// The wrappers that put a layer over an asset access without changing what
// the asset is. CSingleTypeAsset passes every operation to the access it
// wraps, except that all readers of its data fork share one open stream of
// the wrapped access, each through a sub-stream of its own; the
// asset-store manager wraps a container in it before asset parsers read
// it. CMultiTypeAsset is what the filter manager hands to the filters
// (IMultiTypeAsset.h): it passes every operation to the asset it presents,
// shares one open data stream in the same way, caches the Macintosh type
// and creator, keeps the first bytes of that stream for the format tests
// (IAssetLeadingBytes.h), and answers the interfaces the asset lacks from
// an original access or from temporary copies, which it deletes on its
// last release.
// Each object counts as a live object of the module; an object is used by
// one thread at a time.

#ifndef ASSET_STORE_MGR_MULTI_TYPE_ASSET_H
#define ASSET_STORE_MGR_MULTI_TYPE_ASSET_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IAssetLeadingBytes.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IMultiTypeAsset.h"
#include "assetstoremgr/AssetAccess.h"
#include "tables/GDBObject.h"

class CSingleTypeAsset : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A wrapper over `asset` handed out as IAssetAccess; error 1000 when it
  // cannot be made. `bufferSize` is kept for streams that take a buffering
  // value, whose interface has not been declared yet.
  static int newObject(IAssetAccess* asset, unsigned bufferSize, IAssetAccess** wrapped);

  CSingleTypeAsset();
  ~CSingleTypeAsset() override;

  void initialize(IAssetAccess* asset, unsigned bufferSize);

  // IAssetAccess itself; every other interface is the wrapped access's.
  tResultCode queryInterface(const _GUID& iid, void** out);
  // Mode 0: a new sub-stream over the whole shared stream, opened on first
  // use; any other mode is the wrapped access's own.
  tResultCode getDataStream(int mode, IDataStream** stream);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  ASM_DECLARE_ASSET_ACCESS_PART_OPERATIONS
  ORVAN_END_INTERFACE_PART(IAssetAccess)

 protected:
  void OnFinalRelease() override;

 private:
  CInterfacePtr<IAssetAccess> m_asset;
  CInterfacePtr<IDataStream> m_sharedStream;
  unsigned m_bufferSize = 0;
};

class CMultiTypeAsset : public COrvanTarget, public CGDBObject {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A wrapper presenting `primary`, with `original` (may be null) behind it
  // and `manager` making temporary copies, handed out as IAssetAccess;
  // error 1000 when it cannot be made.
  static int newObject(IAssetAccess* primary, IAssetAccess* original, IAssetStoreMgr* manager, IAssetAccess** out);

  CMultiTypeAsset();
  ~CMultiTypeAsset() override;

  void initialize(IAssetAccess* primary, IAssetAccess* original, IAssetStoreMgr* manager);

  // Its own three interfaces, then an existing one (below), then one of a
  // temporary copy; 0x80000004 when none answers.
  tResultCode queryInterface(const _GUID& iid, void** out);
  // A new sub-stream over the shared stream, which stays open while the
  // mode asked for stays the same; a mode other than 0 (a writer) drops
  // the kept first bytes.
  tResultCode getDataStream(int mode, IDataStream** stream);
  // IAssetLeadingBytes: from the first kAssetLeadingBytesKept bytes, read
  // once through the shared stream; a longer run is read anew.
  tResultCode readLeadingBytes(void* buffer, u64 size, u64* got);
  // The primary's codes of four characters, else those of its extension,
  // else "????"; cached.
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);

  // IMultiTypeAsset.
  tResultCode getOriginalAsset(IAssetAccess** original);
  tResultCode getAsFileType(IAssetAccess** file, osFileSpec* path);
  tResultCode getAsOtherType(const _GUID& iid, void** out);
  // Drops the shared stream and the first bytes read through it.
  void closeCachedDataStream();

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  ASM_DECLARE_ASSET_ACCESS_PART_OPERATIONS
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IMultiTypeAsset, IMultiTypeAsset)
  tResultCode getOriginalAsset(IAssetAccess** original) override;
  tResultCode getAsFileType(IAssetAccess** file, osFileSpec* path) override;
  tResultCode getAsOtherType(const _GUID& iid, void** out) override;
  tResultCode closeCachedDataStream() override;
  ORVAN_END_INTERFACE_PART(IMultiTypeAsset)

  ORVAN_BEGIN_INTERFACE_PART(IAssetLeadingBytes, IAssetLeadingBytes)
  tResultCode readLeadingBytes(void* buffer, u64 size, u64* got) override;
  ORVAN_END_INTERFACE_PART(IAssetLeadingBytes)

 protected:
  void OnFinalRelease() override;

 private:
  // `iid` of the primary (through its native file access for the POSIX
  // file interface), of the original or of a copy made so far. An answer
  // of the primary closes the shared stream.
  tResultCode existingInterface(const _GUID& iid, void** out);
  // The primary's own wrapper, when it is one; null otherwise.
  CInterfacePtr<IMultiTypeAsset> innerWrapper() const;

  CInterfacePtr<IAssetStoreMgr> m_manager;
  CInterfacePtr<IAssetAccess> m_original;
  CInterfacePtr<IAssetAccess> m_primary;
  std::vector<CInterfacePtr<IAssetAccess>> m_otherTypes;
  // The interfaces no store could make a copy answering: every filter asks
  // the asset for what it reads through (IDataStream for the compound-file
  // test), and each such question would go to every store again.
  std::vector<_GUID> m_typesNoStoreMakes;
  CInterfacePtr<IDataStream> m_sharedStream;
  int m_sharedMode = 0;
  // The first bytes of the data of mode 0, valid while m_leadingRead.
  std::vector<u8> m_leading;
  bool m_leadingRead = false;
  CXString m_macType;
  CXString m_macCreator;
};

#endif  // ASSET_STORE_MGR_MULTI_TYPE_ASSET_H

// Lists of asset accesses as components, for plug-ins and asset actions
// that take or return an IAssetAccessCollection:
//
// CFileAssetCollection: files by path, each handed out as a new native
// file access made by an environment's asset-store manager. It is offered
// to hosts; nothing in the class library makes one.
//
// CAssetCollection2: an editable list of accesses (IAssetAccessCollection,
// IAssetAccessCollection2), which through IAssetAccessRecordItemMap may
// pair each access with the catalog item it belongs to. The three views
// share one list.
//
// Through the interfaces, 0 is success and 0x80000008 failure (an index
// past the end, memory running out). Neither has a lock: one thread at a
// time uses them.

#ifndef C_ASSET_ACCESS_COLLECTIONS_H
#define C_ASSET_ACCESS_COLLECTIONS_H

#include <map>
#include <vector>

#include "CAppEnv.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "osFileSpec.h"

class CItem;

// {18AD495D-54A5-480C-BD21-846E6D50D51E}
inline constexpr _GUID IID_IAssetAccessRecordItemMap = {
    0x18AD495D, 0x54A5, 0x480C, {0xBD, 0x21, 0x84, 0x6E, 0x6D, 0x50, 0xD5, 0x1E}};

// The accesses of a list with the catalog items they came from.
class IAssetAccessRecordItemMap : public IUnknown {
 public:
  virtual tResultCode getCount(unsigned int* count) = 0;
  // The access and, when `item` is given, its item with a reference (null
  // for an access appended without one).
  virtual tResultCode get(unsigned int index, IAssetAccess** asset, CItem** item) = 0;
  // `item` may be null.
  virtual tResultCode append(IAssetAccess* asset, CItem* item) = 0;
  virtual tResultCode removeAt(unsigned int index) = 0;
  virtual tResultCode removeAll() = 0;

 protected:
  ~IAssetAccessRecordItemMap() = default;
};

class CFileAssetCollection : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The accesses are made by `env`'s manager (may be null: then none can
  // be made).
  explicit CFileAssetCollection(CAppEnv* env = nullptr);

  // 0, or 0x80000008 when memory runs out.
  tResultCode addFile(const osFileSpec* path);
  tResultCode getCount(unsigned int* count);
  // A new access to the file at `index` at every call; 0x80000008 past the
  // end, else the manager's result.
  tResultCode get(unsigned int index, IAssetAccess** asset);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessCollection, IAssetAccessCollection)
  tResultCode getCount(unsigned int* count) override;
  tResultCode get(unsigned int index, IAssetAccess** asset) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessCollection)

 protected:
  ~CFileAssetCollection() override;
  void OnFinalRelease() override;

 private:
  std::vector<osFileSpec> m_paths;
  CInterfacePtr<CAppEnv> m_env;
};

class CAssetCollection2 : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new empty list through its IAssetAccessCollection2; 1, or 0 with
  // error 1000.
  static int newObject(IAssetAccessCollection2** out);

  unsigned count() const { return unsigned(m_accesses.size()); }
  // The access at `index` and, when `item` is given, its item or null;
  // each with a reference. 0 past the end.
  int get(unsigned index, IAssetAccess** asset, CItem** item);
  // `item` may be null; 0 when memory runs out.
  int append(IAssetAccess* asset, CItem* item);
  // Removes the access at `index` and its item; 0 past the end.
  int removeAt(unsigned index);
  void removeAll();

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessCollection, IAssetAccessCollection)
  tResultCode getCount(unsigned int* count) override;
  tResultCode get(unsigned int index, IAssetAccess** asset) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessCollection)
  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessCollection2, IAssetAccessCollection2)
  tResultCode getCount(int* count) override;
  tResultCode get(int index, IAssetAccess** asset) override;
  tResultCode append(IAssetAccess* asset) override;
  tResultCode removeAt(int index) override;
  tResultCode removeAll() override;
  ORVAN_END_INTERFACE_PART(IAssetAccessCollection2)
  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessRecordItemMap, IAssetAccessRecordItemMap)
  tResultCode getCount(unsigned int* count) override;
  tResultCode get(unsigned int index, IAssetAccess** asset, CItem** item) override;
  tResultCode append(IAssetAccess* asset, CItem* item) override;
  tResultCode removeAt(unsigned int index) override;
  tResultCode removeAll() override;
  ORVAN_END_INTERFACE_PART(IAssetAccessRecordItemMap)

 private:
  CAssetCollection2();
  ~CAssetCollection2() override;
  void OnFinalRelease() override;

  std::vector<CInterfacePtr<IAssetAccess>> m_accesses;
  std::map<IAssetAccess*, CInterfacePtr<CItem>> m_items;
};

#endif  // C_ASSET_ACCESS_COLLECTIONS_H

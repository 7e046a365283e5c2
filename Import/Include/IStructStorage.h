// IStructStorage: a storage of a compound file, the library's public face
// for the Office readers. A storage opens its child streams and storages by
// name (ignoring letter case where the directory walk reaches them),
// reports itself through stat, and hands out the asset its file came from.
//
// The library reads; it writes only in place: setClass rewrites the
// storage's directory entry, and streams overwrite bytes within their size.
// Every operation that would create, delete, rename, move or copy elements,
// set times or state bits, enumerate, commit or revert answers 0x80000001.
// Other operations answer 0 or 0x80000008.

#ifndef I_STRUCT_STORAGE_H
#define I_STRUCT_STORAGE_H

#include "IUnknown.h"
#include "SSTTypes.h"

class IAssetAccess;
class IDataStream;

// {B9A68D0F-C6B9-463A-9287-F08B6BD05592}
inline constexpr _GUID IID_IStructStorage = {
    0xB9A68D0F, 0xC6B9, 0x463A, {0x92, 0x87, 0xF0, 0x8B, 0x6B, 0xD0, 0x55, 0x92}};

class IStructStorage : public IUnknown {
 public:
  virtual tResultCode createStream(const unsigned short* name, unsigned mode, unsigned reserved1, unsigned reserved2,
                                   IDataStream** stream) = 0;
  // The child stream `name`; writable when `mode` has bit 0 or 1.
  virtual tResultCode openStream(const unsigned short* name, void* reserved1, unsigned mode, unsigned reserved2,
                                 IDataStream** stream) = 0;
  virtual tResultCode createStorage(const unsigned short* name, unsigned mode, unsigned reserved1, unsigned reserved2,
                                    IStructStorage** storage) = 0;
  // The child storage `name`; `parent`, `exclude` and `reserved` are
  // accepted and ignored.
  virtual tResultCode openStorage(const unsigned short* name, IStructStorage* parent, unsigned mode,
                                  unsigned short** exclude, unsigned reserved, IStructStorage** storage) = 0;
  virtual tResultCode copyTo(unsigned excludeCount, const _GUID* excludeIIDs, unsigned short** excludeNames,
                             IStructStorage* destination) = 0;
  virtual tResultCode moveElementTo(const unsigned short* name, IStructStorage* destination,
                                    const unsigned short* newName, unsigned flags) = 0;
  virtual tResultCode commit(unsigned flags) = 0;
  virtual tResultCode revert() = 0;
  virtual tResultCode enumElements(unsigned reserved1, void* reserved2, unsigned reserved3, IUnknown** enumerator) = 0;
  virtual tResultCode destroyElement(const unsigned short* name) = 0;
  virtual tResultCode renameElement(const unsigned short* oldName, const unsigned short* newName) = 0;
  virtual tResultCode setElementTimes(const unsigned short* name, const tSST_Filetime* created,
                                      const tSST_Filetime* accessed, const tSST_Filetime* modified) = 0;
  // Writes this storage's entry with `clsid`, unless it holds it already
  // (then nothing is written). Fails for a storage opened read-only.
  virtual tResultCode setClass(const _GUID& clsid) = 0;
  virtual tResultCode setStateBits(unsigned bits, unsigned mask) = 0;
  // Name, type, 32-bit size, both times of the entry, and the open mode (0
  // in a sub-storage); `flags` is ignored.
  virtual tResultCode stat(CStatStg* stat, unsigned flags) = 0;
  // The asset the root was opened on, with a reference added; 0x80000008
  // when it was opened on a plain stream.
  virtual tResultCode getHostAsset(IAssetAccess** asset) = 0;

 protected:
  ~IStructStorage() = default;
};

#endif  // I_STRUCT_STORAGE_H

// CMacBinaryAssetAccess: the file inside a MacBinary container as an asset
// of its own. It sits on the access of the container file (the host, of
// whatever store delivered it), keeps a copy of the container's header
// (MacBinaryHeader.h, doc/macbinary_format.md) and serves the two forks as
// windows onto the host's data stream; copyFrom rewrites the whole
// container from another asset. The store reaches it through
// IMacBinaryAssetAccess.
//
// Operations answer 0, or 0x80000008 on failure; those a contained asset
// cannot offer (its container, a parser, related assets) 0x80000001. An
// access belongs to one caller at a time and holds its host while it lives.

#ifndef MAC_BINARY_ASSET_ACCESS_H
#define MAC_BINARY_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IMacBinaryAssetAccess.h"
#include "IMacFileAssetAccess2.h"
#include "MacBinaryHeader.h"

class CMacBinaryAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CMacBinaryAssetAccess();
  ~CMacBinaryAssetAccess() override;
  CMacBinaryAssetAccess(const CMacBinaryAssetAccess&) = delete;
  CMacBinaryAssetAccess& operator=(const CMacBinaryAssetAccess&) = delete;

  // Whether the host's data is a MacBinary container. Raises no error.
  static int isMacBinaryFormat(IAssetAccess* host);
  // A new access over `host`, handed out as IAssetAccess: 0, or 0x80000008
  // for a host that is no container (nothing raised) or when the access
  // cannot be allocated (error 1000).
  static tResultCode createMacBinaryAccess(IAssetAccess* host, IAssetAccess** out);
  // The same over a host that is made an empty container first.
  static tResultCode createMacBinaryAccessEmpty(IAssetAccess* host, IAssetAccess** out);

  // Takes the header and the name from a host that passes the format test.
  tResultCode initialize(IAssetAccess* host);
  // Writes 128 zero bytes at the start of the host, neither truncating nor
  // flushing it; the name is empty and the header zero.
  tResultCode initializeEmpty(IAssetAccess* host);

  // ---- IAssetAccess

  tResultCode getNameInContainer(unsigned short** name);
  // The four bytes of each, ending at the first zero byte.
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator);
  tResultCode getFileNameExtension(unsigned short** extension);
  // Leaves the host a 128-byte file of zeros, which is no container.
  tResultCode deleteAsset();
  // Mode 0 only: a window of the host over the data fork, provided the host
  // holds all of it.
  tResultCode getDataStream(int mode, IDataStream** stream);
  // Mode 0 only: a window over the resource fork at its padded offset,
  // provided the host reaches the fork's end (also for an empty fork).
  tResultCode getRsrcStream(int mode, IDataStream** stream);
  tResultCode getAssetDates(unsigned* created, unsigned* modified);
  // The same host (by the host's own isSameAsset) and exactly the same name.
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  // Rewrites the container as a first-version MacBinary file of `source`'s
  // name, dates, type, creator, Finder flags and forks, and flushes it.
  // A failed step leaves the host as far as it was written.
  tResultCode copyFrom(IAssetAccess* source);
  tResultCode showInContainer();

  // ---- IMacBinaryAssetAccess, IMacFileAssetAccess2

  tResultCode getHostAsset(IAssetAccess** host);
  tResultCode getAssetSizes(unsigned* dataSize, unsigned* rsrcSize);
  tResultCode getFinderFlags(unsigned short* flags);

  ORVAN_BEGIN_INTERFACE_PART(IMacFileAssetAccess2, IMacFileAssetAccess2)
  tResultCode getFinderFlags(unsigned short* flags) override;
  ORVAN_END_INTERFACE_PART(IMacFileAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IMacBinaryAssetAccess, IMacBinaryAssetAccess)
  tResultCode getHostAsset(IAssetAccess** host) override;
  tResultCode getAssetSizes(unsigned int* dataSize, unsigned int* rsrcSize) override;
  ORVAN_END_INTERFACE_PART(IMacBinaryAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

 private:
  static tResultCode createWith(tResultCode (CMacBinaryAssetAccess::*init)(IAssetAccess*), IAssetAccess* host,
                                IAssetAccess** out);
  // A window of the host's data (read) over `length` bytes at `offset`,
  // when the host holds them.
  tResultCode hostWindow(int mode, u64 offset, u64 length, IDataStream** stream);
  // Builds the header for `source` into `header` and its name into `name`.
  tResultCode headerFrom(IAssetAccess* source, u64 dataSize, u64 rsrcSize, tMacBinaryHeader header, CXString* name);

  CInterfacePtr<IAssetAccess> m_host;
  CXString m_name;
  tMacBinaryHeader m_header = {};
};

// ---- The module's plain operations

// The asset's name: IAssetAccess2::getAssetOriginalName where the access
// answers it, else getNameInContainer. 1 on success.
int getAssetName(IAssetAccess* access, CXString* name);
// Raises the module's error 1000 (out of memory) and answers 0x80000008.
tResultCode macBinaryOutOfMemory();

#endif  // MAC_BINARY_ASSET_ACCESS_H

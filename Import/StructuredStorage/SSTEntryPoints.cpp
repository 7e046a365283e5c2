// The compound-file library's entry points (SSTEntryPoints.h).

#include "SSTEntryPoints.h"

#include <memory>

#include "AssetLeadingBytes.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "SSTFormat.h"
#include "StructStorage.h"

namespace {

// The source's data stream: the source itself when it is a stream, else
// the data stream of an asset that has one.
int dataStreamOf(IUnknown* source, int writable, CInterfacePtr<IDataStream>* stream,
                 CInterfacePtr<IAssetAccess>* host) {
  if (!source) return 0;
  if (source->QueryInterface(IID_IDataStream, reinterpret_cast<void**>(&*stream)) == kcomSuccess) return 1;
  CInterfacePtr<IAssetAccess> asset;
  if (source->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&asset)) != kcomSuccess ||
      asset->hasDataStream() != 0)
    return 0;
  if (asset->getDataStream(writable, &*stream) != kcomSuccess || !*stream) return 0;
  if (host) *host = asset;
  return 1;
}

// The header from the first bytes the source keeps, when it is an asset
// that keeps them (AssetLeadingBytes.h): every filter tests the asset it
// is handed, and most of them for a compound file.
bool leadingHeaderOf(IUnknown* source, tSST_Header* header) {
  const CInterfacePtr<IAssetAccess> asset = partOf<IAssetAccess>(source, IID_IAssetAccess);
  if (!asset || !partOf<IAssetLeadingBytes>(asset, IID_IAssetLeadingBytes) || asset->hasDataStream() != 0) return false;
  u8 bytes[kSSTHeaderSize];
  u64 got = 0;
  if (!readAssetLeadingBytes(asset, bytes, sizeof bytes, &got) || got < sizeof bytes) return false;
  decodeSSTHeader(bytes, header);
  return true;
}

}  // namespace

tResultCode sstOpenStorage(IUnknown* source, IStructStorage*, unsigned mode, unsigned short**, unsigned,
                           IStructStorage** storage) {
  *storage = nullptr;
  const int writable = (mode & (kSSTModeWrite | kSSTModeReadWrite | kSSTModeCreate)) != 0;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAssetAccess> host;
  if (!dataStreamOf(source, writable, std::addressof(stream), std::addressof(host))) return kcomFailure;
  return CStructStorage::openRoot(stream, host, mode, storage);
}

tResultCode sstCreateDocfile(IUnknown* source, int mode, unsigned reserved, IStructStorage** storage) {
  return sstOpenStorage(source, nullptr, unsigned(mode) | kSSTModeCreate, nullptr, reserved, storage);
}

tResultCode sstIsStructuredStorage(IUnknown* source, unsigned* isStorage) {
  *isStorage = 0;
  tSST_Header header;
  if (!leadingHeaderOf(source, &header)) {
    CInterfacePtr<IDataStream> stream;
    if (!dataStreamOf(source, 0, std::addressof(stream), nullptr) || !readSSTHeader(stream, &header)) return kcomFailure;
  }
  *isStorage = isSSTHeaderValid(header) ? 1 : 0;
  return kcomSuccess;
}

tResultCode sstGetClassStorage(IUnknown* source, _GUID* clsid) {
  CInterfacePtr<IDataStream> stream;
  tSST_Header header;
  if (!dataStreamOf(source, 0, std::addressof(stream), nullptr) || !readSSTHeader(stream, &header)) return kcomFailure;
  // Only the low five bits of the shift count, as the sector size itself.
  const u64 position = (u64(header.firstDirectorySector) << (header.sectorShift & 31)) + kSSTHeaderSize;
  tSST_DirEntry root;
  if (stream->setPos(position) != kcomSuccess || !readSSTDirEntry(stream, &root)) return kcomFailure;
  *clsid = root.clsid;
  return kcomSuccess;
}

// An asset's TIFF structure through the EXIF field map (ExifAsset.h).

#include "exif/ExifAsset.h"

#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "exif/ExifFields.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "StreamDataHandles.h"
#include "ommMemory.h"

namespace {

constexpr char kExifIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};

// The data of a stream, with the offset of the TIFF structure in them.
struct tStructureData {
  std::vector<u8> bytes;
  size_t start = 0;
};

// The stream's data; false when they hold no TIFF structure.
bool readStructure(IDataStream* stream, tExifPrefix prefix, tStructureData* out) {
  unsigned char** handle = nullptr;
  if (!getStreamDataHdl(stream, &handle)) return false;
  const u8* const bytes = *handle;
  out->bytes.assign(bytes, bytes + ommGetHdlSize(handle));
  ommDisposeHdl(handle);
  const bool prefixed = prefix == tExifPrefix::kAllowed && out->bytes.size() >= sizeof kExifIdentifier &&
                        std::memcmp(out->bytes.data(), kExifIdentifier, sizeof kExifIdentifier) == 0;
  out->start = prefixed ? sizeof kExifIdentifier : 0;
  return exfIsTIFFHeader(out->bytes.data() + out->start, out->bytes.size() - out->start);
}

CInterfacePtr<IDataStream> openData(IAssetAccess* asset, int mode) {
  CInterfacePtr<IDataStream> stream;
  if (!asset || asset->getDataStream(mode, &stream) != kcomSuccess) return CInterfacePtr<IDataStream>();
  return stream;
}

}  // namespace

tResultCode exfReadAsset(IAssetAccess* asset, tExifPrefix prefix, IAssetInformation* info) {
  tStructureData data;
  if (!readStructure(openData(asset, 0), prefix, &data)) return kcomFailure;
  return exfReadFields(data.bytes.data() + data.start, data.bytes.size() - data.start, info);
}

tResultCode exfWriteAsset(IAssetInformation* info, tExifPrefix prefix, IAssetAccess* asset) {
  const CInterfacePtr<IDataStream> stream = openData(asset, 1);
  tStructureData data;
  if (!readStructure(stream, prefix, &data)) return kcomFailure;
  std::vector<u8> structure(data.bytes.begin() + data.start, data.bytes.end());
  bool changed = false;
  if (exfWriteFields(info, &structure, &changed) != kcomSuccess) return kcomFailure;
  if (!changed) return kcomSuccess;
  const bool written = stream->setPos(data.start) == kcomSuccess &&
                       stream->write(structure.data(), structure.size()) == kcomSuccess &&
                       stream->setSize(data.start + structure.size()) == kcomSuccess;
  return written ? kcomSuccess : kcomFailure;
}

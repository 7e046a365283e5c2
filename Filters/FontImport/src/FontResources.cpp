// Fonts kept in Macintosh resources (FontResources.h), read with the
// resource-fork reader of the filter framework (MacResMgr.h).

#include "FontResources.h"

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "MacResMgr.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr u32 kSfntType = "sfnt"_4cc;
constexpr u32 kPostType = "POST"_4cc;
constexpr int16_t kFirstPostID = 501;
constexpr u32 kPostHeader = 2;

// Appends the resource's data after its first `skip` bytes; false when the
// sum would pass `limit`.
bool append(CMacResFile* file, unsigned char** data, u32 skip, u64 limit, std::vector<u8>* out) {
  const u32 size = ommGetHdlSize(data);
  const bool fits = size <= skip || out->size() + (size - skip) <= limit;
  if (fits && size > skip) out->insert(out->end(), *data + skip, *data + size);
  file->releaseResource(data);
  return fits;
}

}  // namespace

u64 dataForkSize(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess)
    return 0;
  return size;
}

int sfntResourceBytes(IAssetAccess* asset, u64 limit, std::vector<u8>* out) {
  out->clear();
  CuerSilentScope silent;
  CMacResFile file;
  CInterfacePtr<IDataStream> data;
  if (dataForkSize(asset) > 0) {
    if (asset->getDataStream(0, &data) != kcomSuccess || !file.use(data, 0)) return 0;
  } else if (!asset || !file.open(asset, 0)) {
    return 0;
  }
  int16_t count = 0;
  if (!file.count1Resources(kSfntType, &count) || count < 1) return 0;
  for (int16_t i = 0; i < count; ++i) {
    unsigned char** resource = nullptr;
    if (!file.get1IndResource(kSfntType, i, &resource) || !append(&file, resource, 0, limit, out)) return 0;
  }
  return !out->empty();
}

int postResourceCount(IAssetAccess* asset) {
  CuerSilentScope silent;
  CMacResFile file;
  int16_t count = 0;
  if (!asset || !file.open(asset, 0) || !file.count1Resources(kPostType, &count)) return 0;
  return count;
}

int postResourceBytes(IAssetAccess* asset, u64 limit, std::vector<u8>* out) {
  out->clear();
  CuerSilentScope silent;
  CMacResFile file;
  int16_t count = 0;
  if (!asset || !file.open(asset, 0) || !file.count1Resources(kPostType, &count) || count < 1) return 0;
  for (int16_t i = 0; i < count; ++i) {
    unsigned char** resource = nullptr;
    if (!file.get1Resource(kPostType, int16_t(kFirstPostID + i), &resource) ||
        !append(&file, resource, kPostHeader, limit, out))
      return 0;
  }
  return 1;
}

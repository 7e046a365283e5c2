// The worker's preview file: the preview that a filter gives of an asset,
// written for another process into a new file of the destination
// container. The file holds four unsigned 32-bit values in host order
// (bits per pixel, width, height, the colour space or 0 without a profile
// interface), the unpadded pixel rows top first, and after them the ICC
// profile of a pixmap that has one.

#include <vector>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CCatalogerClient.h"
#include "CVelmoraSession.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "cataloging/ProducedAssets.h"
#include "cataloging/UsedAssetVersion.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The preview is neither kind of pixmap.
constexpr int kUnrecognisedPreview = 28;

// The preview as one of the two pixmap kinds; one of the two is set.
struct tPreviewPixels {
  CInterfacePtr<IPixmap> plain;
  CInterfacePtr<IICCPixmap> profiled;
  u32 header[4] = {};

  int take(IUnknown* preview) {
    unsigned* const info = header;
    if (succeeded(preview->QueryInterface(IID_IPixmap, reinterpret_cast<void**>(&plain))) && plain)
      return succeeded(plain->getInfo(&info[0], &info[1], &info[2]));
    if (succeeded(preview->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&profiled))) && profiled)
      return succeeded(profiled->getInfo(&info[0], &info[1], &info[2], &info[3]));
    return uerNoError(kUnrecognisedPreview);
  }
  tResultCode row(unsigned y, std::vector<unsigned char>& buffer) {
    const unsigned width = header[1];
    const unsigned size = unsigned(buffer.size());
    return plain ? plain->getPixelsInRect(0, y, width, y + 1, size, buffer.data())
                 : profiled->getPixelsInRect(0, y, width, y + 1, size, buffer.data());
  }
};

int written(IDataStream* stream, const void* data, u64 size) { return succeeded(stream->write(data, size)); }

// Header, rows and profile into the stream.
int writePreview(tPreviewPixels& pixels, IDataStream* stream) {
  if (!written(stream, pixels.header, sizeof pixels.header)) return 0;
  std::vector<unsigned char> row(pixmapRowBytes(pixels.header[1], pixels.header[0]));
  for (unsigned y = 0; y < pixels.header[2]; ++y) {
    if (!succeeded(pixels.row(y, row)) || !written(stream, row.data(), row.size())) return 0;
  }
  if (!pixels.profiled) return 1;
  unsigned size = 0;
  if (!succeeded(pixels.profiled->getProfileSize(&size))) return 0;
  std::vector<unsigned char> profile(size);
  return size == 0 ||
         (succeeded(pixels.profiled->getProfileData(profile.data(), size)) && written(stream, profile.data(), size));
}

// A new asset in the destination, modelled on the source, holding the
// preview; nothing is left of it when writing fails.
int writePreviewFile(CVelmoraSession* session, CAsset* source, CAsset* destination, IUnknown* preview, CAsset** out) {
  tPreviewPixels pixels;
  CInterfacePtr<IAssetAccess> model, container, created;
  if (!pixels.take(preview) || !source->checkConsistency(nullptr, &model) ||
      !destination->checkConsistency(nullptr, &container) ||
      !succeeded(container->createRelatedAsset(ID_AssetRelationContains, 0, model, &created)) || !created)
    return 0;
  CInterfacePtr<IDataStream> stream;
  int done = succeeded(created->getDataStream(1, &stream)) && stream && succeeded(stream->setPos(0)) &&
             writePreview(pixels, stream);
  stream = nullptr;
  done = done && CAsset::newObject(session, session, nullptr, created, 1, out);
  if (!done) {
    const CuerSilentScope silent;
    created->deleteAsset();
  }
  return done;
}

}  // namespace

int CCatalogerClient::getAssetPixmap(const CXString& source, const CXString& destination, const _GUID& filter,
                                     u32 version) {
  if (!acknowledge(kGettingAssetPixmap)) return 0;
  CInterfacePtr<CVelmoraSession> local;
  CXString set;
  CInterfacePtr<CAsset> target, asset, file;
  CUsedAssetVersion used;
  CInterfacePtr<IUnknown> preview;
  const int done = CVelmoraSession::getLocalVelmoraSession(&local) &&
                   local->getAppEnv(CXString(), CXString(), 0, 0, &set, nullptr) &&
                   CAsset::newObject(nullptr, local, destination, set, 0, &target) &&
                   CAsset::newObject(nullptr, local, source, set, 0, &asset) && used.use(asset, version) &&
                   asset->getPreview(set, filter, 0, 0, reinterpret_cast<void**>(&preview)) && preview &&
                   writePreviewFile(local, asset, target, preview, &file);
  return reportProduced(done, source, file);
}

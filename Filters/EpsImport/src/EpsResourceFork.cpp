// The EPS filter and the resource fork (EpsImport.h): thumbnails from
// 'PICT' resources and the document text from the first 'TEXT' resource.
// A picture is offered to the platform decoder first; it reads no PICT on
// this system, so the system's own picture interpreter follows whatever
// the framework flag says.

#include <algorithm>

#include "EpsImport.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "MacPictPixmap.h"
#include "MacResMgr.h"
#include "ommMemory.h"

namespace {

constexpr u32 kPictType = 0x50494354;  // 'PICT'
constexpr u32 kTextType = 0x54455854;  // 'TEXT'
const int16_t kThumbnailPictures[] = {256, 130};
constexpr int16_t kDefaultThumbnailPicture = 9080;

// The picture in `data` rendered: 1 with one reference in *out.
int renderPicture(unsigned char** data, IPixmap** out) {
  return CMacPictPixmap::createPixmapFromResource(data, out) == kcomSuccess && *out;
}

}  // namespace

tResultCode CEpsImport::getPICTThumbnail(IAssetAccess* asset, const CEPSInformation&, IPixmap** out) {
  *out = nullptr;
  CMacResFile fork;
  if (!fork.open(asset, 0)) return kcomFailure;
  unsigned char** picture = nullptr;
  for (const int16_t id : kThumbnailPictures) {
    if (fork.get1Resource(kPictType, id, &picture) && picture) break;
    picture = nullptr;
  }
  if (!picture && !fork.get1IndResource(kPictType, 0, &picture)) picture = nullptr;
  const int rendered = renderPicture(picture, out);
  fork.close();
  return rendered ? kcomSuccess : kcomFailure;
}

tResultCode CEpsImport::getDefaultThumbnail(IAssetAccess* asset, IAssetInformation* info) {
  CMacResFile fork;
  if (!fork.open(asset, 0)) return kcomFailure;
  unsigned char** picture = nullptr;
  IPixmap* pixmap = nullptr;
  const int rendered =
      fork.get1Resource(kPictType, kDefaultThumbnailPicture, &picture) && renderPicture(picture, &pixmap);
  fork.close();
  if (!rendered) return kcomFailure;
  const tResultCode stored = info->setFieldPixmapValue(g_fidThumbnail, pixmap);
  pixmap->Release();
  return stored;
}

int CEpsImport::getNotes(IAssetAccess* asset, const CEPSSetupValues& settings, IAssetInformation* info) {
  if (!settings.addText || (!settings.readAllText && settings.maxTextLength < 1)) return 0;
  CMacResFile fork;
  if (!fork.open(asset, 0)) return 0;
  unsigned char** data = nullptr;
  int set = 0;
  if (fork.get1IndResource(kTextType, 0, &data) && data) {
    u32 size = u32(ommGetHdlSize(data));
    if (!settings.readAllText) size = std::min(size, settings.maxTextLength);
    CXString text;
    text.setChars(reinterpret_cast<const char*>(*data), size, "MacRoman");
    set = !text.isEmpty() && setFieldString(info, g_fidDocumentText, text) == kcomSuccess;
  }
  fork.close();
  return set;
}

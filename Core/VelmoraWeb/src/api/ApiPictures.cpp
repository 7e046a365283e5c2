// The calls of the records' pictures (WebCall.h): the stored thumbnail, as
// a JPEG or PNG file with an entity tag of the stored bytes, and a preview
// of the asset made at the size asked for, which needs the right to read
// the asset.

#include <algorithm>

#include "CAsset.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IRecord.h"
#include "ThumbnailImages.h"
#include "api/ApiSupport.h"
#include "api/WebCall.h"
#include "comsComponentsFactory.h"
#include "service/PictureCache.h"
#include "service/WebErrors.h"
#include "uerErrors.h"

namespace {

// The preview's longest side without "size=", and at most.
constexpr long long kDefaultPreviewSize = 1024;
constexpr long long kLargestPreviewSize = 4096;
constexpr double kPreviewQuality = 0.85;
// How long a client keeps a picture before it asks again whether it
// changed.
constexpr char kPictureCaching[] = "private, max-age=300";

CStdSet<_GUID> only(const _GUID& field) {
  CStdSet<_GUID> fields;
  fields.add(field);
  return fields;
}

// The short ID of `field` in the records of `records`.
int shortIDOf(CRecordItemCollection* records, const _GUID& field, u32* id) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  return records->getLayout(&layout) && layout->getFieldDefinition(field, &definition) && definition->getShortID(id);
}

CWebAnswer pictureAnswer(std::string bytes, bool png, const std::string& tag) {
  CWebAnswer answer(200);
  answer.header("ETag", tag);
  answer.header("Cache-Control", kPictureCaching);
  answer.body(std::move(bytes), png ? "image/png" : "image/jpeg");
  return answer;
}

// The bytes of `stream`, whole.
int streamBytes(IDataStream* stream, std::string* bytes) {
  u64 size = 0;
  if (comFailed(stream->getSize(&size)) || comFailed(stream->setPos(0))) return 0;
  bytes->resize(size_t(size));
  return size == 0 || !comFailed(stream->read(bytes->data(), size));
}

// The asset's preview at most `size` pixels on its longer side, drawn into
// a colour picture of the system's own and written as JPEG.
int previewOf(CAsset* asset, unsigned size, std::string* jpeg) {
  void* made = nullptr;
  if (!asset->getPreview(CXString(), IID_IPixmap, size, size, &made) || !made) return uerNoError(kwebErrNoPicture);
  CInterfacePtr<IPixmap> preview(static_cast<IPixmap*>(made));
  preview->Release();
  unsigned depth = 0, width = 0, height = 0;
  if (comFailed(preview->getInfo(&depth, &width, &height)) || !width || !height) return uerNoError(kwebErrNoPicture);
  const double scale = std::min(1.0, double(size) / std::max(width, height));
  const unsigned drawnWidth = std::max(1u, unsigned(width * scale)), drawnHeight = std::max(1u, unsigned(height * scale));
  CInterfacePtr<IPixmap> picture;
  CInterfacePtr<IPixmapOperations> operations;
  CInterfacePtr<IDataStream> stream;
  return !comFailed(createMemoryPixmapInstance(&picture)) &&
         !comFailed(picture->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations))) &&
         !comFailed(operations->setInfo(24, drawnWidth, drawnHeight)) &&
         !comFailed(operations->setPixmapInRect(preview, 0, 0, drawnWidth, drawnHeight)) &&
         !comFailed(createMemoryStreamInstance(&stream)) &&
         !comFailed(operations->compressToJPEG(kPreviewQuality, stream)) && streamBytes(stream, jpeg);
}

}  // namespace

tWebOutcome apiThumbnail(const tWebCall& call) {
  CInterfacePtr<CCatalog> catalog;
  CWebFields fields;
  if (!catalogOfCall(call, &catalog, &fields)) return failedCall(500);
  std::string ifNoneMatch;
  call.request.header("if-none-match", &ifNoneMatch);
  const int id = recordIDOfCall(call);
  CWebAnswer answer(500);
  const int read = call.session->withRecord(
      catalog, id, only(g_fidThumbnail), [&](CRecordItemCollection* records, IRecord* record) {
        u32 field = 0;
        std::string stored;
        tThumbnailImage image;
        if (!shortIDOf(records, g_fidThumbnail, &field) || !thumbnailBytesOf(record, field, &stored)) {
          return uerNoError(kwebErrNoPicture);
        }
        const std::string tag = CWebAnswer::entityTag(stored.data(), stored.size());
        if (ifNoneMatch == tag) {
          answer = CWebAnswer(304);
          answer.header("ETag", tag);
          answer.header("Cache-Control", kPictureCaching);
          return 1;
        }
        const std::string key = call.path.at(1) + "\n" + std::to_string(id) + "\n" + tag;
        if (!call.pictures->find(key, &image)) {
          if (!thumbnailImageOf(stored, &image)) return uerNoError(kwebErrNoPicture);
          call.pictures->keep(key, image);
        }
        answer = pictureAnswer(std::move(image.bytes), image.png, tag);
        return 1;
      });
  return read ? tWebOutcome::of(std::move(answer)) : failedCall(500);
}

tWebOutcome apiPreview(const tWebCall& call) {
  CInterfacePtr<CCatalog> catalog;
  CWebFields fields;
  long long size = 0;
  if (!catalogOfCall(call, &catalog, &fields) ||
      !numberParameter(call, "size", 16, kLargestPreviewSize, kDefaultPreviewSize, &size)) {
    return failedCall(400);
  }
  const int id = recordIDOfCall(call);
  std::string jpeg;
  const int made =
      call.session->withRecord(catalog, id, only(g_fidAssetReference), [&](CRecordItemCollection* records, IRecord*) {
        CInterfacePtr<CItem> item;
        CInterfacePtr<CAsset> asset;
        return readableAssetOf(records, id, &item, &asset) && previewOf(asset, unsigned(size), &jpeg);
      });
  if (!made) return failedCall(500);
  return tWebOutcome::of(pictureAnswer(jpeg, false, CWebAnswer::entityTag(jpeg.data(), jpeg.size())));
}

// The picture branches of the compound-document filter (CompoundDocImport.h):
// FlashPix and Picture It images, Revit families and Zeiss microscope
// images, which set their thumbnail by the source order of the thumbnail
// options; and the choice of branch by format row.

#include <memory>

#include "CInterfacePtr.h"
#include "CompDocReader.h"
#include "CompoundDocFields.h"
#include "CompoundDocFormats.h"
#include "CompoundDocImport.h"
#include "FieldIdentifiers.h"
#include "FlashPixReader.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "IFilterMgr.h"
#include "IPixmap.h"
#include "RasterFilterOptions.h"
#include "RevitReader.h"
#include "ThumbnailSources.h"
#include "ZeissReader.h"

namespace {

// The enum value of the colour mode the image readers give.
constexpr int kImageColorMode = 2;

}  // namespace

bool CCompoundDocImport::setThumbnailBySource(IAssetInformation* info,
                                              const std::function<bool(int, int, IPixmap**)>& read) {
  if (!canSetField(info, g_fidThumbnail)) return false;
  const tRasterFilterOptions thumbnails = readRasterFilterOptions(options(), 0);
  IPixmap* const pixmap = thumbnailBySourceRule(thumbnails.thumbnailSource, thumbnails.thumbnailSize, read);
  if (!pixmap) return false;
  info->setFieldPixmapValue(g_fidThumbnail, pixmap);
  pixmap->Release();
  return true;
}

int CCompoundDocImport::setFlashPixInfo(CCompDocReader& reader, IAssetInformation* info, bool* thumbnailSet) {
  CFlashPixReader* made = nullptr;
  if (!reader.getFlashPixReader(&made)) return 0;
  const std::unique_ptr<CFlashPixReader> image(made);
  unsigned width = 0, height = 0;
  double resolution = 0;
  if (!image->getImageSize(&width, &height, &resolution) || resolution <= 0) return 1;
  info->setFieldRealValue(g_fidWidth, width / resolution);
  info->setFieldRealValue(g_fidHeight, height / resolution);
  info->setFieldRealValue(g_fidHorizontalResolution, resolution);
  info->setFieldRealValue(g_fidVerticalResolution, resolution);
  info->setFieldEnumValue(g_fidColorMode, kImageColorMode);
  *thumbnailSet = setThumbnailBySource(
      info, [&](int source, int size, IPixmap** pixmap) { return image->getPixmap(source, size, pixmap); });
  return 1;
}

int CCompoundDocImport::setRevitInfo(CCompDocReader& reader, IAssetInformation* info, bool* thumbnailSet) {
  CInterfacePtr<IStructStorage> root;
  if (!reader.getRootStorage(&root)) return 0;
  *thumbnailSet = setThumbnailBySource(info, [&](int source, int size, IPixmap** pixmap) {
    return CRevitReader::getPixmap(root, source, size, pixmap);
  });
  return 1;
}

int CCompoundDocImport::setZeissInfo(CCompDocReader& reader, IAssetInformation* info, bool* thumbnailSet) {
  CInterfacePtr<IStructStorage> root;
  if (!reader.getRootStorage(&root)) return 0;
  CZeissReader::readAssetInformation(root, static_cast<IFieldSupport*>(GetInterface(IID_IFieldSupport)), info);
  // The host's filters go with the picture made from the image itself
  // (source 0); without them it is still made.
  CInterfacePtr<IFilterMgr> filters;
  if (host()) host()->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters));
  *thumbnailSet = setThumbnailBySource(info, [&](int source, int size, IPixmap** pixmap) {
    return CZeissReader::getPixmap(filters, root, source, size, pixmap);
  });
  return 1;
}

bool CCompoundDocImport::readApplication(unsigned formatIndex, IAssetAccess* asset, CCompDocReader& reader,
                                         const tCompDocSetupValues& settings, IAssetInformation* info) {
  bool thumbnailSet = false;
  switch (formatIndex) {
    case kCompDocRowOutlookMessage:
      setOutlookMsgInfo(asset, &reader, info);
      break;
    case kCompDocRowPowerPointTemplate:
    case kCompDocRowPowerPointShow:
    case kCompDocRowPowerPoint:
    case kCompDocRowPowerPointStore:
      setPowerPointInfo(asset, reader, settings, info);
      break;
    case kCompDocRowExcelTemplate:
    case kCompDocRowExcel:
      setExcelInfo(reader, settings, info);
      break;
    case kCompDocRowWordTemplate:
    case kCompDocRowWord:
      setWordInfo(asset, reader, settings, info);
      break;
    case kCompDocRowFlashPix:
    case kCompDocRowPictureIt:
      setFlashPixInfo(reader, info, &thumbnailSet);
      break;
    case kCompDocRowVisio:
      setVisioInfo(asset, reader, settings, info);
      break;
    case kCompDocRowRevit:
      setRevitInfo(reader, info, &thumbnailSet);
      break;
    case kCompDocRowZeiss:
      setZeissInfo(reader, info, &thumbnailSet);
      break;
    default:
      break;
  }
  return thumbnailSet;
}

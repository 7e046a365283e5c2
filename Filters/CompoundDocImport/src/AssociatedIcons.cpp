// The icons of compound files (AssociatedIcons.h).

#include "AssociatedIcons.h"

#include "CXString.h"
#include "EtcThumbnails.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// A name that stays one file name inside its icon folder.
bool isPlainName(const CXString& name) {
  return !name.isEmpty() && name.indexOf('/') < 0 && name.indexOf('\\') < 0 && name.indexOf(CXString("..")) < 0;
}

int iconOf(const char* folder, const CXString& name, IPixmap** icon) {
  return isPlainName(name) &&
         getPixmapFromJPEGFile(etcThumbnailPath(std::string(folder) + "/" + etcThumbnailName(name)), icon);
}

}  // namespace

int getAssociatedIconU(IAssetAccess* asset, IPixmap** icon) {
  return asset && (iconOf("Extensions", etcThumbnailExtension(asset), icon) ||
                   iconOf("MacFileTypes", etcThumbnailMacType(asset), icon));
}

int getPixmapFromJPEGFile(const std::string& path, IPixmap** pixmap) { return etcThumbnailFile(path, pixmap); }

int getPixmapFromBuiltInIcon(IPixmap** pixmap) {
  CuerSilentScope silent;
  return createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_officeIcon), g_officeIconSize, 0, 0, pixmap) ==
         kcomSuccess;
}

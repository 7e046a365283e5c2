// CFlashPixReader: the image size of a FlashPix file (and of Picture It
// files, which share the layout). Each image object is a storage "Data
// Object Store " with a six-digit number whose "Image Contents" property
// set holds the image's size; the root's "Global Info" set gives the
// highest image number.
//
// Made and initialised on the file's root storage by the compound-document
// reader and deleted by its user. Every operation answers false on a
// missing storage, property set or property, or a value of another type,
// and then hands nothing out.

#ifndef FLASH_PIX_READER_H
#define FLASH_PIX_READER_H

#include "CInterfacePtr.h"
#include "IStructStorage.h"
#include "OrvanTypes.h"

class IPixmap;
class IStructPropertyStorage;

class CFlashPixReader {
 public:
  virtual ~CFlashPixReader() = default;

  // Keeps the root; true when its Global Info gives a maximum image index
  // that is an unsigned 32-bit number other than 0.
  bool initialize(IStructStorage* root);
  // The full image's size in pixels and its resolution (always 72), of the
  // object "Data Object Store 000001" or else of the one numbered by the
  // maximum image index. Each output may be null.
  bool getImageSize(unsigned* width, unsigned* height, double* resolution);
  // No resolution of a FlashPix image is decoded by this system, so there
  // is never a pixmap; `size` is not used.
  bool getPixmap(int source, int size, IPixmap** pixmap);
  bool getQTPixmap(IPixmap** pixmap);

 private:
  // The Image Contents set of the first image object that opens among
  // 000001 and then the numbers from `first` to `last`.
  bool openImageContents(u32 first, u32 last, CInterfacePtr<IStructPropertyStorage>& set) const;

  CInterfacePtr<IStructStorage> m_root;
  u32 m_maxImageIndex = 0;
};

#endif  // FLASH_PIX_READER_H

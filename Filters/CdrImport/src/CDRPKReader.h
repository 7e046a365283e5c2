// CCDRPKReader: the ZIP package form of newer CorelDRAW versions, whose
// parts the ZIP store opens (ICDRAssetStore.h): the drawing
// "content/riffData.cdr" (a RIFF file, CDRReader.h), the document
// properties of "metadata/metadata.xml" and "metadata/textinfo.xml", and
// the thumbnails "metadata/thumbnails/thumbnail.bmp" and
// ".../page<n>.bmp".
//
// The XML parts are read with the system's XML reader, names as written: a
// property element inside the element whose name ends in ":Description"
// fills the text of its name (CDRPKReader.cpp lists them); elements nested
// in a property make its text one line each. One thread uses a reader at a
// time; it lives for one call.

#ifndef CDR_PK_READER_H
#define CDR_PK_READER_H

#include "CDRInfo.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "ICDRAssetStore.h"

class IDataStream;

class CCDRPKReader {
 public:
  // 1 when the asset is a package whose content part is a RIFF drawing of
  // `kind` (CDRReader.h); keeps the store and the asset.
  int initialize(ICDRAssetStore* store, IAssetAccess* asset, int kind);
  // The properties of both XML parts into `info`, the core version as
  // "14 (X4)"; 1 whenever `info` is given (a missing part adds nothing).
  int getInfo(CCDRInfo* info);
  int parseMetadata(CCDRInfo* info);
  int parseTextinfo(CCDRInfo* info);
  // The package thumbnail for a negative `page`, else the thumbnail of
  // page `page` + 1.
  int getImageDataStream(int page, IDataStream** out);

 private:
  CInterfacePtr<ICDRAssetStore> m_store;
  CInterfacePtr<IAssetAccess> m_asset;
};

// Parses the XML of `stream` into `info` as the package parts are parsed:
// 1 when the parse succeeded.
int cdrParseXML(IDataStream* stream, CCDRInfo* info);

#endif  // CDR_PK_READER_H

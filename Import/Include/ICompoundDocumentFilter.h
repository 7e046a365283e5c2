// ICompoundDocumentFilter: what the compound-document filter
// (CLSID_CompoundDocumentFilter) offers other filters beside IFilter1 to
// IFilter4: the thumbnail a folder's thumbnail cache holds for it.
//
// The slot order, after QueryInterface, AddRef and Release, is the
// interface's contract. The operation returns a result code (IUnknown.h).

#ifndef I_COMPOUND_DOCUMENT_FILTER_H
#define I_COMPOUND_DOCUMENT_FILTER_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IPixmap;

// {BED93ED4-5039-40BA-B05B-8FD433519724}
inline constexpr _GUID CLSID_CompoundDocumentFilter = {
    0xBED93ED4, 0x5039, 0x40BA, {0xB0, 0x5B, 0x8F, 0xD4, 0x33, 0x51, 0x97, 0x24}};
// {CBB120C8-079F-40BD-B505-1BE4A4D41ED8}
inline constexpr _GUID IID_ICompoundDocumentFilter = {
    0xCBB120C8, 0x079F, 0x40BD, {0xB5, 0x05, 0x1B, 0xE4, 0xA4, 0xD4, 0x1E, 0xD8}};

class ICompoundDocumentFilter : public IUnknown {
 public:
  // The thumbnail of the asset `folder` (despite the name, the file and not
  // its folder) from the thumbnail cache "Thumbs.db" of the folder that
  // holds it, in *thumbnail with one reference.
  virtual tResultCode getThumbnailFromThumbsDB(IAssetAccess* folder, IPixmap** thumbnail) = 0;

 protected:
  ~ICompoundDocumentFilter() = default;
};

#endif  // I_COMPOUND_DOCUMENT_FILTER_H

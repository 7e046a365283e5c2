// COfficeOpenXMLMediaAssetAccess: a picture, video or sound stored in an
// Office Open XML package as an asset inside the word-processing document
// or the page (sheet, slide, XPS page) that uses it. It sits on the ZIP
// member that holds the media and forwards the file's data, dates and
// file information to it; its name in its container is the member path,
// its original name the name the document gives it (without extension),
// else the media word and its number ("Image 4").
//
// Operations answer 0, or 0x80000008 on failure; what a stored media file
// cannot do (delete, copy, move, parse) answers 0x80000001. An access
// belongs to one caller at a time.

#ifndef OOXML_STORE_OFFICE_OPEN_XML_MEDIA_ASSET_ACCESS_H
#define OOXML_STORE_OFFICE_OPEN_XML_MEDIA_ASSET_ACCESS_H

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IOfficeOpenXMLMediaAssetAccess.h"

// On the asset-store base classes' entry: its host is the document or
// page it belongs to; it is no page of it.
class COfficeOpenXMLMediaAssetAccess final : public CBaseAssetAccess {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  void OnFinalRelease() override;

  // A new access over the package member `member`, belonging to `host` (a
  // document of kind hostFormat, or a page of that kind), handed out as
  // IAssetAccess. `index` is the media's index in the document's media
  // list. 1, or 0 for a null member, host or path, or when memory runs
  // short (error 1000).
  static int createInstance(IAssetAccess* member, IAssetAccess* host, int hostFormat, const unsigned short* memberPath,
                            const CXString& name, unsigned index, tOXMLMediaType type, IAssetAccess** access);

  // The member path.
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getContainer(IAssetAccess** container) override;
  // Media of one host format and member path are the same when their
  // hosts are; 0x80000008 for an `other` that is no such media.
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  // The member's file: its type, extension, data, dates and showing.
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override;
  tResultCode showInContainer() override;

  tResultCode getAssetOriginalName(unsigned short** name);
  tResultCode getIndex(unsigned* index);
  tResultCode getMediaType(tOXMLMediaType* type);
  tResultCode getHostFormat(int* format);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IOfficeOpenXMLMediaAssetAccess, IOfficeOpenXMLMediaAssetAccess)
  tResultCode getIndex(unsigned* index) override;
  tResultCode getMediaType(tOXMLMediaType* type) override;
  tResultCode getHostFormat(int* format) override;
  ORVAN_END_INTERFACE_PART(IOfficeOpenXMLMediaAssetAccess)

 private:
  CInterfacePtr<IAssetAccess> m_member;
  CXString m_memberPath;
  CXString m_name;
  int m_hostFormat = kOXMLKindUnknown;
  unsigned m_index = 0;
  tOXMLMediaType m_type = kOXMLMediaLinked;
};

#endif  // OOXML_STORE_OFFICE_OPEN_XML_MEDIA_ASSET_ACCESS_H

// CAppleIWorkMediaAssetAccess: an image, movie or sound file held in an
// iWork package, as an asset of its own. It sits on the package file
// (the entry: a bundle's contained file or a ZIP entry) and forwards the
// file's data, dates and names to it; its own name is the one the document
// gives it, else a numbered one by its type (module strings 401 to 405).
// Its host is the access the parser ran over: a Pages document or a page.
// What a media file cannot do (delete, copy, move, parse) answers
// 0x80000001. An access belongs to one caller at a time.

#ifndef IWORK_STORE_APPLE_IWORK_MEDIA_ASSET_ACCESS_H
#define IWORK_STORE_APPLE_IWORK_MEDIA_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAppleIWorkAssetAccess.h"
#include "IAssetAccess.h"

class CAppleIWorkMediaAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CAppleIWorkMediaAssetAccess();
  ~CAppleIWorkMediaAssetAccess() override;
  CAppleIWorkMediaAssetAccess(const CAppleIWorkMediaAssetAccess&) = delete;
  CAppleIWorkMediaAssetAccess& operator=(const CAppleIWorkMediaAssetAccess&) = delete;
  void OnFinalRelease() override;

  // A new access handed out as IAssetAccess: 1, or 0 when `entry` or
  // `host` is null or no asset access, or memory runs short (error 1000).
  static int createInstance(IAssetAccess* entry, IAssetAccess* host, const CXString& displayName, unsigned objectID,
                            tIWorkMediaType type, IAssetAccess** out);

  // The display name, else the type's numbered name with the object ID + 1.
  tResultCode getAssetOriginalName(unsigned short** name);
  tResultCode getHostAssetAccess(IAssetAccess** host);
  tResultCode getObjectID(unsigned* id);
  tResultCode getMediaType(tIWorkMediaType* type);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IAppleIWorkMediaAssetAccess, IAppleIWorkMediaAssetAccess)
  tResultCode getObjectID(unsigned int* id) override;
  tResultCode getMediaType(tIWorkMediaType* type) override;
  ORVAN_END_INTERFACE_PART(IAppleIWorkMediaAssetAccess)

 private:
  int initialize(IAssetAccess* entry, IAssetAccess* host, const CXString& displayName, unsigned objectID,
                 tIWorkMediaType type);

  CXString m_displayName;
  unsigned m_objectID = 0;
  tIWorkMediaType m_type = kiWorkMediaNone;
  CInterfacePtr<IAssetAccess> m_entry;
  CInterfacePtr<IAssetAccess> m_host;
};

#endif  // IWORK_STORE_APPLE_IWORK_MEDIA_ASSET_ACCESS_H

// CAppleIWorkAssetParser: the related-asset parser that the iWork stores
// hand out. Over a Keynote or Numbers document it gives the pages in
// document order; over a Pages document or over a page it gives the media
// files: the images, then the movies and sounds (for a page also the
// presentation's soundtracks), each as a media access under the contains
// relation. Media files are found in the package (the host, or a page's
// document) as bundle files, else as ZIP entries through the archive
// interface. Each media entry tried takes the next object ID, found or not.
//
// A parser only moves forward; to enumerate again, ask for a new one. It
// belongs to one caller at a time.

#ifndef IWORK_STORE_APPLE_IWORK_ASSET_PARSER_H
#define IWORK_STORE_APPLE_IWORK_ASSET_PARSER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAppleIWorkAssetAccess.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IWorkProperties.h"

class CAppleIWorkAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CAppleIWorkAssetParser();
  ~CAppleIWorkAssetParser() override;
  CAppleIWorkAssetParser(const CAppleIWorkAssetParser&) = delete;
  CAppleIWorkAssetParser& operator=(const CAppleIWorkAssetParser&) = delete;
  void OnFinalRelease() override;

  // A parser over `access` (an iWork document or a page access); the
  // archive interface may be null. 1, or 0 when the access is null, is
  // neither, or memory runs short (error 1000).
  static int createInstance(IAssetAccess* access, IArchiveAssetStore* archive, IAssetParser** out);

  // 0 with the next asset, 1 when there is none.
  tResultCode getNextRelatedAsset(IAssetAccess** out, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  int initialize(IAssetAccess* access, IArchiveAssetStore* archive);
  tResultCode getNextPageAsset(IAssetAccess** out, _GUID* relation);
  tResultCode getNextMediaAsset(IAssetAccess** out, _GUID* relation);
  // The next entry of the CR list from *position that is found in the
  // package, as a media access of `type`.
  bool getNextAssetFromPath(tIWorkMediaType type, const CXString& list, unsigned* position, IAssetAccess** out,
                            _GUID* relation);
  // The package file at `path`; null when it is not there.
  CInterfacePtr<IAssetAccess> resolve(const CXString& path);

  CInterfacePtr<IArchiveAssetStore> m_archive;
  CInterfacePtr<IAssetAccess> m_host;
  CiWorkProperties m_properties;
  unsigned m_counter = 0;
  unsigned m_imagePosition = 0;
  unsigned m_mediaPosition = 0;
  unsigned m_pageFlag = 0;
};

#endif  // IWORK_STORE_APPLE_IWORK_ASSET_PARSER_H

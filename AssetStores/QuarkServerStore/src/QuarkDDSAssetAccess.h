// CQuarkDDSAssetAccess: a layout of a QuarkXPress project, or one page of
// a layout, as an asset inside its host: a layout's host is the project
// file, a page's host is its layout's access. Layouts and pages count
// from 1; a layout's page index is kWholeLayout. Everything it tells comes
// from one server document (QuarkDDSDocument.h): a layout made over the
// project file uploads the project, its pages share the layout's document,
// and the project stays on the server until the last of them goes.
//
// Operations answer 0 or 0x80000008. One thread at a time; the shared
// document is not locked either.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_ASSET_ACCESS_H
#define QUARK_SERVER_STORE_QUARK_DDS_ASSET_ACCESS_H

#include "CBaseAssetAccess.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IQuarkDDSAssetAccess.h"
#include "intf_IOptions.h"

class CQuarkDDSDocument;

class CQuarkDDSAssetAccess final : public CBaseAssetAccess {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr unsigned kWholeLayout = 0xFFFFFFFF;

  // The access of `page` (or kWholeLayout) of `layout` inside `host`,
  // handed out as IAssetAccess. Its document is `document` (may be null),
  // else the host's when the host is an access of this module, else a new
  // one that uploads the host to `address` with `options`. An empty
  // address is error 10; a layout or page the project does not have, page
  // 0 or a document that cannot be had fail (out of memory: error 1000).
  static tResultCode createAssetAccess(IOptions* options, const CXString& address, IAssetAccess* host, unsigned layout,
                                       unsigned page, CQuarkDDSDocument* document, IAssetAccess** out);

  void OnFinalRelease() override;

  // A layout with a name: string 509 of the layout's and the project's
  // names; anything else the base's (string 507 of the page index and the
  // host's name).
  tResultCode getNameInContainer(unsigned short** name) override;
  // Not the same unless `other` is an access of this module of the same
  // layout; the comparison then is the base's (page index and host).
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  // The page's text, or a layout's: that of all its pages.
  tResultCode getDocumentText(unsigned short** text) override;
  // Kind 0 only: a page's picture bounded by `size` x `size`, or a
  // layout's pages as one multi-page picture at full size.
  tResultCode getPixmap(int kind, int size, IPixmap** pixmap) override;

  virtual tResultCode getQuarkDDSDocument(CQuarkDDSDocument** out);
  virtual tResultCode getInformation(IPack** out);
  virtual tResultCode getLayoutName(CXString* out);
  virtual tResultCode getLayoutIndex(unsigned* out);

  ORVAN_BEGIN_INTERFACE_PART(IQuarkDDSAssetAccess, IQuarkDDSAssetAccess)
  tResultCode getQuarkDDSDocument(CQuarkDDSDocument** out) override;
  tResultCode getInformation(IPack** out) override;
  tResultCode getLayoutName(CXString* out) override;
  tResultCode getLayoutIndex(unsigned* out) override;
  ORVAN_END_INTERFACE_PART(IQuarkDDSAssetAccess)

 private:
  explicit CQuarkDDSAssetAccess(IOptions* options) : m_options(options) {}
  ~CQuarkDDSAssetAccess() override;

  bool open(const CXString& address, IAssetAccess* host, unsigned layout, unsigned page, CQuarkDDSDocument* document);
  bool isLayout() const { return pageIndex() == kWholeLayout; }
  bool ready() const { return m_document && m_layout; }

  CInterfacePtr<IOptions> m_options;
  CQuarkDDSDocument* m_document = nullptr;  // one reference
  unsigned m_layout = 0;
};

// The document of `host` with one reference when it is an access of this
// module; null otherwise.
CQuarkDDSDocument* documentOfAccess(IUnknown* host);

#endif  // QUARK_SERVER_STORE_QUARK_DDS_ASSET_ACCESS_H

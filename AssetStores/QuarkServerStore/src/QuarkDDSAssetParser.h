// CQuarkDDSAssetParser: the walk through the layouts of a QuarkXPress
// project (its host is the project file, which it uploads once) or
// through the pages of one layout (its host is the layout's access, whose
// document it shares). Every access it hands out shares its document.
// One thread at a time.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_ASSET_PARSER_H
#define QUARK_SERVER_STORE_QUARK_DDS_ASSET_PARSER_H

#include "CBaseAssetParser.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "intf_IOptions.h"

class CQuarkDDSDocument;

class CQuarkDDSAssetParser final : public CBaseAssetParser {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new parser of `host` that talks to `address` with `options`, handed
  // out as IAssetParser; 0x80000008 when the project cannot be uploaded or
  // asked for its layouts or pages (out of memory: error 1000).
  static tResultCode createAssetParser(IOptions* options, const CXString& address, IAssetAccess* host,
                                       IAssetParser** out);
  // Whether a parser can walk `access`: a layout of this module (not one
  // of its pages), or a QuarkXPress project file.
  static bool isQXPAssetForParser(IAssetAccess* access);

  void OnFinalRelease() override;

  // The next layout or page under ID_AssetRelationContains; 1 past the
  // last and for one that cannot be made (the walk goes on past it).
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;

 private:
  CQuarkDDSAssetParser(IOptions* options, const CXString& address) : m_options(options), m_address(address) {}
  ~CQuarkDDSAssetParser() override;

  bool open(IAssetAccess* host);

  CInterfacePtr<IOptions> m_options;
  CXString m_address;
  CQuarkDDSDocument* m_document = nullptr;  // one reference
  unsigned m_layout = 0;                    // 0 when walking the layouts of a project
  unsigned m_itemCount = 0;
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_ASSET_PARSER_H

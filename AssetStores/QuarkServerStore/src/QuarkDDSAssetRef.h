// CQuarkDDSAssetRef: the level of an asset reference that names a layout
// or a page of a QuarkXPress project (QuarkDDSAssetAccess.h); the level
// above names the host through its own store. It keeps no document:
// resolving makes a new access, which for a layout uploads the project
// again and for a page shares the layout access given as host.
//
// Its bytes are one record pack in the pack's stream form (big-endian,
// Core/OrvanLib/doc/pack_format.md) holding one item:
//
//   'QXPD'  'reco'  the record below, its items in this order:
//     'PNum'  'Long'  the page index (0xFFFFFFFF for a whole layout)  required
//     'LNum'  'Long'  the layout number, from 1
//     'HNam'  'UChr'  the host's name: the project file's for a layout,
//                     the layout's name in container for a page       required
//     'LNam'  'UChr'  the layout's name, only when not empty
//
// One thread at a time.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_ASSET_REF_H
#define QUARK_SERVER_STORE_QUARK_DDS_ASSET_REF_H

#include "CBaseAssetRef.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "intf_IOptions.h"

class CQuarkDDSAssetRef final : public CBaseAssetRef {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr u32 kRecordKey = "QXPD"_4cc;
  static constexpr u32 kPageKey = "PNum"_4cc;
  static constexpr u32 kLayoutKey = "LNum"_4cc;
  static constexpr u32 kHostNameKey = "HNam"_4cc;
  static constexpr u32 kLayoutNameKey = "LNam"_4cc;

  // A new reference from `source` (a layout or page of this module, or a
  // stream holding a saved reference) that resolves with `options` at
  // `address`, handed out as IAssetRef. 0x80000008 (out of memory: error
  // 1000).
  static tResultCode createAssetRef(IOptions* options, const CXString& address, IUnknown* source, IAssetRef** out);

  void OnFinalRelease() override;

  // An access must be a layout or page of this module; anything else a
  // stream.
  tResultCode initialize(IUnknown* source) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  // 0x80000008 without a host name or with page index 0.
  tResultCode saveToStream(IDataStream* stream) override;
  // The fields of a stream in the form above; a stream without 'QXPD',
  // 'PNum' or 'HNam', or with an item of another type, leaves the
  // reference as it was and fails.
  tResultCode loadFromStream(IDataStream* stream) override;
  // String 104, and for a page string 507 of the page index and the
  // layout's name (string 508 of the index alone without a name), for a
  // layout its name.
  tResultCode getDisplayString(unsigned short** kind, unsigned short** text) override;
  // The layout or page inside `host` (the project file for a layout, the
  // layout access for a page); the mode is not used.
  tResultCode getAccess(int mode, IAssetAccess* host, IAssetAccess** out) override;

 private:
  CQuarkDDSAssetRef(IOptions* options, const CXString& address) : m_options(options), m_address(address) {}

  bool complete() const { return !m_hostName.isEmpty() && m_pageIndex != 0; }
  tResultCode initializeFromAccess(IUnknown* source);

  CInterfacePtr<IOptions> m_options;
  CXString m_address;
  CXString m_hostName;
  CXString m_layoutName;
  u32 m_layout = 0;
  u32 m_pageIndex = 0;
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_ASSET_REF_H

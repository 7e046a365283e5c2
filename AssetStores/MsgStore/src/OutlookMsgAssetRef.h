// COutlookMsgAssetRef: the stored reference to an attachment, one level of
// an asset reference: the level above names the message file through its
// own store, this one only the attachment. Its stored bytes are a record
// pack in the pack's stream form, nothing else:
//   'ANam'  UTF-16 text  the attachment's name as its access gives it
//   'AscN'  bytes        the 8-bit file-name stream, when there is one
//   'AsLN'  bytes        the 8-bit long-file-name stream, when there is one
// It is resolved inside the message the caller passes as host: the first
// attachment whose name equals 'ANam', or else whose file-name bytes equal
// 'AscN', or else whose long-file-name bytes equal 'AsLN'; the byte forms
// find an attachment again whose text name changed only in how it reads.
//
// Operations answer 0 or 0x80000008 (0x80000001 where noted).

#ifndef OUTLOOK_MSG_ASSET_REF_H
#define OUTLOOK_MSG_ASSET_REF_H

#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetRef.h"

class IAssetAccess;

// What the store's assets are filed under and called to users (the
// module's string 103), in the default language.
CXString outlookMessagesLabel();

class COutlookMsgAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  COutlookMsgAssetRef();
  ~COutlookMsgAssetRef() override;
  COutlookMsgAssetRef(const COutlookMsgAssetRef&) = delete;
  COutlookMsgAssetRef& operator=(const COutlookMsgAssetRef&) = delete;
  void OnFinalRelease() override;

  // A new reference, with one reference, made from an attachment access or
  // a data stream found through QueryInterface, or loaded from `stream`
  // (which need not answer QueryInterface).
  static tResultCode createAssetRef(IUnknown* source, IAssetRef** ref);
  static tResultCode createAssetRef(IDataStream* stream, IAssetRef** ref);

  // From an attachment access (it must answer IOutlookMsgAssetAccess and
  // have a name) or a data stream; anything else 0x80000008. The new pack
  // replaces the old one only on success.
  tResultCode initialize(IUnknown* source);
  // 0x80000001 without a pack.
  tResultCode saveToStream(IDataStream* stream);
  // The stream's pack, which must be a record; on failure the old one stays.
  tResultCode loadFromStream(IDataStream* stream);
  // The attachment's name and the store's label.
  tResultCode getDisplayString(unsigned short** name, unsigned short** storeName);
  // The matching attachment of the message `host`.
  tResultCode getAccess(IAssetAccess* host, IAssetAccess** access);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 private:
  static tResultCode createWith(tResultCode (COutlookMsgAssetRef::*fill)(IUnknown*), IUnknown* source,
                                IAssetRef** ref);
  // loadFromStream of a source known to be a data stream.
  tResultCode loadFrom(IUnknown* stream);
  tResultCode initializeFromAccess(IAssetAccess* access);
  // Whether `candidate` is the attachment the pack names.
  bool matches(IAssetAccess* candidate, const CXString& name, const unsigned char* nameBytes,
               const unsigned char* longNameBytes);

  unsigned char** m_pack = nullptr;
};

#endif  // OUTLOOK_MSG_ASSET_REF_H

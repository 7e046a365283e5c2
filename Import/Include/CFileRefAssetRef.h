// CFileRefAssetRef: the base of the references of the file-reference
// stores (CFileRefStore.h). A reference holds one record pack that says
// where a client of this machine's file server finds the file; its stream
// form is that pack in big-endian order as the whole of the stream
// (CPackUtils). The derived reference says what the pack holds, how it is
// shown and how it resolves.
//
// A reference uses its store's file-sharing information and must not
// outlive the store; it keeps its module loaded while it lives.

#ifndef C_FILE_REF_ASSET_REF_H
#define C_FILE_REF_ASSET_REF_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetRef.h"
#include "IAssetStoreMgr.h"

class CFileSharingInfo;
class CXString;

// The module error of a reference without pack data and of a stream that
// cannot be read or written.
constexpr int kFileRefErrorNoReference = 51012;
// Resolution failures.
constexpr tResultCode kFileRefNotResolved = kcomNotImplemented;

class CFileRefAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // REQUIRES: `sharing` outlives the reference.
  CFileRefAssetRef(IAssetStoreMgr* manager, CFileSharingInfo* sharing);
  ~CFileRefAssetRef() override;
  CFileRefAssetRef(const CFileRefAssetRef&) = delete;
  CFileRefAssetRef& operator=(const CFileRefAssetRef&) = delete;
  void OnFinalRelease() override;

  // Makes the pack the one of the file behind `access`; the old pack stays
  // on failure. The result code is handed out by the store's
  // createAssetRef.
  virtual tResultCode setFromAccess(IAssetAccess* access) = 0;

  // Without a pack, error 51012 and 0x80000008; a failed write also
  // records error 51012.
  tResultCode saveToStream(IDataStream* stream);
  // Replaces the pack by the stream's; on failure error 51012 and
  // 0x80000008, and the pack stays.
  tResultCode loadFromStream(IDataStream* stream);
  // The label (string 103 of the module) and displayText, as new texts.
  // Without a pack error 51012; 0 or 0x80000008.
  tResultCode getDisplayString(unsigned short** label, unsigned short** text);
  // Without a pack error 51012 and 0x80000001; otherwise resolve's answer.
  tResultCode getAccess(IAssetAccess** out);

  // The pack held (null when none), which the reference keeps.
  unsigned char** pack() const { return m_pack; }
  // Frees the pack held and holds `pack` instead.
  void replacePack(unsigned char** pack);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

 protected:
  // The class ID of the store that made the reference.
  virtual const _GUID& storeClassID() const = 0;
  // The second display text of the pack held; false when it has none.
  virtual bool displayText(CXString* text) const = 0;
  // The access of the file the pack held names, or 0x80000001.
  // REQUIRES: a pack is held.
  virtual tResultCode resolve(IAssetAccess** out) = 0;

  // The manager's POSIX file access of `path` into `out`; 0x80000001
  // when there is no manager or it makes none.
  tResultCode nativeAccess(const char* path, IAssetAccess** out) const;

  IAssetStoreMgr* manager() const { return m_manager; }
  CFileSharingInfo* sharing() const { return m_sharing; }

 private:
  unsigned char** m_pack = nullptr;
  CInterfacePtr<IAssetStoreMgr> m_manager;
  CFileSharingInfo* const m_sharing;
};

#endif  // C_FILE_REF_ASSET_REF_H

// CFileRefStore: the base of the asset stores whose references name a
// local file the way a client of this machine's file server sees it (the
// Windows and the Macintosh file-reference stores). Such a store has no
// asset access of its own: its references are made from POSIX file
// accesses and resolve, through the file-sharing information and the
// asset-store manager, back to them. It answers the plug-in, store and
// field-support interfaces the same way for every kind of reference; a
// derived store adds how its references are made and what its clients'
// requests answer, and lists its interfaces in its own map.
//
// The file-sharing information serialises its lookups itself, so the store
// and its references run on any thread without a lock of their own.

#ifndef C_FILE_REF_STORE_H
#define C_FILE_REF_STORE_H

#include <string>
#include <vector>

#include "CFieldSupport.h"
#include "CFileSharingInfo.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"

class CFileRefAssetRef;

// The local path of a file in a client's request: raw bytes, or a text.
constexpr u32 kRawLocalPathKey = 0x554C6350;  // 'ULcP'
constexpr u32 kLocalPathKey = 0x754C6350;     // 'uLcP'

class CFileRefStore : public COrvanTarget {
 public:
  // The store's asset fields are the file's location and identity, which
  // every such store describes alike, followed by `ownFields` (the store's
  // own rows, kept); its category field is the folder reference.
  template <unsigned long kCount>
  explicit CFileRefStore(const tFieldEntry3 (&ownFields)[kCount]) : CFileRefStore(kCount, ownFields) {}
  ~CFileRefStore() override;
  CFileRefStore(const CFileRefStore&) = delete;
  CFileRefStore& operator=(const CFileRefStore&) = delete;
  void OnFinalRelease() override;

  // IPlugInModule: binds the store to the manager that `host` answers.
  virtual tResultCode initialize(IUnknown* host);
  // String 100 of the module in `language`, else in language 0.
  tResultCode getUIName(unsigned language, unsigned short** name);

  // IAssetStore3 (IAssetStore's createAssetRef is mode 1 of it; the mode
  // has no effect): a new reference, filled from `access` when one is
  // given. No reference is handed out on failure.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out);
  // A new reference loaded from the stream form; handed out only when the
  // load succeeds.
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out);

  // IRemoteHandler: empties `reply`, reads the request pack from `request`
  // and writes the pack of answerRequest into `reply`. 0, or 0x80000008
  // with `reply` empty when the request cannot be read or yields no pack.
  tResultCode handleMessage(IDataStream* request, IDataStream* reply);

  // ICategoryFieldSupport
  tResultCode getCategoryFieldSupport(IFieldSupport** support);

  // The bytes of item `key` of a request as they stand, up to a NUL within
  // them; false without the item.
  static bool requestBytes(unsigned char** request, u32 key, std::string* bytes);
  // The local path of a request: the bytes of its 'ULcP' item, else its
  // text 'uLcP' (through `readText`) in UTF-8; false without either.
  template <class tReadText>
  static bool localPath(unsigned char** request, tReadText readText, std::string* path) {
    CXString text;
    if (requestBytes(request, kRawLocalPathKey, path)) return true;
    if (!readText(request, kLocalPathKey, &text)) return false;
    *path = text.getUTF8String();
    return true;
  }

  // The nested parts of every such store; a derived store lists them in
  // its interface map in its own order.
  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(ICategoryFieldSupport, ICategoryFieldSupport)
  tResultCode getCategoryFieldSupport(IFieldSupport** support) override;
  ORVAN_END_INTERFACE_PART(ICategoryFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore, IAssetStore)
  tResultCode countSupportedRelations(unsigned int* count) override;
  tResultCode getIndSupportedRelation(unsigned int index, _GUID* relation) override;
  tResultCode getRelationNames(_GUID relation, unsigned int language, unsigned short** name,
                               unsigned short** inverseName) override;
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* info) override;
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override;
  tResultCode createAssetAccess(_GUID kind, unsigned int flags, IAssetAccess** access) override;
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, IAssetAccess** access) override;
  tResultCode browseForMultipleAssets(unsigned int flags, unsigned short* prompt,
                                      IAssetAccessCollection** assets) override;
  tResultCode canBrowseForAsset(unsigned int flags) override;
  tResultCode canBrowseForMultipleAssets(unsigned int flags) override;
  tResultCode createTempAssetAccess(IAssetAccess* source, _GUID kind, IAssetAccess** temporary) override;
  tResultCode canCreateAssetRef() override;
  tResultCode canConvertToAssetAccessCollection(IUnknown* object, int* can) override;
  tResultCode convertToAssetAccessCollection(IUnknown* object, IAssetAccessCollection** assets) override;
  tResultCode writeAssetInformation(IAssetInformation* info, IAssetAccess* access) override;
  ORVAN_END_INTERFACE_PART(IAssetStore)

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore3, IAssetStore3)
  tResultCode createAssetRef(IAssetAccess* access, int mode, IAssetRef** ref) override;
  ORVAN_END_INTERFACE_PART(IAssetStore3)

  ORVAN_BEGIN_INTERFACE_PART(IRemoteHandler, IRemoteHandler)
  tResultCode handleMessage(_GUID moduleClassID, unsigned short* address, IDataStream* request,
                            IDataStream* answer) override;
  ORVAN_END_INTERFACE_PART(IRemoteHandler)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport2, IFieldSupport2)
  tResultCode getFieldFlags(_GUID field, unsigned* flags) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport2)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport3, IFieldSupport3)
  tResultCode getDefaultMasterCategoryName(unsigned short** name) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport3)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport4, IFieldSupport4)
  tResultCode getValueInterpretation(_GUID field, unsigned* interpretation) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport4)

 protected:
  // A new, empty reference of the store bound to its manager and
  // file-sharing information, or null (error 1000 recorded).
  virtual CFileRefAssetRef* newAssetRef() = 0;
  // The reply pack (a new record pack in host order) to the request pack,
  // or 0 when the request yields none.
  virtual int answerRequest(unsigned char** request, unsigned char*** reply) = 0;

  IAssetStoreMgr* manager() const { return m_manager; }
  CFileSharingInfo* sharing() { return &m_sharing; }

 private:
  CFileRefStore(unsigned long ownFieldCount, const tFieldEntry3* ownFields);

  CInterfacePtr<IAssetStoreMgr> m_manager;
  // The whole asset field table, which the field support reads.
  std::vector<tFieldEntry3> m_fields;
  CFieldSupport m_fieldSupport;
  CFieldSupport m_categoryFieldSupport;
  // Every reference points at it: they must not outlive the store.
  CFileSharingInfo m_sharing;
};

#endif  // C_FILE_REF_STORE_H

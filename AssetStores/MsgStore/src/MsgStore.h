// CMsgStore: the plug-in that makes the attachments of an Outlook e-mail
// message (.msg) assets that live inside the message. It neither browses
// nor creates assets: the asset-store manager offers it the message files
// other stores delivered, it opens them with a parser that yields their
// attachments (OutlookMsgAssetParser.h), makes references to attachments
// (OutlookMsgAssetRef.h) and, while they are cataloged, fills a few fields
// of attachments and files messages and attachments under a category named
// after the message (MsgCategories.cpp). It relies on the module glue for
// its registration and on the asset-store base classes for its interfaces,
// field support and live-object count.
//
// One store object may serve several cataloging threads at once: only the
// find-or-add of a message's category is locked.

#ifndef MSG_STORE_H
#define MSG_STORE_H

#include "CBaseAssetStore.h"
#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"

// {041C6E52-009A-4265-BD12-358B89FE2146}
inline constexpr _GUID CLSID_MsgStore = {
    0x041C6E52, 0x009A, 0x4265, {0xBD, 0x12, 0x35, 0x8B, 0x89, 0xFE, 0x21, 0x46}};

class CXString;
class IAssetInformation;

// The plug-in, store, in-asset store and field-support parts are those of
// the asset-store base; the store answers what differs from its defaults.
class CMsgStore final : public CBaseAssetStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CMsgStore)

 public:
  CMsgStore();

  // IPlugInModule: answers whether the host is an asset-store manager
  // (IAssetStoreMgr), keeping none of it: the manager holds its stores, so
  // a store that held the manager would keep both alive forever. The about
  // dialog succeeds doing nothing.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;

  // IAssetStore
  // An attachment gets its name, almost-unique ID, dates, modification ID,
  // sizes and its message's category; a message file only that category;
  // any other asset nothing. Always 0.
  tResultCode readAssetInformation(IAssetAccess* access, IAssetInformation* information) override;
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** out) override;

  // IAssetStoreInAsset
  // A reference to an attachment and the message file it lives in.
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) override;
  using CBaseAssetStore::createAssetRef;
  // 0x80000008 for a file that is no e-mail message.
  tResultCode openAssetParser(IAssetAccess* container, IAssetParser** out) override;

  // The almost-unique ID of an attachment: h = 1, then for each UTF-16 unit
  // c of the host's name and then of the attachment's, taken as a signed
  // 16-bit value, h = (c + 52 h) remainder 2147483647, the product wrapping
  // at 32 bits and the remainder keeping the dividend's sign.
  static int32 attachmentNameHash(const CXString& hostName, const CXString& name);

 private:
  // The name, almost-unique ID, dates and sizes of an attachment.
  void setAttachmentFields(IAssetAccess* access, IAssetInformation* information);
  // Files the asset under "<string 103>:<message>" (an attachment of an
  // attached message one level deeper), made when missing. Errors are
  // silenced; a failure leaves the field unset.
  void addAssetToCategory(IAssetAccess* access, bool attachment, IAssetInformation* information);

  // Held while a message's category is looked up and made, so that threads
  // cataloging one message's attachments make it once.
  CCthSimpleLock m_categoryLock;
};

// The category path of the hosts of an attachment, appended to `path`: the
// path of its host when that is an attachment too, then ":" unless the
// path ends with one, then the host's name. 0 when a host or a name along
// the way cannot be had.
int appendOutlookMsgAssetCategoryPath(IAssetAccess* attachment, CXString* path);

#endif  // MSG_STORE_H

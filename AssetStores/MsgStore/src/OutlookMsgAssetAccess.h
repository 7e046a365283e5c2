// COutlookMsgAssetAccess: one attachment of an Outlook e-mail message seen
// as an asset: its name, extension and data stream come from the
// attachment's storage, its dates and its place in the file system from
// the message file, the host, on which the message's compound file was
// opened. The access holds the attachment storage, which keeps the
// message's compound file open while the access lives. Attachments are
// read-only.
//
// The accesses of one message share its compound file, whose reads are no
// safe from several threads at once, while cataloging threads work on the
// attachments of one message side by side: every read of a message's
// storages and streams in this module is made under one lock
// (messageFileLock), and a data stream handed out is a copy in memory, read
// whole under that lock.
//
// Operations answer 0 or 0x80000008; those an attachment cannot offer
// 0x80000001.

#ifndef OUTLOOK_MSG_ASSET_ACCESS_H
#define OUTLOOK_MSG_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IOutlookMsgAssetAccess.h"
#include "IStructStorage.h"

class CXString;

class COutlookMsgAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  COutlookMsgAssetAccess();
  ~COutlookMsgAssetAccess() override;
  COutlookMsgAssetAccess(const COutlookMsgAssetAccess&) = delete;
  COutlookMsgAssetAccess& operator=(const COutlookMsgAssetAccess&) = delete;

  // A new access over the attachment storage, with one reference: 1, or 0
  // for a null storage or when none can be allocated (error 1000).
  static int createAssetAccess(IStructStorage* attachment, IAssetAccess** access);

  // The long file name when there is one, else the file name.
  tResultCode getName(CXString* name);
  tResultCode getNameInContainer(unsigned short** name);
  // After the name's last "."; empty without one.
  tResultCode getFileNameExtension(unsigned short** extension);
  // A copy in memory of the attachment's data; a writable stream answers
  // 0x80000001.
  tResultCode getDataStream(int writable, IDataStream** stream);
  // Names equal, or either 8-bit name's bytes equal, and the hosts the same
  // by the other host's judgement. Always 0.
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  tResultCode getAssetDates(unsigned* created, unsigned* modified);
  tResultCode showInContainer();
  tResultCode getHostAssetAccess(IAssetAccess** host);
  tResultCode getNameAscii(unsigned char** bytes);
  tResultCode getLongNameAscii(unsigned char** bytes);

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

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

  ORVAN_BEGIN_INTERFACE_PART(IOutlookMsgAssetAccess, IOutlookMsgAssetAccess)
  tResultCode getNameAscii(unsigned char** bytes) override;
  tResultCode getLongNameAscii(unsigned char** bytes) override;
  ORVAN_END_INTERFACE_PART(IOutlookMsgAssetAccess)

 private:
  // Whether the other attachment's name bytes (by `theirs`) equal ours (by
  // `ours`), both present.
  bool sameBytes(IOutlookMsgAssetAccess* other, tResultCode (IOutlookMsgAssetAccess::*theirs)(unsigned char**),
                 tResultCode (COutlookMsgAssetAccess::*ours)(unsigned char**));

  CInterfacePtr<IStructStorage> m_attachment;
};

// ---- The module's plain operations

// Two blocks of ommNewPtr of the same size and bytes; null blocks never
// match.
bool sameNameBytes(const unsigned char* first, const unsigned char* second);
// Raises the module's error 1000 (out of memory) and answers 0x80000008.
tResultCode msgStoreOutOfMemory();
// Held around every read of a message's compound file; the owner may take
// it again (an attached message is opened through its attachment's data).
class CCthRecursiveLock;
CCthRecursiveLock& messageFileLock();

#endif  // OUTLOOK_MSG_ASSET_ACCESS_H

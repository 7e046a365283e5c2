// CMSOutlookMsgReader: an Outlook e-mail message (.msg), a compound file
// whose streams hold the message's properties, read through the
// compound-file library: subject, sender, recipients, body text and
// attachments. Only e-mail messages open: the message class must begin with
// "IPM.Note".
//
// Layout read: a text property lives in a stream of the message storage (or
// of a recipient or attachment storage) named "__substg1.0_" with the
// property id and type as upper-case hexadecimal, type 001F for UTF-16 and
// 001E for 8-bit (cp1252) text. Recipient n is the storage
// "__recip_version1.0_#%08X", attachment n "__attach_version1.0_#%08X",
// both numbered from 0 without gaps: the first missing index ends a walk.
// An attachment's content is its stream "__substg1.0_37010102".
//
// Every operation answers 1 or 0; a missing property answers 0 and records
// nothing. The creator owns the reader.

#ifndef MS_OUTLOOK_MSG_READER_H
#define MS_OUTLOOK_MSG_READER_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IStructStorage.h"
#include "OrvanTypes.h"

class IDataStream;

class CMSOutlookMsgReader {
 public:
  CMSOutlookMsgReader() = default;
  CMSOutlookMsgReader(const CMSOutlookMsgReader&) = delete;
  CMSOutlookMsgReader& operator=(const CMSOutlookMsgReader&) = delete;
  virtual ~CMSOutlookMsgReader() = default;

  // A new reader initialised on `source`, or 0 with *reader null (the
  // half-made reader is deleted); error 1000 when none can be made.
  static int createInstance(IUnknown* source, CMSOutlookMsgReader** reader);

  // `source` is an open storage (it answers IStructStorage) or something
  // the compound-file library opens read-only (an asset, a stream). Keeps
  // the storage only when its message class begins with "IPM.Note".
  int initialize(IUnknown* source);

  int getSubject(CXString* text);
  int getSenderName(CXString* text);
  int getSenderEMail(CXString* text);
  // The address the message was received by.
  int getReceiverEMail(CXString* text);
  int getMessageText(CXString* text);

  // Attachment storage `index`, with one reference.
  int getIndAttachment(u32 index, IStructStorage** attachment);
  // Recipient `index`: its address (which must be there when asked for)
  // and its name (empty when missing). Either output may be null.
  int getIndReceiverEMail(u32 index, CXString* address, CXString* name);

  // Recipient addresses joined by "; "; 1 when the list is not empty.
  // To: every recipient that neither the CC nor the BCC display list holds
  // by address or, failing that, by name.
  int getAddressesTo(CXString* addresses);
  // CC and BCC: the recipients their display list holds; an empty or
  // missing list answers 0 without walking the recipients.
  int getAddressesCC(CXString* addresses);
  int getAddressesBCC(CXString* addresses);
  // The recipients that `displayList` holds by address or, failing that, by
  // a non-empty name.
  int getAddresses(const CXString& displayList, CXString* addresses);

  // Text property `propertyId` of any storage of the message: the UTF-16
  // stream when there is one, else the 8-bit one.
  static int getStorageStreamText(IStructStorage* storage, u32 propertyId, CXString* text);
  // The whole stream `streamName` of `storage` in a new block from
  // ommNewPtr (its size from ommGetPtrSize) that the caller frees with
  // ommDisposePtr.
  static int getStorageStreamData(IStructStorage* storage, const CXString& streamName, unsigned char** data);
  // The whole stream as text, replacing *text. UTF-16: the units up to the
  // first zero unit. 8-bit: the bytes up to the last non-zero one (a zero
  // inside the text stays), converted from cp1252.
  static int getStringFromStream(IDataStream* stream, bool unicode, CXString* text);

 private:
  int getMessageProperty(u32 propertyId, CXString* text);
  // The recipients whose address or name `wanted` accepts, joined.
  template <typename Wanted>
  int collectAddresses(Wanted wanted, CXString* addresses);

  CInterfacePtr<IStructStorage> m_message;
};

#endif  // MS_OUTLOOK_MSG_READER_H

// The Outlook message reader (MSOutlookMsgReader.h).
//
// Stream sizes come from the file: a stream is read whole into a block of
// its own size only, and decoded through CByteReader within that block.

#include "MSOutlookMsgReader.h"

#include <cstdio>
#include <new>
#include <vector>

#include "CByteReader.h"
#include "IDataStream.h"
#include "SSTEntryPoints.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

enum : u32 {
  kMessageClass = 0x001A,
  kSubject = 0x0037,
  kReceivedByEMail = 0x0076,
  kSenderName = 0x0C1A,
  kSenderEMail = 0x0C1F,
  kDisplayBCC = 0x0E02,
  kDisplayCC = 0x0E03,
  kBody = 0x1000,
  kRecipientName = 0x3001,
  kRecipientEMail = 0x3003,
};

enum : u32 { kTypeString8 = 0x001E, kTypeUnicode = 0x001F };

// Streams of 2 GB or more are not text.
constexpr u64 kLargest8BitText = 0x80000000ull;
constexpr u64 kLargestStream = 0xFFFFFFFFull;

CXString formatted(const char* format, u32 value) {
  char name[48];
  std::snprintf(name, sizeof name, format, unsigned(value));
  return CXString(name);
}

CXString propertyStreamName(u32 propertyId, u32 type) {
  char name[48];
  std::snprintf(name, sizeof name, "__substg1.0_%04X%04X", unsigned(propertyId & 0xFFFF), unsigned(type));
  return CXString(name);
}

CInterfacePtr<IDataStream> openStream(IStructStorage* storage, const CXString& name) {
  CInterfacePtr<IDataStream> stream;
  if (storage->openStream(name.getUCharPtrReadOnlyTerminated(), nullptr, 0, 0, &stream) != kcomSuccess) {
    return CInterfacePtr<IDataStream>();
  }
  return stream;
}

CInterfacePtr<IStructStorage> openStorage(IStructStorage* storage, const CXString& name) {
  CInterfacePtr<IStructStorage> child;
  if (!storage ||
      storage->openStorage(name.getUCharPtrReadOnlyTerminated(), nullptr, 0, nullptr, 0, &child) != kcomSuccess) {
    return CInterfacePtr<IStructStorage>();
  }
  return child;
}

// The whole stream from position 0 in a new ommNewPtr block.
int readWholeStream(IDataStream* stream, unsigned char** data) {
  u64 size = 0;
  void* block = nullptr;
  if (!stream || stream->getSize(&size) != kcomSuccess || size >= kLargestStream || !ommNewPtr(u32(size), &block)) {
    return 0;
  }
  if (stream->setPos(0) != kcomSuccess || (size && stream->read(block, size) != kcomSuccess)) {
    ommDisposePtr(block);
    return 0;
  }
  *data = static_cast<unsigned char*>(block);
  return 1;
}

void setUnicode(CByteReader& reader, CXString* text) {
  std::vector<unsigned short> units;
  units.reserve(size_t(reader.size() / 2));
  while (reader.left() >= 2) {
    const unsigned short unit = reader.readLE16();
    if (!unit) break;
    units.push_back(unit);
  }
  text->setUChars(units.data(), u32(units.size()), 0);
}

void set8Bit(CByteReader& reader, CXString* text) {
  u64 length = reader.size();
  const u8* const bytes = reader.readBytes(length);
  while (length && !bytes[length - 1]) --length;
  text->setChars(reinterpret_cast<const char*>(bytes), u32(length), "cp1252");
}

bool contains(const CXString& list, const CXString& text) { return list.indexOf(text) >= 0; }

// Whether `list` names the recipient: by address, or else by a non-empty
// name.
bool names(const CXString& list, const CXString& address, const CXString& name) {
  return contains(list, address) || (!name.isEmpty() && contains(list, name));
}

void appendAddress(const CXString& address, CXString* addresses) {
  if (!addresses->isEmpty()) addresses->append(CXString("; "));
  addresses->append(address);
}

}  // namespace

int CMSOutlookMsgReader::createInstance(IUnknown* source, CMSOutlookMsgReader** reader) {
  if (!reader) return 0;
  *reader = nullptr;
  CMSOutlookMsgReader* made = new (std::nothrow) CMSOutlookMsgReader;
  if (!made) return uerNoError(1000);
  if (!made->initialize(source)) {
    delete made;
    return 0;
  }
  *reader = made;
  return 1;
}

int CMSOutlookMsgReader::initialize(IUnknown* source) {
  CInterfacePtr<IStructStorage> storage;
  if (!source) return 0;
  if (source->QueryInterface(IID_IStructStorage, reinterpret_cast<void**>(&storage)) != kcomSuccess || !storage) {
    if (sstOpenStorage(source, nullptr, 0, nullptr, 0, &storage) != kcomSuccess || !storage) return 0;
  }
  CXString messageClass;
  if (!getStorageStreamText(storage, kMessageClass, &messageClass) || messageClass.indexOf(CXString("IPM.Note")) != 0) {
    return 0;
  }
  m_message = storage;
  return 1;
}

int CMSOutlookMsgReader::getMessageProperty(u32 propertyId, CXString* text) {
  return getStorageStreamText(m_message, propertyId, text);
}

int CMSOutlookMsgReader::getSubject(CXString* text) { return getMessageProperty(kSubject, text); }
int CMSOutlookMsgReader::getSenderName(CXString* text) { return getMessageProperty(kSenderName, text); }
int CMSOutlookMsgReader::getSenderEMail(CXString* text) { return getMessageProperty(kSenderEMail, text); }
int CMSOutlookMsgReader::getReceiverEMail(CXString* text) { return getMessageProperty(kReceivedByEMail, text); }
int CMSOutlookMsgReader::getMessageText(CXString* text) { return getMessageProperty(kBody, text); }

int CMSOutlookMsgReader::getIndAttachment(u32 index, IStructStorage** attachment) {
  CInterfacePtr<IStructStorage> opened = openStorage(m_message, formatted("__attach_version1.0_#%08X", index));
  if (!attachment || !opened) return 0;
  opened->AddRef();
  *attachment = opened;
  return 1;
}

int CMSOutlookMsgReader::getIndReceiverEMail(u32 index, CXString* address, CXString* name) {
  CInterfacePtr<IStructStorage> recipient = openStorage(m_message, formatted("__recip_version1.0_#%08X", index));
  if (!recipient || (address && !getStorageStreamText(recipient, kRecipientEMail, address))) return 0;
  if (name && !getStorageStreamText(recipient, kRecipientName, name)) *name = CXString();
  return 1;
}

template <typename Wanted>
int CMSOutlookMsgReader::collectAddresses(Wanted wanted, CXString* addresses) {
  CXString result, address, name;
  for (u32 index = 0; getIndReceiverEMail(index, &address, &name); ++index) {
    if (!address.isEmpty() && wanted(address, name)) appendAddress(address, &result);
  }
  if (addresses) *addresses = result;
  return !result.isEmpty();
}

int CMSOutlookMsgReader::getAddresses(const CXString& displayList, CXString* addresses) {
  return collectAddresses(
      [&](const CXString& address, const CXString& name) { return names(displayList, address, name); }, addresses);
}

int CMSOutlookMsgReader::getAddressesTo(CXString* addresses) {
  CXString cc, bcc;
  getMessageProperty(kDisplayCC, &cc);
  getMessageProperty(kDisplayBCC, &bcc);
  return collectAddresses([&](const CXString& address,
                              const CXString& name) { return !names(cc, address, name) && !names(bcc, address, name); },
                          addresses);
}

int CMSOutlookMsgReader::getAddressesCC(CXString* addresses) {
  CXString list;
  return getMessageProperty(kDisplayCC, &list) && !list.isEmpty() && getAddresses(list, addresses);
}

int CMSOutlookMsgReader::getAddressesBCC(CXString* addresses) {
  CXString list;
  return getMessageProperty(kDisplayBCC, &list) && !list.isEmpty() && getAddresses(list, addresses);
}

int CMSOutlookMsgReader::getStorageStreamText(IStructStorage* storage, u32 propertyId, CXString* text) {
  if (!storage || !text) return 0;
  CInterfacePtr<IDataStream> stream = openStream(storage, propertyStreamName(propertyId, kTypeUnicode));
  if (stream) return getStringFromStream(stream, true, text);
  stream = openStream(storage, propertyStreamName(propertyId, kTypeString8));
  return stream && getStringFromStream(stream, false, text);
}

int CMSOutlookMsgReader::getStorageStreamData(IStructStorage* storage, const CXString& streamName,
                                              unsigned char** data) {
  if (!storage || !data) return 0;
  CInterfacePtr<IDataStream> stream = openStream(storage, streamName);
  return stream && readWholeStream(stream, data);
}

int CMSOutlookMsgReader::getStringFromStream(IDataStream* stream, bool unicode, CXString* text) {
  unsigned char* data = nullptr;
  if (!text || !readWholeStream(stream, &data)) return 0;
  CByteReader reader(data, ommGetPtrSize(data));
  const bool fits = unicode || reader.size() < kLargest8BitText;
  if (fits) unicode ? setUnicode(reader, text) : set8Bit(reader, text);
  ommDisposePtr(data);
  return fits;
}

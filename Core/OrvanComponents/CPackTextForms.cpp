// The text forms of the pack object (CPack.h): its XML text and DOM element,
// written and read by the base library's pack XML functions
// (xmlPackXML.h), and its hexadecimal text, two lower-case digits per byte
// in memory order (host byte order) followed by a NUL.
//
// Every reader builds the new contents apart and adopts them only when the
// whole text was read, so a failed read leaves the pack as it was.

#include <cstdio>
#include <cstring>

#include "CInterfacePtr.h"
#include "CPack.h"
#include "CXString.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "xmlPackXML.h"

namespace {

// The value of a hexadecimal digit in either case, or -1.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The `length` bytes of a hexadecimal text of twice that length, decoded
// into `bytes`: 1, or 0 after error 12 at the first character that is no
// digit.
int decodeHex(const char* text, u32 length, unsigned char* bytes) {
  for (u32 i = 0; i < length; ++i) {
    const int high = digitValue(text[2 * i]);
    const int low = digitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return uerNoError(kcomsErrMalformedHex);
    bytes[i] = static_cast<unsigned char>(16 * high + low);
  }
  return 1;
}

// The whole of `stream` as UTF-8 text in `xml`.
int readAllAsUTF8(IDataStream* stream, CXString* xml) {
  u64 size = 0;
  if (comFailed(stream->setPos(0)) || comFailed(stream->getSize(&size))) return 0;
  if (size >= kommMaxHandleSize) return uerNoError(kcomsErrInvalidArgument);
  unsigned char** buffer = nullptr;
  if (!ommNewHdl(u32(size) + 1, 1, &buffer)) return uerNoError(kcomsErrOutOfMemory);
  int read = 1;
  {
    CommHdlLock lock(buffer);
    read = size == 0 || !comFailed(stream->read(lock.data(), size));
    if (read) xml->setChars(reinterpret_cast<const char*>(lock.data()), u32(size), "UTF-8");
  }
  ommDisposeHdl(buffer);
  return read;
}

}  // namespace

// ---- XML and DOM

int CPack::getAsXMLString(CXString* xml) {
  const unsigned char* lent = nullptr;
  if (!getPtr(&lent)) return 0;
  CInterfacePtr<IDataStream> stream;
  const int written = !comFailed(createMemoryStreamInstance(&stream)) &&
                      xmlPackToXMLDataStream(m_contents, 0, 1, stream) && readAllAsUTF8(stream, xml);
  releasePtr();
  return written;
}

int CPack::loadFromXMLString(const CXString& xml) {
  unsigned char** utf8 = nullptr;
  if (!xml.getAsUTF8(&utf8)) return 0;
  unsigned char** read = nullptr;
  const u32 length = ommGetHdlSize(utf8) - 1;
  const int parsed = xmlBufferToPack(reinterpret_cast<const char*>(*utf8), int(length), &read);
  ommDisposeHdl(utf8);
  if (!parsed) return 0;
  adoptContents(read);
  return 1;
}

int CPack::saveToDOMNode(IDOMDocument* document, IDOMNode** node) {
  return requireContents() && xmlPackToNode(m_contents, document, node);
}

int CPack::loadFromDOMNode(IDOMNode* node) {
  unsigned char** read = nullptr;
  if (!xmlNodeToPack(node, &read)) return 0;
  adoptContents(read);
  return 1;
}

// ---- Hexadecimal

int CPack::getBlobStringLength(unsigned* length) {
  unsigned size = 0;
  getSize(&size);
  *length = 2 * size;
  return 1;
}

int CPack::getAsBlobString(char* buffer, unsigned capacity) {
  unsigned size = 0;
  getSize(&size);
  // Room for two digits a byte and the NUL, counted in 64 bits.
  if (!buffer || u64(capacity) <= 2 * u64(size)) return uerNoError(kcomsErrInvalidState);
  if (size > 0) {
    CommHdlLock lock(m_contents);
    for (unsigned i = 0; i < size; ++i) std::snprintf(buffer + 2 * i, 3, "%.2x", lock.data()[i]);
  }
  buffer[2 * size] = '\0';
  return 1;
}

int CPack::readFromBlobString(const char* text) {
  if (!text) return uerNoError(kcomsErrInvalidArgument);
  const size_t length = std::strlen(text);
  if (length % 2 != 0) return uerNoError(kcomsErrMalformedHex);
  if (length / 2 >= kommMaxHandleSize) return uerNoError(kcomsErrInvalidArgument);
  const u32 size = u32(length / 2);
  unsigned char** bytes = nullptr;
  if (!ommNewHdl(size, 0, &bytes)) return uerNoError(kcomsErrOutOfMemory);
  int decoded = 1;
  if (size > 0) {
    CommHdlLock lock(bytes);
    decoded = decodeHex(text, size, lock.data());
  }
  if (!decoded) {
    ommDisposeHdl(bytes);
    return 0;
  }
  adoptContents(bytes);
  return 1;
}

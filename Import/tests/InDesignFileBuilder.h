// InDesign documents for the tests of the InDesign reader, filter and page
// store, and the seeds of their fuzz target, laid out byte by byte as the
// XMP specification publishes the file structure: two 4096-byte master
// pages (GUID, "DOCUMENT", byte order, sequence number, page count), the
// database pages (zeros here), then contiguous objects of a 32-byte
// header, a stream and a 32-byte trailer, the file padded to whole pages.
// The information pack is laid with the base library's pack functions and
// hex-encoded into an "OrvanMetadata" element of the XMP packet.

#ifndef IMPORT_TESTS_IN_DESIGN_FILE_BUILDER_H
#define IMPORT_TESTS_IN_DESIGN_FILE_BUILDER_H

#include <string>
#include <vector>

#include "CInDesignUtils.h"
#include "CXString.h"
#include "OrvanTypes.h"
#include "ommMemory.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace indd_builder {

inline std::string le32(u32 value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = char(value >> (8 * i));
  return bytes;
}

inline std::string be32(u32 value) { return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

inline std::string le64(u64 value) { return le32(u32(value)) + le32(u32(value >> 32)); }

inline std::string guid(const u8 (&bytes)[16]) { return std::string(reinterpret_cast<const char*>(bytes), 16); }

struct tMasterPage {
  u64 sequence = 1;
  u32 pageCount = 2;
  u8 byteOrder = 1;  // 1 little-endian, else big-endian
};

inline std::string masterPage(const tMasterPage& master) {
  std::string page = guid(kInddMasterPageGUID) + "DOCUMENT";
  page += char(master.byteOrder);
  page.resize(264, '\0');
  page += le64(master.sequence);
  page.resize(280, '\0');
  page += le32(master.pageCount);
  page.resize(kInddPageSize, '\0');
  return page;
}

// One contiguous object: header, `stream`, trailer; `declaredLength`
// replaces the stream's length in both when given.
inline std::string object(u32 uid, u32 classID, const std::string& stream, long long declaredLength = -1) {
  const u32 length = declaredLength < 0 ? u32(stream.size()) : u32(declaredLength);
  const std::string fields = le32(uid) + le32(classID) + le32(length) + le32(0xFFFFFFFF);
  return guid(kInddObjectHeaderGUID) + fields + stream + guid(kInddObjectTrailerGUID) + fields;
}

// An XMP object's stream: the packet length in the byte order, the packet.
inline std::string xmpStream(const std::string& packet, bool bigEndian = false) {
  return (bigEndian ? be32(u32(packet.size())) : le32(u32(packet.size()))) + packet;
}

inline std::string xmpPacket(const std::string& body) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" +
         body + "</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

inline std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    text += kDigits[u8(c) >> 4];
    text += kDigits[u8(c) & 0xF];
  }
  return text;
}

inline std::string metadataElement(const std::string& hexContent) {
  return "<vlm:OrvanMetadata>" + hexContent + "</vlm:OrvanMetadata>";
}

// The master pages (the first current unless the second's sequence is
// higher), the database pages up to the current page count, `objects`,
// and zeros up to a whole page.
inline std::string document(const std::vector<std::string>& objects, tMasterPage first = {},
                            tMasterPage second = {0, 2, 1}) {
  std::string file = masterPage(first) + masterPage(second);
  const tMasterPage& current = second.sequence > first.sequence ? second : first;
  file.resize(size_t(current.pageCount) * kInddPageSize, '\0');
  for (const std::string& o : objects) file += o;
  file.resize((file.size() + kInddPageSize - 1) / kInddPageSize * kInddPageSize, '\0');
  return file;
}

// A pack handle owned by the test.
class CPackHandle {
 public:
  explicit CPackHandle(bool list = false) { list ? upkNewList(&m_pack) : upkNewRec(&m_pack); }
  ~CPackHandle() { upkDispose(m_pack); }
  CPackHandle(const CPackHandle&) = delete;
  CPackHandle& operator=(const CPackHandle&) = delete;

  unsigned char** get() const { return m_pack; }
  CPackHandle& putLong(u32 key, int32 value) {
    upkRecPutLong(m_pack, key, value);
    return *this;
  }
  CPackHandle& putText(u32 key, const char* text) {
    upkRecPutCXString(m_pack, key, CXString(text));
    return *this;
  }
  CPackHandle& putBytes(u32 key, const std::string& bytes) {
    upkRecPutPtr(m_pack, key, "Byte"_4cc, bytes.data(), u32(bytes.size()));
    return *this;
  }
  CPackHandle& putPack(u32 key, const CPackHandle& nested) {
    upkRecPutPack(m_pack, key, nested.get());
    return *this;
  }
  CPackHandle& append(const CPackHandle& nested) {
    upkListAppendPack(m_pack, nested.get());
    return *this;
  }
  CPackHandle& appendText(const char* text) {
    upkListAppendString(m_pack, CXString(text));
    return *this;
  }
  CPackHandle& appendItem(u32 type, const std::string& bytes) {
    upkListAppendPtr(m_pack, type, bytes.data(), u32(bytes.size()));
    return *this;
  }
  // The pack's bytes in the stream (big-endian) order.
  std::string streamBytes() const {
    unsigned char** copy = nullptr;
    const std::string host(reinterpret_cast<const char*>(*m_pack), ommGetHdlSize(m_pack));
    if (!ummNewHdlFromPtr(host.data(), u32(host.size()), &copy)) return std::string();
    std::string bytes;
    if (upkSwap(copy, 0)) bytes.assign(reinterpret_cast<const char*>(*copy), ommGetHdlSize(copy));
    ommDisposeHdl(copy);
    return bytes;
  }

 private:
  unsigned char** m_pack = nullptr;
};

// A document whose one XMP object carries `pack` in its metadata element.
inline std::string documentWithPack(const CPackHandle& pack, bool bigEndian = false) {
  const std::string packet = xmpPacket(metadataElement(hex(pack.streamBytes())));
  tMasterPage first;
  first.byteOrder = bigEndian ? 2 : 1;
  return document({object(7, 0x201, xmpStream(packet, bigEndian))}, first, {0, 2, first.byteOrder});
}

}  // namespace indd_builder

#endif  // IMPORT_TESTS_IN_DESIGN_FILE_BUILDER_H

// What the MacBinary store's tests and fuzz target build containers from:
// the bytes of a container laid out after its header table, a host asset
// over a memory stream (the container file), and a source asset with or
// without resource fork, Finder flags and original name, to copy from.
// Neither asset deletes itself: both live on the caller's stack and count
// references only so that a test can see them given back.

#ifndef MAC_BINARY_STORE_TESTS_MAC_BINARY_TEST_ASSETS_H
#define MAC_BINARY_STORE_TESTS_MAC_BINARY_TEST_ASSETS_H

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "IMacFileAssetAccess2.h"
#include "TestStreams.h"

// The fields of a container, written where the header table puts them.
struct tTestContainer {
  std::string name = "Picture";  // bytes as stored (Mac OS Roman)
  std::string type = "JPEG";
  std::string creator = "8BIM";
  unsigned char flagsHigh = 0x01, flagsLow = 0x02;
  u32 created = 3000000000u, modified = 3100000000u;  // since 1904
  std::string data = "data fork";
  std::string rsrc = "resource fork";
  bool signature = false;   // "mBIN" at offset 102
  bool padResource = true;  // zeros after the resource fork
};

inline void putBigEndian(std::string* bytes, size_t offset, u32 value) {
  for (int shift = 24, index = 0; shift >= 0; shift -= 8, ++index) (*bytes)[offset + index] = char(value >> shift);
}

inline size_t paddedTo128(size_t length) { return (length + 127) / 128 * 128; }

// The header alone.
inline std::string headerBytes(const tTestContainer& container) {
  std::string header(128, '\0');
  header[1] = char(container.name.size());
  header.replace(2, std::min<size_t>(container.name.size(), 63), container.name.substr(0, 63));
  header.replace(65, container.type.size(), container.type);
  header.replace(69, container.creator.size(), container.creator);
  header[73] = char(container.flagsHigh);
  header[101] = char(container.flagsLow);
  putBigEndian(&header, 83, u32(container.data.size()));
  putBigEndian(&header, 87, u32(container.rsrc.size()));
  putBigEndian(&header, 91, container.created);
  putBigEndian(&header, 95, container.modified);
  if (container.signature) header.replace(102, 4, "mBIN");
  return header;
}

// The header, the data fork padded to 128 and the resource fork.
inline std::string containerBytes(const tTestContainer& container) {
  std::string bytes = headerBytes(container) + container.data;
  bytes.resize(128 + paddedTo128(container.data.size()), '\0');
  bytes += container.rsrc;
  if (container.padResource) bytes.resize(paddedTo128(bytes.size()), '\0');
  return bytes;
}

// The container file: its data stream is `stream` in both modes. The same
// asset is the same asset only as itself.
class MemoryHost : public CAssetAccessStub {
 public:
  explicit MemoryHost(std::string bytes = "", std::string name = "archive.bin") : m_name(std::move(name)) {
    stream.bytes = std::move(bytes);
  }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IAssetAccess)) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  // References beyond the caller's own.
  u32 held() const { return m_references - 1; }

  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString(m_name.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    *out = nullptr;
    if (failDataStream) return kcomFailure;
    lastMode = mode;
    *out = &stream;
    return kcomSuccess;
  }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override {
    *same = other == static_cast<IAssetAccess*>(this);
    return kcomSuccess;
  }
  tResultCode showInContainer() override {
    ++shown;
    return kcomSuccess;
  }

  MemoryStream stream;
  bool failDataStream = false;
  int lastMode = -1;
  int shown = 0;

 private:
  std::string m_name;
  std::atomic<u32> m_references{1};
};

// An asset to copy into a container. The resource fork, the Finder flags
// (IMacFileAssetAccess2) and the original name (IAssetAccess2) are there
// when set; failing dates or Macintosh information answer 0x80000008.
class SourceAsset : public CAssetAccessStub, public IMacFileAssetAccess2, public IAssetAccess2 {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) {
      *out = static_cast<IAssetAccess*>(this);
    } else if (iid == IID_IMacFileAssetAccess2 && hasFinderFlags) {
      *out = static_cast<IMacFileAssetAccess2*>(this);
    } else if (iid == IID_IAssetAccess2 && !originalName.empty()) {
      *out = static_cast<IAssetAccess2*>(this);
    } else {
      return kcomNoInterface;
    }
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  u32 held() const { return m_references - 1; }

  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** out) override { return newText(name, out); }
  tResultCode getAssetOriginalName(unsigned short** out) override { return newText(originalName, out); }
  tResultCode moveFrom(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &data;
    return kcomSuccess;
  }
  tResultCode getRsrcStream(int, IDataStream** out) override {
    *out = hasResourceFork ? &rsrc : nullptr;
    return hasResourceFork ? kcomSuccess : kcomFailure;
  }
  tResultCode getAssetDates(unsigned* createdOut, unsigned* modifiedOut) override {
    *createdOut = created;
    *modifiedOut = modified;
    return datesFail ? kcomFailure : kcomSuccess;
  }
  tResultCode getMacFileInfo(unsigned short** typeOut, unsigned short** creatorOut) override {
    *typeOut = *creatorOut = nullptr;
    if (macInfoFails) return kcomFailure;
    newText(type, typeOut);
    newText(creator, creatorOut);
    return kcomSuccess;
  }
  tResultCode getFinderFlags(unsigned short* flags) override {
    *flags = finderFlags;
    return kcomSuccess;
  }

  std::string name = "Report.pdf";  // UTF-8
  std::string originalName;         // UTF-8; none when empty
  std::string type = "PDF ", creator = "CARO";
  bool macInfoFails = false;
  unsigned created = 1000000000, modified = 1100000000;
  bool datesFail = false;
  bool hasResourceFork = true;
  bool hasFinderFlags = true;
  unsigned short finderFlags = 0xABCD;
  MemoryStream data, rsrc;

 private:
  static tResultCode newText(const std::string& text, unsigned short** out) {
    return CXString(text.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  std::atomic<u32> m_references{1};
};

#endif  // MAC_BINARY_STORE_TESTS_MAC_BINARY_TEST_ASSETS_H

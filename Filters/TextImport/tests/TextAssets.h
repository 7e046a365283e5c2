// The assets the plain-text filter's tests hand it: bytes in a memory
// stream of OrvanComponents under a name extension and a Macintosh file
// type of the test's choosing, and a stream that claims 4 GB.

#ifndef TEXT_IMPORT_TESTS_TEXT_ASSETS_H
#define TEXT_IMPORT_TESTS_TEXT_ASSETS_H

#include <cstring>
#include <string>
#include <utility>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "IDataStream.h"
#include "TestStreams.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"

// Without an extension (null) or type (null) the asset cannot tell it:
// the question fails, as with a store that keeps no such information.
class CTextAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  CTextAsset(std::string bytes, const char* extension, const char* macType = nullptr)
      : CTestCounted(IID_IUnknown), m_bytes(std::move(bytes)), m_extension(extension), m_macType(macType) {}

  tResultCode getFileNameExtension(unsigned short** out) override { return handOut(m_extension, out); }
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    *creator = nullptr;
    return handOut(m_macType, type);
  }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    if (createMemoryStreamInstance(out) != kcomSuccess) return kcomFailure;
    return m_bytes.empty() ? kcomSuccess : (*out)->write(m_bytes.data(), m_bytes.size());
  }

 private:
  static tResultCode handOut(const char* text, unsigned short** out) {
    *out = nullptr;
    return text && CXString(text).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  void released(u32) override {}

  std::string m_bytes;
  const char* m_extension;
  const char* m_macType;
};

// 4 GB of the letter a, none of it held: more than any buffer of the
// filter can take whole.
class CHugeTextStream final : public MemoryStream {
 public:
  static constexpr u64 kSize = u64(4) << 30;

  int32 getSize(u64* size) override {
    *size = kSize;
    return kcomSuccess;
  }
  int32 setPos(u64 position) override {
    if (position > kSize) return kcomFailure;
    m_position = position;
    return kcomSuccess;
  }
  int32 read(void* buffer, u64 count) override {
    if (count > kSize - m_position) return kcomFailure;
    std::memset(buffer, 'a', count);
    m_position += count;
    return kcomSuccess;
  }

 private:
  u64 m_position = 0;
};

class CHugeTextAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  CHugeTextAsset() : CTestCounted(IID_IUnknown) {}

  tResultCode getFileNameExtension(unsigned short** out) override {
    return CXString("txt").getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = &m_stream;
    return kcomSuccess;
  }

 private:
  void released(u32) override {}

  CHugeTextStream m_stream;
};

#endif  // TEXT_IMPORT_TESTS_TEXT_ASSETS_H

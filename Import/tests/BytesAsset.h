// An asset over some bytes in a memory stream of OrvanComponents, for the
// tests of filters: it counts how often its data stream was opened.

#ifndef IMPORT_TESTS_BYTES_ASSET_H
#define IMPORT_TESTS_BYTES_ASSET_H

#include <string>
#include <utility>

#include "AssetAccessStub.h"
#include "IDataStream.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"

class CBytesAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CBytesAsset(std::string bytes) : CTestCounted(IID_IUnknown), m_bytes(std::move(bytes)) {}

  int opens = 0;

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    ++opens;
    if (createMemoryStreamInstance(out) != kcomSuccess) return kcomFailure;
    return (*out)->write(m_bytes.data(), m_bytes.size());
  }

 private:
  void released(u32) override {}

  std::string m_bytes;
};

#endif  // IMPORT_TESTS_BYTES_ASSET_H

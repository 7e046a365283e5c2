// The temporary asset of the filter tests' host (TestStreamAsset.h).

#include "TestStreamAsset.h"

#include <new>

#include "comsComponentsFactory.h"

namespace {

tResultCode handOut(IDataStream* stream, IDataStream** out) {
  *out = stream;
  if (!stream || stream->setPos(0) != kcomSuccess) {
    *out = nullptr;
    return kcomFailure;
  }
  stream->AddRef();
  return kcomSuccess;
}

}  // namespace

CTestStreamAsset* CTestStreamAsset::create(IDataStream* data, IDataStream* fork) {
  CInterfacePtr<IDataStream> empty;
  if (!data && createMemoryStreamInstance(&empty) == kcomSuccess) data = empty;
  return data ? new (std::nothrow) CTestStreamAsset(data, fork) : nullptr;
}

tResultCode CTestStreamAsset::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IAssetAccess) return kcomNoInterface;
  *out = static_cast<IAssetAccess*>(this);
  AddRef();
  return kcomSuccess;
}

u32 CTestStreamAsset::Release() {
  const u32 count = --m_references;
  if (count == 0) delete this;
  return count;
}

tResultCode CTestStreamAsset::getDataStream(int, IDataStream** stream) { return handOut(m_data, stream); }

tResultCode CTestStreamAsset::getRsrcStream(int, IDataStream** stream) { return handOut(m_fork, stream); }

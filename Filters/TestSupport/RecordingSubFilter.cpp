// The sub-filter double of the filter tests (RecordingSubFilter.h).

#include "RecordingSubFilter.h"

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "uerErrors.h"

namespace {

// The whole of `stream`; none when it cannot be read.
std::optional<std::string> bytesOf(IDataStream* stream) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return std::nullopt;
  std::string bytes(size, '\0');
  if (size && stream->read(bytes.data(), size) != kcomSuccess) return std::nullopt;
  return bytes;
}

bool replaceBytes(IAssetAccess* asset, const std::string& bytes) {
  CInterfacePtr<IDataStream> data;
  return asset->getDataStream(1, &data) == kcomSuccess && data && data->setSize(0) == kcomSuccess &&
         data->setPos(0) == kcomSuccess && (bytes.empty() || data->write(bytes.data(), bytes.size()) == kcomSuccess);
}

}  // namespace

std::vector<CRecordingSubFilter::tCall> CRecordingSubFilter::calls() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_calls;
}

IPlugInModule* CRecordingSubFilter::plugIn() {
  IPlugInModule* module = nullptr;
  ExternalQueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module));
  if (module) module->Release();
  return module;
}

tResultCode CRecordingSubFilter::readAssetInformationSubFilter(IAssetAccess* asset, unsigned, IAssetInformation*) {
  return record(asset, 0);
}

tResultCode CRecordingSubFilter::writeAssetInformationSubFilter(IAssetInformation*, unsigned, IAssetAccess* asset) {
  return record(asset, 1);
}

tResultCode CRecordingSubFilter::record(IAssetAccess* asset, int write) {
  tCall call{"<unreadable>", std::nullopt, write};
  {
    // A missing fork is an ordinary answer here, not an error to show.
    CuerSilentScope silent;
    CInterfacePtr<IDataStream> data, fork;
    if (asset->getDataStream(0, &data) == kcomSuccess) call.data = bytesOf(data).value_or("<unreadable>");
    if (asset->getRsrcStream(0, &fork) == kcomSuccess) call.fork = bytesOf(fork);
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(call);
  }
  if (write && replacement && !replaceBytes(asset, *replacement)) return kcomFailure;
  return answer;
}

// CRecordingSubFilter: a sub-filter double, which the filter tests' host
// lists under the class ID of a real sub-filter (the XMP, EXIF or IPTC
// filter), so that a filter's sub-filter calls take their real road
// through the host's format list. It keeps what every call handed it: the
// bytes of the asset's data stream and resource fork and whether it was to
// write. A write replaces the asset's data with the bytes the test chose,
// when it chose any; every call answers `answer`.
//
// Made with one reference by `new`, released with ExternalRelease.

#ifndef FILTER_TEST_SUPPORT_RECORDING_SUB_FILTER_H
#define FILTER_TEST_SUPPORT_RECORDING_SUB_FILTER_H

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FilterModule.h"

class CRecordingSubFilter final : public CFilterModule {
 public:
  struct tCall {
    std::string data;
    std::optional<std::string> fork;  // none without a resource fork
    int write;
  };

  // The calls so far, in order.
  std::vector<tCall> calls();
  // The filter as the host's format list hands it out; no reference added.
  IPlugInModule* plugIn();

  // Bytes that a write puts in place of the asset's data.
  std::optional<std::string> replacement;
  tResultCode answer = kcomSuccess;

  tResultCode readAssetInformationSubFilter(IAssetAccess* asset, unsigned formatIndex,
                                            IAssetInformation* info) override;
  tResultCode writeAssetInformationSubFilter(IAssetInformation* info, unsigned formatIndex,
                                             IAssetAccess* asset) override;

 private:
  tResultCode record(IAssetAccess* asset, int write);

  std::mutex m_lock;
  std::vector<tCall> m_calls;
};

#endif  // FILTER_TEST_SUPPORT_RECORDING_SUB_FILTER_H

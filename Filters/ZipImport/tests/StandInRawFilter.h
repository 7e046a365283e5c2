// CStandInRawFilter: the camera raw filter as the ZIP filter's tests have
// it, which their host lists under the camera raw class ID (FilterTestHost.h)
// so that the ZIP filter finds it where it finds the real one. It has three
// formats. For each format index the test chooses, a read sets the chosen
// camera texts and answers 0, and a preview hands out a new memory pixmap
// of the chosen width (one row); every other index answers 0x80000008, as
// the real filter does for data not in that format. Every read is
// recorded with the bytes of the asset it was given and the information
// source the record named during the call.
//
// Made with one reference by `new`, released with ExternalRelease.

#ifndef ZIP_IMPORT_TESTS_STAND_IN_RAW_FILTER_H
#define ZIP_IMPORT_TESTS_STAND_IN_RAW_FILTER_H

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FilterModule.h"

class CStandInRawFilter final : public CFilterModule {
 public:
  struct tRead {
    unsigned format;
    std::string data;
    _GUID source;                // NULL_GUID when the record named none
    bool sourceHasFields;        // whether it named field support with it
  };

  CStandInRawFilter();

  // The filter as the host hands it out; no reference added.
  IPlugInModule* plugIn();
  std::vector<tRead> reads();
  // The format indexes previews were asked for, in order.
  std::vector<unsigned> previewsAsked();

  // Format index -> the camera model and manufacturer a read sets.
  std::map<unsigned, std::pair<std::string, std::string>> cameraTexts;
  // Format index -> the width of the pixmap a preview hands out.
  std::map<unsigned, unsigned> previewWidths;

  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

 private:
  std::mutex m_lock;
  std::vector<tRead> m_reads;
  std::vector<unsigned> m_previews;
};

#endif  // ZIP_IMPORT_TESTS_STAND_IN_RAW_FILTER_H

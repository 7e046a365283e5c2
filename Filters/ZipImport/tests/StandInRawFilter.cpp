// The camera raw filter of the ZIP filter's tests (StandInRawFilter.h).

#include "StandInRawFilter.h"

#include <iterator>

#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "comsComponentsFactory.h"

namespace {

const tFieldEntry3 kFields[] = {
    {g_fidCameraModel, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCameraManufacturer, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
};

// A format's position here is the format index that `cameraTexts` and `previewWidths` are keyed
// by: crw is 0, nef 1 and dng 2.
const tFilterFormatEntry kFormats[] = {
    {"crw", 200, "", "", "image/x-canon-crw"},
    {"nef", 201, "", "", "image/x-nikon-nef"},
    {"dng", 202, "", "", "image/x-adobe-dng"},
};

// A failed or empty stream gives a marker text instead of an error, so the read is still recorded
// and a comparison of its data shows what happened.
std::string bytesOf(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream) return "<unreadable>";
  return streamBytes(stream);
}

// A new memory pixmap of one 8-bit row `width` pixels wide.
IPixmap* rowPixmap(unsigned width) {
  CInterfacePtr<IPixmap> made;
  CInterfacePtr<IPixmapOperations> operations;
  if (createMemoryPixmapInstance(&made) != kcomSuccess ||
      made->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)) != kcomSuccess ||
      operations->setInfo(8, width, 1) != kcomSuccess) {
    return nullptr;
  }
  // Hands the reference on to the caller; on the early return above, the smart pointers drop
  // whatever was made.
  return made.detach();
}

}  // namespace

CStandInRawFilter::CStandInRawFilter()
    : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

IPlugInModule* CStandInRawFilter::plugIn() {
  IPlugInModule* module = nullptr;
  ExternalQueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module));
  // The query's reference is given back at once, so the pointer is good only while the filter's
  // own reference lasts.
  if (module) module->Release();
  return module;
}

std::vector<CStandInRawFilter::tRead> CStandInRawFilter::reads() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_reads;
}

std::vector<unsigned> CStandInRawFilter::previewsAsked() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_previews;
}

tResultCode CStandInRawFilter::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                                    IAssetInformation* info) {
  // The null source and false stay in place when the record does not offer IAssetInformationSrc2.
  tRead read{formatIndex, bytesOf(asset), NULL_GUID, false};
  CInterfacePtr<IAssetInformationSrc2> sources;
  if (info->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&sources)) == kcomSuccess) {
    CInterfacePtr<IFieldSupport> support;
    sources->getInformationSource(&read.source, &support);
    read.sourceHasFields = support != nullptr;
  }
  {
    // Recorded before the lookup, so refused formats count too: with texts for index 1 only, reads
    // of 0, 1 and 2 leave three entries though two fail. The lock covers the recorded lists, not
    // `cameraTexts` or `previewWidths`, so fill those maps before reads or previews can run on
    // another thread.
    std::lock_guard<std::mutex> guard(m_lock);
    m_reads.push_back(read);
  }
  const auto texts = cameraTexts.find(formatIndex);
  if (texts == cameraTexts.end()) return kcomFailure;
  setFieldString(info, g_fidCameraModel, CXString(texts->second.first.c_str()));
  setFieldString(info, g_fidCameraManufacturer, CXString(texts->second.second.c_str()));
  return kcomSuccess;
}

tResultCode CStandInRawFilter::getPreview(IAssetAccess*, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                          void** preview) {
  {
    // Noted before the type and width are checked, so a refused request is listed as well.
    std::lock_guard<std::mutex> guard(m_lock);
    m_previews.push_back(formatIndex);
  }
  *preview = nullptr;
  // With widths {1: 5, 2: 7}, index 0 fails and index 1 gives a pixmap 5 pixels wide; the
  // requested size is ignored.
  const auto width = previewWidths.find(formatIndex);
  if (type != IID_IPixmap || width == previewWidths.end()) return kcomFailure;
  *preview = rowPixmap(width->second);
  return *preview ? kcomSuccess : kcomFailure;
}

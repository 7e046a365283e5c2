// CRasterFilterModule: what every raster filter plug-in shares on top of
// the filter base class (FilterModule.h): its user-interface name is string
// 100 of the plug-in's resources, its about dialog shows nothing, and every
// format reports the one priority the filter gives. Header-only: it is
// compiled where a filter derives from it, beside the base class.

#ifndef C_RASTER_FILTER_MODULE_H
#define C_RASTER_FILTER_MODULE_H

#include <string>

#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "IAssetAccess.h"

class CRasterFilterModule : public CFilterModule {
 public:
  CRasterFilterModule(u32 version, int priority, unsigned long fieldCount, const tFieldEntry3* fields,
                      unsigned long formatCount, const tFilterFormatEntry* formats)
      : CFilterModule(version, fieldCount, fields, formatCount, formats), m_priority(priority) {}

  using CFilterModule::getUIName;
  tResultCode getUIName(unsigned language, unsigned short** name) override {
    return CFilterModule::getUIName(language, kNameString, name);
  }
  tResultCode showAboutDialog() override { return kcomSuccess; }
  tResultCode getIndSupportedFormatPriority(unsigned, int* priority) override {
    *priority = m_priority;
    return kcomSuccess;
  }

 protected:
  // Hands `bytes` (a metadata block the picture embeds: EXIF, XMP) to the
  // sub-filter of `subFilter` to read into `info`, over a temporary
  // asset; nothing when the block is empty or no asset can be made.
  void readBlockWithSubFilter(const _GUID& subFilter, const std::string& bytes, IAssetInformation* info) {
    CInterfacePtr<IAssetAccess> block;
    const u64 size = bytes.size();
    if (!bytes.empty() &&
        createAssetAccessFromPtr(const_cast<char*>(bytes.data()), size, nullptr, &block) == kcomSuccess && block) {
      callSubFilter(subFilter, block, 0, info);
    }
  }

 private:
  // The module string that names the plug-in.
  static constexpr unsigned kNameString = 100;

  int m_priority;
};

#endif  // C_RASTER_FILTER_MODULE_H

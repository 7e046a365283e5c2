// The FlashPix reader (FlashPixReader.h).

#include "FlashPixReader.h"

#include <cstdio>

#include "CXString.h"
#include "IStructPropertySetStorage.h"
#include "IStructPropertyStorage.h"
#include "PropVariant.h"
#include "PropertySets.h"

namespace {

constexpr u32 kMaxImageIndexId = 0x00010101;
constexpr u32 kResolutionCountId = 0x01000000;
constexpr u32 kWidthId = 0x01000002;
constexpr u32 kHeightId = 0x01000003;
constexpr double kResolution = 72;
// Image objects are numbered with six decimal digits.
constexpr u32 kLargestObjectNumber = 999999;

bool openSet(IStructStorage* storage, const _GUID& fmtid, CInterfacePtr<IStructPropertyStorage>& set) {
  CInterfacePtr<IStructPropertySetStorage> sets;
  CInterfacePtr<IStructPropertyStorage> opened;
  if (!storage ||
      storage->QueryInterface(IID_IStructPropertySetStorage, reinterpret_cast<void**>(&sets)) != kcomSuccess || !sets ||
      sets->open(fmtid, 0, reinterpret_cast<IUnknown**>(&opened)) != kcomSuccess || !opened) {
    return false;
  }
  set = opened;
  return true;
}

// The properties `ids` of `set` as unsigned 32-bit numbers, read together.
template <u32 Count>
bool readUnsigned(IStructPropertyStorage* set, const u32 (&ids)[Count], unsigned (&values)[Count]) {
  CPropSpec requested[Count];
  CPropVariant read[Count];
  initPropSpecsFromIDs(Count, ids, requested);
  if (set->readMultiple(Count, requested, read) != kcomSuccess) return false;
  for (u32 i = 0; i < Count; ++i) {
    if (!read[i].getPropertyUInt32Value(&values[i])) return false;
  }
  return true;
}

CInterfacePtr<IStructStorage> openImageObject(IStructStorage* root, u32 number) {
  char name[32];
  std::snprintf(name, sizeof name, "Data Object Store %06u", unsigned(number));
  const CXString storageName(name);
  CInterfacePtr<IStructStorage> object;
  if (root->openStorage(storageName.getUCharPtrReadOnlyTerminated(), nullptr, 0, nullptr, 0, &object) != kcomSuccess) {
    return CInterfacePtr<IStructStorage>();
  }
  return object;
}

}  // namespace

bool CFlashPixReader::initialize(IStructStorage* root) {
  m_root = CInterfacePtr<IStructStorage>(root);
  m_maxImageIndex = 0;
  CInterfacePtr<IStructPropertyStorage> globalInfo;
  const u32 ids[] = {kMaxImageIndexId};
  unsigned values[1] = {0};
  if (!openSet(root, SST_FMTID_GlobalInfoProperties, globalInfo) || !readUnsigned(globalInfo, ids, values)) {
    return false;
  }
  m_maxImageIndex = values[0];
  return m_maxImageIndex != 0;
}

bool CFlashPixReader::openImageContents(u32 first, u32 last, CInterfacePtr<IStructPropertyStorage>& set) const {
  CInterfacePtr<IStructStorage> object = openImageObject(m_root, 1);
  for (u32 number = first; !object && number <= last && number <= kLargestObjectNumber; ++number) {
    object = openImageObject(m_root, number);
  }
  return object && openSet(object, SST_FMTID_ImageContentsProperties, set);
}

bool CFlashPixReader::getImageSize(unsigned* width, unsigned* height, double* resolution) {
  CInterfacePtr<IStructPropertyStorage> contents;
  const u32 ids[] = {kWidthId, kHeightId};
  unsigned size[2] = {0, 0};
  if (!m_root || !m_maxImageIndex || !openImageContents(m_maxImageIndex, m_maxImageIndex, contents) ||
      !readUnsigned(contents, ids, size)) {
    return false;
  }
  if (width) *width = size[0];
  if (height) *height = size[1];
  if (resolution) *resolution = kResolution;
  return true;
}

bool CFlashPixReader::getPixmap(int source, int, IPixmap** pixmap) {
  CInterfacePtr<IStructPropertyStorage> contents;
  const u32 ids[] = {kResolutionCountId};
  unsigned resolutions[1] = {0};
  // Only source 0 has resolutions to look at; the others need no search
  // for the image object, which may run through every number up to the
  // maximum image index.
  if (!pixmap || !m_root || !m_maxImageIndex || source != 0 || !openImageContents(2, m_maxImageIndex, contents) ||
      !readUnsigned(contents, ids, resolutions) || !resolutions[0]) {
    return false;
  }
  // Each resolution would be asked in turn for its pixmap here; this
  // system decodes none of them.
  return false;
}

bool CFlashPixReader::getQTPixmap(IPixmap**) { return false; }

// Feeds arbitrary bytes to the EXIF field map as a TIFF structure: reads
// its fields, writes one changed field into it and reads the result again.
// Whatever the IFD offsets and counts say, nothing is read outside the
// bytes (the sanitizers see to that), no exception escapes, and a written
// value reads back as it was written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "exif/ExifFields.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "uerErrors.h"

namespace {

CInterfacePtr<IAssetInformation> newInformation() {
  CStdSet<_GUID> fields;
  for (unsigned long i = 0; i < g_exfFieldEntryCount; ++i) fields.add(g_exfFieldEntries[i].field);
  CInterfacePtr<IAssetInformation> info;
  if (!CMemoryAssetInformation::newObject(fields, &info)) std::abort();
  return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  exfReadFields(data, size, newInformation());

  // The exposure time comes from the input's first bytes, so that both
  // rational forms and the in-place and re-laid writes are reached.
  const double exposure = size > 0 ? (data[0] + 1) / 100.0 : 0.5;
  CInterfacePtr<IAssetInformation> change = newInformation();
  change->setFieldRealValue(g_fidExposureTime, exposure);
  std::vector<u8> structure(data, data + size);
  bool changed = false;
  if (exfWriteFields(change, &structure, &changed) == kcomSuccess && changed) {
    CInterfacePtr<IAssetInformation> back = newInformation();
    double read = 0;
    if (exfReadFields(structure.data(), structure.size(), back) != kcomSuccess ||
        back->getFieldRealValue(g_fidExposureTime, &read) != kcomSuccess || std::abs(read - exposure) > exposure * 0.005)
      std::abort();
  }
  uerResetError();
  return 0;
}

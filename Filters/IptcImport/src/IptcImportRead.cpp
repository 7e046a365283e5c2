// Reading of the IPTC filter (IptcImport.h): the mapped datasets of a
// record become field values. Relies on the record editor (ANPAUtils.h),
// the date, time and text conversions of this filter and the filter base
// class.

#include <string>

#include "ANPAUtils.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IptcDateTime.h"
#include "IptcImport.h"
#include "IptcTextEncoding.h"
#include "ommMemory.h"

namespace {

// These numbers are the types in kFields of IptcImport.cpp. IptcImportWrite.cpp defines the same
// two, so all three places change together.
constexpr unsigned kTypeDate = 4;
constexpr unsigned kTypeStringEnum = 7;
// Joins the datasets of a list field into one text: the keywords "a" and "b" become "a", CR, "b".
constexpr char kSeparator = '\r';

// Both numbers must match, since dataset numbers recur across records: 1:70 is the date sent, 2:70
// the program version. Null for a dataset outside the map, such as the record version 2:0, which
// the reading loop then skips.
const tAnpaMapEntry* mapEntryOf(const tAnpaItem& item) {
  for (const tAnpaMapEntry& entry : anpaVelmoraMap) {
    if (entry.record == item.record && entry.dataset == item.dataset) return &entry;
  }
  return nullptr;
}

bool isTimeField(const _GUID& field) {
  return field == g_fidTimeSent || field == g_fidIPTCTimeCreated || field == g_fidReleaseTime;
}

// The enumeration value of a one-byte dataset, or 0.
int enumValueOf(const _GUID& field, const std::string& data) {
  if (data.size() != 1) return 0;
  const char value = data[0];
  // '5' gives 5; '0', '9' and letters give 0, for which readDataset sets nothing.
  if (field == g_fidUrgency) return value >= '1' && value <= '8' ? value - '0' : 0;
  if (field != g_fidObjectCycle) return 0;
  switch (value) {
    case 'a':
      return 1;
    // Both letters read as 2, but writeEnumRow writes 2 as 'p', so an 'e' becomes 'p' once the
    // field is written.
    case 'p':
    case 'e':
      return 2;
    case 'b':
      return 3;
    default:
      return 0;
  }
}

void appendPiece(CXString* joined, const CXString& piece) {
  if (!joined->isEmpty()) *joined += CXString(kSeparator);
  *joined += piece;
}

}  // namespace

void CIptcImport::readDataset(const tAnpaMapEntry& entry, const std::string& data, const std::string& encoding,
                              IAssetInformation* info, CXString* keywords, CXString* categories) {
  const _GUID& field = *entry.field;
  int canSet = 0;
  unsigned type = 0;
  // A field that the information does not accept is left out before any conversion. This also
  // keeps its keywords or categories out of the joined texts.
  if (info->canSetFieldValue(field, &canSet) != kcomSuccess || !canSet ||
      getFieldType(field, &type) != kcomSuccess) {
    return;
  }
  if (type == kTypeDate) {
    unsigned seconds = 0;
    if (iptcDateValue(data, &seconds)) info->setFieldDateValue(field, seconds);
  } else if (type == kTypeStringEnum) {
    if (const int value = enumValueOf(field, data)) info->setFieldEnumValue(field, value);
  } else if (isTimeField(field)) {
    CXString text;
    if (iptcTimeText(data, &text)) setFieldString(info, field, text);
  } else if (field == g_fidKeywords) {
    // One dataset holds one keyword, so pieces are only collected here; readAssetInformation sets
    // the joined text after the last dataset.
    appendPiece(keywords, decodeText(data, encoding.c_str()));
  } else if (field == g_fidSupplementalCategories) {
    appendPiece(categories, decodeText(data, encoding.c_str()));
  } else {
    setFieldString(info, field, decodeText(data, encoding.c_str()));
  }
}

tResultCode CIptcImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  CInterfacePtr<IDataStream> stream;
  if (!asset || !info || asset->getDataStream(0, &stream) != kcomSuccess || !stream || !quickTest(stream)) {
    return kcomFailure;
  }
  CANPAUtils editor(stream, 0);
  const std::string encoding = loadSettings();
  CXString keywords, categories;
  tAnpaItem item{};
  unsigned char** data = nullptr;
  while (editor.anpaGetNextItem(&item, &data)) {
    // The bytes are copied out first because the handle belongs to this loop and is freed at once,
    // also for datasets that are not in the map.
    const std::string bytes(reinterpret_cast<const char*>(*data), ommGetHdlSize(data));
    ommDisposeHdl(data);
    const tAnpaMapEntry* entry = mapEntryOf(item);
    if (entry && !bytes.empty()) readDataset(*entry, bytes, encoding, info, &keywords, &categories);
  }
  int embedded = 0;
  // Asked only after the loop, because the call puts the stream back to the start of the record;
  // inside the loop it would restart the walk. An embedded record is part of another file, whose
  // format must not be replaced by this one.
  editor.anpaIsProbablyEmbeddedData(&embedded);
  if (!embedded) setFileFormat(info, formatIndex);
  setFieldString(info, g_fidKeywords, keywords);
  setFieldString(info, g_fidSupplementalCategories, categories);
  return kcomSuccess;
}

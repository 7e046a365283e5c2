// Writing of the IPTC filter (IptcImport.h): field values go into the
// datasets of a record, and the record and caption into the resources of
// the asset's fork. The record is edited in a memory copy, which replaces
// the stream's content only when every dataset was written: a failure
// leaves the stream as it was. Relies on the record editor (ANPAUtils.h),
// the byte-range moves and saved tail of StreamRanges.h, the resource-fork
// writer (MacResMgr.h) and the filter base class.

#include <optional>
#include <string>
#include <vector>

#include "ANPAUtils.h"
#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IptcDateTime.h"
#include "IptcImport.h"
#include "IptcTextEncoding.h"
#include "MacResMgr.h"
#include "StreamRanges.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "ummHandles.h"

namespace {

constexpr unsigned kTypeDate = 4;
constexpr unsigned kTypeStringEnum = 7;
constexpr u8 kRecordVersionRecord = 2;
constexpr u8 kRecordVersionDataset = 0;
constexpr u8 kRecordVersion[] = {0x00, 0x02};
constexpr char kMacRoman[] = "MacRoman";

bool isTimeField(const _GUID& field) {
  return field == g_fidTimeSent || field == g_fidIPTCTimeCreated || field == g_fidReleaseTime;
}

bool isListField(const _GUID& field) { return field == g_fidKeywords || field == g_fidSupplementalCategories; }

// A CR directly followed by LFs stays one CR; any other LF becomes a CR.
std::string withCarriageReturns(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    if (byte != '\n') {
      out += byte;
    } else if (out.empty() || out.back() != '\r') {
      out += '\r';
    }
  }
  return out;
}

bool insert(CANPAUtils* editor, const tAnpaMapEntry& entry, const std::string& bytes) {
  return editor->insertItem(entry.record, entry.dataset, bytes.data(), bytes.size());
}

bool streamBytes(IDataStream* stream, u64 from, std::string* bytes) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || from > size) return false;
  bytes->resize(size - from);
  return stream->setPos(from) == kcomSuccess &&
         (bytes->empty() || stream->read(bytes->data(), bytes->size()) == kcomSuccess);
}

// Replaces the whole content of `stream` by `bytes`; on failure the old
// content comes back.
bool replaceContent(IDataStream* stream, const std::string& bytes) {
  u64 size = 0;
  CStreamTailBackup backup;
  if (stream->getSize(&size) != kcomSuccess || !backup.save(stream, 0)) return false;
  if (streamReplaceBytes(stream, 0, size, bytes.data(), bytes.size())) return true;
  backup.restore();
  return false;
}

// New handles holding `bytes`, one per resource of `type` in `fork`, put in
// place of the resources' data once all could be made.
bool replaceAll(CMacResFile* fork, u32 type, const std::string& bytes) {
  int16_t count = 0;
  if (!fork->count1Resources(type, &count)) return false;
  std::vector<unsigned char**> replacements;
  for (int16_t index = 0; index < count; ++index) {
    unsigned char** handle = nullptr;
    if (!ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &handle)) {
      for (unsigned char** made : replacements) ommDisposeHdl(made);
      return false;
    }
    replacements.push_back(handle);
  }
  for (int16_t index = 0; index < count; ++index) {
    unsigned char** old = nullptr;
    if (!fork->get1IndResource(type, index, &old) || !fork->replaceRsrcHdl(old, replacements[size_t(index)], 1)) {
      ommDisposeHdl(replacements[size_t(index)]);
    }
  }
  return true;
}

}  // namespace

bool CIptcImport::writeStringRow(const tAnpaMapEntry& entry, const CXString& text, const std::string& encoding,
                                 CANPAUtils* editor, std::optional<CXString>* caption) {
  const _GUID& field = *entry.field;
  std::string bytes;
  if (isListField(field)) {
    for (const CXString& piece : listItemsOfText(text)) {
      if (!encodeWithin(piece, encoding.c_str(), entry.maxLength, &bytes) || !insert(editor, entry, bytes)) {
        return false;
      }
    }
    return true;
  }
  if (isTimeField(field)) {
    // A text that is no time writes nothing: the old datasets stay deleted.
    return !iptcTimeDigits(text, &bytes) || insert(editor, entry, bytes);
  }
  const CXString cut = leadingCharacters(text, entry.maxLength);
  if (field == g_fidCaption) *caption = cut;
  unsigned char** encoded = nullptr;
  if (!getEncodedStringHdl(cut, encoding.c_str(), &encoded)) return false;
  bytes.assign(reinterpret_cast<const char*>(*encoded), ommGetHdlSize(encoded));
  ommDisposeHdl(encoded);
  return bytes.empty() || insert(editor, entry, withCarriageReturns(bytes));
}

bool CIptcImport::writeEnumRow(const tAnpaMapEntry& entry, IAssetInformation* info, CANPAUtils* editor) {
  int value = 0;
  if (info->getFieldEnumValue(*entry.field, &value) != kcomSuccess) return false;
  if (*entry.field == g_fidUrgency) {
    if (value < 0 || value > 207) return false;
    return insert(editor, entry, std::string(1, char('0' + value)));
  }
  static const char kObjectCycles[] = {'a', 'p', 'b'};
  if (*entry.field != g_fidObjectCycle || value < 1 || value > 3) return true;
  return insert(editor, entry, std::string(1, kObjectCycles[value - 1]));
}

bool CIptcImport::writeRow(const tAnpaMapEntry& entry, IAssetInformation* info, const std::string& encoding,
                           CANPAUtils* editor, std::optional<CXString>* caption, bool* changed) {
  const _GUID& field = *entry.field;
  bool deleted = false;
  // The fork's 'TEXT' resources follow the caption only where this write
  // removes or sets it: a write without the caption leaves them alone.
  const auto deleteDatasets = [&] {
    if (field == g_fidCaption) caption->emplace();
    return editor->deleteItem(entry.record, entry.dataset, 1) != 0;
  };
  CInterfacePtr<IAssetInformation2> readable;
  int canGet = 0;
  if (info->QueryInterface(IID_IAssetInformation2, reinterpret_cast<void**>(&readable)) == kcomSuccess && readable &&
      readable->canGetFieldValue(field, &canGet) == kcomSuccess && canGet) {
    // A field the catalog knows but holds no value for removes its
    // datasets.
    if (!deleteDatasets()) return false;
    deleted = true;
    *changed = true;
  }
  int isSet = 0;
  if (info->isFieldValueSet(field, &isSet) != kcomSuccess) return false;
  if (!isSet) return true;
  if (!deleted && !deleteDatasets()) return false;
  *changed = true;
  unsigned type = 0;
  if (getFieldType(field, &type) != kcomSuccess) return false;
  if (type == kTypeStringEnum) return writeEnumRow(entry, info, editor);
  if (type == kTypeDate) {
    unsigned seconds = 0;
    std::string digits;
    return info->getFieldDateValue(field, &seconds) == kcomSuccess && iptcDateDigits(seconds, &digits) &&
           insert(editor, entry, digits);
  }
  CXString text;
  return getFieldStringValue(info, field, &text) && writeStringRow(entry, text, encoding, editor, caption);
}

tResultCode CIptcImport::writeAssetInformation(IAssetInformation* info, unsigned, IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDataStream> copy;
  std::string original;
  if (!asset || !info || asset->getDataStream(1, &stream) != kcomSuccess || !stream || !quickTest(stream) ||
      !streamBytes(stream, 0, &original) || createMemoryStreamInstance(&copy) != kcomSuccess ||
      copy->write(original.data(), original.size()) != kcomSuccess) {
    return kcomFailure;
  }
  CANPAUtils editor(copy, 0);
  const std::string encoding = loadSettings();
  std::optional<CXString> caption;
  bool changed = false;
  for (const tAnpaMapEntry& entry : anpaVelmoraMap) {
    if (!writeRow(entry, info, encoding, &editor, &caption, &changed)) return kcomFailure;
  }
  if (!changed) return kcomFailure;
  int hasVersion = 0;
  std::string record;
  if (!editor.hasItem(kRecordVersionRecord, kRecordVersionDataset, &hasVersion) ||
      (!hasVersion &&
       !editor.insertItem(kRecordVersionRecord, kRecordVersionDataset, kRecordVersion, sizeof kRecordVersion)) ||
      !streamBytes(copy, 0, &record) || !replaceContent(stream, record)) {
    return kcomFailure;
  }
  setResourceData(asset, copy, editor.recordStart(), caption);
  return kcomSuccess;
}

void CIptcImport::setResourceData(IAssetAccess* asset, IDataStream* stream, u64 offset,
                                  const std::optional<CXString>& caption) {
  CMacResFile fork;
  std::string record;
  std::string text;
  if (!fork.open(asset, 1) || !streamBytes(stream, offset, &record) || !replaceAll(&fork, "ANPA"_4cc, record)) {
    return;
  }
  if (caption && encodeText(*caption, kMacRoman, &text)) replaceAll(&fork, "TEXT"_4cc, text);
  fork.updateResFile();
}

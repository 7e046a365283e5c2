// The common part of the exchange-file writers (CExporter7.h): the choice of
// the columns and the version, the header, and the escaped writing of texts.

#include "CExporter7.h"

#include <cstring>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "FieldIdentifiers.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/ExchangeProgress.h"
#include "ommMemory.h"
#include "session/ComponentResult.h"

namespace {

// The title of the writers' progress dialog.
constexpr unsigned kExportProgressTitle = 32828;

bool needsEscape(char byte) { return byte == exchange::kTokenEnd || byte == exchange::kLineEnd || byte == '\n'; }

char escaped(char byte) {
  switch (byte) {
    case exchange::kTokenEnd:
      return exchange::kEscapedTab;
    case exchange::kLineEnd:
      return exchange::kEscapedCR;
    case '\n':
      return exchange::kEscapedLF;
    default:
      return byte;
  }
}

}  // namespace

int CExporter7::initialize(IDataStream* stream, const CStdPtrSet<CItemCollection*>& collections, int keywordMode,
                           int utf8, int progress) {
  m_stream = stream;
  if (!m_collections.clear() || !m_collections.addAll(collections)) return 0;
  m_utf8 = utf8;
  m_keywordMode = keywordMode;
  return (!progress || makeProgress()) && initializeAllExportFields() && writeHeader();
}

int CExporter7::makeProgress() {
  m_progress = nullptr;
  return exchange::newProgressDialog(kExportProgressTitle, &m_progress);
}

int CExporter7::initializeAllExportFields() {
  if (!m_exportFields.clear() || !m_layouts.clear()) return 0;
  CStdPtrSet<CItemCollection*>::CIterator collections;
  if (!m_collections.iterator(&collections)) return 0;
  while (collections.hasNext()) {
    CInterfacePtr<CItemCollection> collection;
    CInterfacePtr<CCatalog> catalog;
    CInterfacePtr<CLayout> layout;
    int catalogID = 0;
    CStdSet<_GUID> fields;
    if (!collections.next(&collection) || !collection->getCatalog(&catalog) || !catalog->getID(&catalogID)) return 0;
    if (m_keywordMode) {
      CInterfacePtr<CAllCategoriesItemCollection> categories;
      if (!catalog->getAllCategoriesItemCollection(&categories) || !categories->getLayout(&layout)) return 0;
    } else if (!collection->getLayout(&layout)) {
      return 0;
    }
    if (!m_layouts.put(catalogID, layout) || !layout->getFieldUIDs(0, &fields) || !m_exportFields.addAll(fields)) {
      return 0;
    }
  }
  if (!m_exportFields.remove(g_fidCategories)) return 0;

  m_version = 2;
  CStdPtrMap<int, CLayout*>::CIterator layouts;
  if (!m_layouts.iterator(&layouts)) return 0;
  while (layouts.hasNext()) {
    CInterfacePtr<CLayout> layout;
    int found = 0;
    if (!layouts.next(nullptr, &layout) || !hasMultipleStringList(layout, &found)) return 0;
    if (found) {
      m_version = exchange::kPackedStringListVersion;
      break;
    }
  }
  return 1;
}

int CExporter7::hasMultipleStringList(CLayout* layout, int* found) {
  *found = 0;
  CStdSet<_GUID>::CIterator fields;
  if (!m_exportFields.iterator(&fields)) return 0;
  _GUID field{};
  while (fields.next(&field)) {
    int defined = 0;
    if (!layout->hasFieldDefinition(field, &defined)) return 0;
    if (!defined) continue;
    CInterfacePtr<CFieldDefinition> definition;
    u32 type = 0, interpretation = 0;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getFieldType(&type) ||
        !definition->getValueInterpretation(&interpretation)) {
      return 0;
    }
    if (type == kFieldTypeStringEnum && interpretation == kValueInterpretationMultipleValues) {
      *found = 1;
      return 1;
    }
  }
  return 1;
}

int CExporter7::writeHeader() {
  const bool packed = m_version == exchange::kPackedStringListVersion;
  const char* banner = m_keywordMode ? (packed ? exchange::kKeywordBannerV3 : exchange::kKeywordBannerV2)
                                     : (packed ? exchange::kRecordBannerV3 : exchange::kRecordBannerV1);
  return writeReplaceControls(banner) && writeLn() &&
         (!m_utf8 || (writeReplaceControls(exchange::kUTF8Directive) && writeLn())) &&
         writeReplaceControls(exchange::kFieldNamesDirective) && writeLn() && writeFieldNames() &&
         writeReplaceControls(exchange::kFieldUIDsDirective) && writeLn() && writeFieldUIDs() &&
         writeReplaceControls(exchange::kDataDirective) && writeLn();
}

int CExporter7::writeFieldNames() {
  CStdSet<_GUID> fields(m_exportFields);
  CStdSet<_GUID>::CIterator it;
  if (!fields.iterator(&it)) return 0;
  bool first = true;
  _GUID field{};
  while (it.next(&field)) {
    CInterfacePtr<CLayout> layout;
    u32 type = 0;
    if (!findDefiningLayout(field, &layout, &type)) return 0;
    if (!layout || type == kFieldTypeTable) {
      if (!m_exportFields.remove(field)) return 0;
      continue;
    }
    CInterfacePtr<CFieldDefinition> definition;
    CXString name;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getName(&name)) return 0;
    if (!first && !writeTAB()) return 0;
    first = false;
    if (!write(name)) return 0;
  }
  return writeLn();
}

int CExporter7::writeFieldUIDs() {
  CStdSet<_GUID>::CIterator it;
  if (!m_exportFields.iterator(&it)) return 0;
  bool first = true;
  _GUID field{};
  while (it.next(&field)) {
    if (!first && !writeTAB()) return 0;
    first = false;
    if (!write(CXString(field))) return 0;
  }
  return writeLn();
}

int CExporter7::findDefiningLayout(const _GUID& field, CLayout** layout, u32* type) {
  *layout = nullptr;
  CStdPtrMap<int, CLayout*>::CIterator layouts;
  if (!m_layouts.iterator(&layouts)) return 0;
  while (layouts.hasNext()) {
    CInterfacePtr<CLayout> candidate;
    int defined = 0;
    if (!layouts.next(nullptr, &candidate) || !candidate->hasFieldDefinition(field, &defined)) return 0;
    if (!defined) continue;
    CInterfacePtr<CFieldDefinition> definition;
    if (!candidate->getFieldDefinition(field, &definition) || !definition->getFieldType(type)) return 0;
    *layout = candidate.detach();
    return 1;
  }
  return 1;
}

int CExporter7::getLayout(int catalogID, CLayout** layout) { return m_layouts.get(catalogID, layout); }

int CExporter7::write(const CXString& text) {
  if (text.isEmpty()) return 1;
  if (!m_utf8) {
    const char* bytes = text.getCharBuf();
    return bytes && writeReplaceControls(bytes);
  }
  unsigned char** handle = nullptr;
  if (!text.getAsUTF8(&handle)) return 0;
  const int written = writeReplaceControls(reinterpret_cast<const char*>(*handle));
  ommDisposeHdl(handle);
  return written;
}

int CExporter7::writeReplaceControls(const char* bytes) {
  const size_t length = std::strlen(bytes);
  bool plain = true;
  for (size_t i = 0; i < length && plain; ++i) plain = !needsEscape(bytes[i]);
  if (plain) return writeBytes(bytes, length);
  for (size_t i = 0; i < length; ++i) {
    const char byte = escaped(bytes[i]);
    if (!writeBytes(&byte, 1)) return 0;
  }
  return 1;
}

int CExporter7::writeTAB() { return writeBytes(&exchange::kTokenEnd, 1); }

int CExporter7::writeLn() { return writeBytes(&exchange::kLineEnd, 1); }

int CExporter7::writeBytes(const void* bytes, u64 count) { return succeeded(m_stream->write(bytes, count)); }

// The field columns of the exchange-file writers (CExporter7.h): each value
// turned into its text by field type, string lists by version.

#include <vector>

#include "CExporter7.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdSet.h"
#include "CStringEnumFieldValue.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "exchange/ExchangeFormat.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "upsString.h"

namespace {

// An item with this ID gets an empty text for its string lists, and the export goes on.
constexpr int kUnsavedExportItemID = -1;

// Upper-case hexadecimal, two digits per byte.
CXString hexText(const void* bytes, u32 count) {
  // The extra byte keeps the text zero-terminated for setChars. Widening to size_t first keeps the
  // doubling from wrapping in 32 bits.
  std::vector<char> text(size_t(count) * 2 + 1, '\0');
  ummBin2Hex(bytes, text.data(), count);
  CXString out;
  out.setChars(text.data());
  return out;
}

// Four decimals at most, with "." whatever the locale's decimal point.
CXString realText(double value) {
  CXString text;
  text.floatToString(value, 4);
  // Only a decimal comma needs replacing; with another decimal character the text goes out as it
  // was made.
  if (oiuGetDecimalPtChar() != ',') return text;
  std::string bytes = text.getUTF8String();
  const size_t comma = bytes.find(',');
  // With a decimal comma, "1,5" becomes "1.5"; a text without a comma stays unchanged.
  if (comma != std::string::npos) bytes[comma] = '.';
  text.setChars(bytes.c_str());
  return text;
}

// Asks for the size first and then fetches the bytes. A value of size 0 skips the second call and
// gives an empty text.
int binaryText(CItem* item, const _GUID& field, CXString* text) {
  unsigned size = 0;
  if (!item->getBinaryValueSize(field, &size)) return 0;
  std::vector<unsigned char> bytes(size);
  if (size != 0 && !item->getBinaryValue(field, bytes.data(), size)) return 0;
  *text = hexText(bytes.data(), size);
  return 1;
}

// The list pack of one record per name of `ids`, in storage byte order.
int packNames(CFieldDefinition* definition, const CStdSet<int>& ids, IPack** list) {
  CInterfacePtr<IPack> names;
  if (!succeeded(createListPackInstance(&names))) return 0;
  // From here to the end of the function errors are raised silently; the caller learns of them
  // only through the returned 0.
  CuerSilentScope silent;
  CStdSet<int>::CIterator it;
  if (!ids.iterator(&it)) return 0;
  int id = 0;
  while (it.next(&id)) {
    CXString name;
    CInterfacePtr<IPack> entry;
    if (!definition->getStringEnumName(id, &name) || !succeeded(createRecPackInstance(&entry)) ||
        !succeeded(entry->putString(exchange::kStringListNameKey, name)) || !succeeded(names->appendPack(entry))) {
      // One name that cannot be fetched or stored fails the whole list, so a shortened list is
      // never handed out.
      return 0;
    }
  }
  *list = names.detach();
  return 1;
}

}  // namespace

// Writes the item's columns in the order of m_exportFields with tabs between them, and no line
// end. The layout comes from the item's parent collection, because it decides which fields are
// defined.
int CExporter7::exportItem(CItem* item) {
  int catalogID = 0, itemID = 0;
  CInterfacePtr<CItemCollection> parent;
  CInterfacePtr<CLayout> layout;
  if (!item->getID(&catalogID, &itemID) || !item->getParent(&parent) || !parent->getLayout(&layout)) return 0;
  CStdSet<_GUID>::CIterator fields;
  if (!m_exportFields.iterator(&fields)) return 0;
  bool first = true;
  _GUID field{};
  while (fields.next(&field)) {
    // The tab is written before it is known whether the column has a value, which keeps the
    // columns aligned: values a, none and c give a, two tabs, then c.
    if (!first && !writeTAB()) return 0;
    first = false;
    int defined = 0;
    if (!layout->hasFieldDefinition(field, &defined)) return 0;
    // A field that this layout lacks leaves an empty column, whose tab is already written.
    if (!defined) continue;
    CInterfacePtr<CFieldDefinition> definition;
    u32 type = 0;
    CXString text;
    int hasValue = 0;
    if (!layout->getFieldDefinition(field, &definition) || !definition->getFieldType(&type) ||
        !getFieldValueAsString(item, field, type, &text, &hasValue)) {
      return 0;
    }
    if (hasValue && !write(text)) return 0;
  }
  return 1;
}

// Returns 0 only for a failure. An absent value is a success with *hasValue 0 and an empty text,
// which exportItem turns into an empty column.
int CExporter7::getFieldValueAsString(CItem* item, const _GUID& field, u32 type, CXString* text, int* hasValue) {
  *text = CXString();
  *hasValue = 0;
  // The categories field is not asked through hasValue but taken as having a value; its type then
  // decides how it is read.
  if (field == g_fidCategories) {
    *hasValue = 1;
  } else if (!item->hasValue(field, hasValue)) {
    return 0;
  }
  if (!*hasValue) return 1;
  switch (type) {
    case kFieldTypeString:
      return item->getStringValue(field, text);
    // The importer reads this back as a number and takes anything but zero as true.
    case kFieldTypeBoolean: {
      int value = 0;
      if (!item->getBooleanValue(field, &value)) return 0;
      *text = CXString(value ? "1" : "0");
      return 1;
    }
    case kFieldTypeInt32: {
      int value = 0;
      if (!item->getInt32Value(field, &value)) return 0;
      *text = CXString(value);
      return 1;
    }
    case kFieldTypeReal: {
      double value = 0;
      if (!item->getRealValue(field, &value)) return 0;
      *text = realText(value);
      return 1;
    }
    case kFieldTypeDate: {
      unsigned seconds = 0;
      return item->getDateValue(field, &seconds) && CStringUtils::formatDateTimeUniversal(seconds, text);
    }
    case kFieldTypeBinary:
    case kFieldTypePicture:
    case kFieldTypeAudio:
      return binaryText(item, field, text);
    case kFieldTypeStringEnum: {
      // The category type has the string-list type but is fetched as an integer and written as its
      // number, so it must be caught before the list is read.
      if (field == g_fidCategoryType) {
        int value = 0;
        if (!item->getInt32Value(field, &value)) return 0;
        *text = CXString(value);
        return 1;
      }
      CInterfacePtr<CStringEnumFieldValue> value;
      int id = 0;
      // The value's own answer replaces the one from the item: a list value can exist and still
      // hold nothing, which gives an empty column.
      if (!item->getStringEnumValue(field, &value) || !value->hasValue(hasValue)) return 0;
      if (!*hasValue) return 1;
      return value->getID(&id) && getMultipleStringFromStringListField(field, value, id, item, text);
    }
    case kFieldTypeInt64: {
      long long value = 0;
      if (!item->getInt64Value(field, &value)) return 0;
      uiuInt64ToString(value, text);
      return 1;
    }
    // An unknown type is no error. The text stays empty, so the column does too.
    default:
      return 1;
  }
}

// The value's own ID names one value only; the list form takes all of them
// from the value.
int CExporter7::getMultipleStringFromStringListField(const _GUID& field, CStringEnumFieldValue* value, int /*valueID*/,
                                                     CItem* item, CXString* text) {
  *text = CXString();
  int catalogID = 0, itemID = 0, has = 0;
  if (!item->getID(&catalogID, &itemID)) return 0;
  // Succeeds with the empty text set above, before the item is asked for anything more than its
  // ID.
  if (itemID == kUnsavedExportItemID) return 1;
  if (!item->hasValue(field, &has)) return 0;
  if (!has) return 1;
  // Only version 3 goes on to the packed form; the importer makes the same comparison, so the two
  // must change together.
  if (m_version != exchange::kPackedStringListVersion) return value->getDisplayString(text);

  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  CStdSet<int> ids;
  CInterfacePtr<IPack> names;
  // The names come from the field definition in the catalog's layout. The pack is swapped before
  // its bytes are fetched, so that they are hexed in storage byte order; the importer undoes this
  // with swap(0).
  if (!getLayout(catalogID, &layout) || !layout->getFieldDefinition(field, &definition) || !value->getIDs(&ids) ||
      !packNames(definition, ids, &names) || !succeeded(names->swap(1))) {
    return 0;
  }
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  // The pointer is only lent by the pack, so the hexadecimal copy is made before releasePtr gives
  // it back.
  if (!succeeded(names->getSize(&size)) || !succeeded(names->getPtr(&bytes))) return 0;
  *text = hexText(bytes, size);
  // The pack is swapped back only after its pointer has been released.
  return succeeded(names->releasePtr()) && succeeded(names->swap(0));
}

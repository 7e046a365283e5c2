// CXmlPrefillFile (XmlPrefillFile.h): prefill files parsed through the base
// library's DOM builder (no DTD, no external entity, bounded nesting) into
// record entries of the metadata pack, and their values converted by type.

#include <climits>
#include <cmath>
#include <initializer_list>

#include "CFieldDefinition.h"
#include "CGUIDUtils.h"
#include "CInterfacePtr.h"
#include "CMetadataPackUtils.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDataStream.h"
#include "IPack.h"
#include "XmlPrefillFile.h"
#include "comsComponentsFactory.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace {

// A prefill document becomes a record pack here, and several such packs become one set of values
// in an asset information. readMetadata opens the stream, readMetadataStream finds the two outer
// elements, and getFieldsPack lets addField and putFieldValue turn each "Field" into a list item.
// readFieldEntries later joins the lists of all files under the same 'Flds' key, so the writing
// and the joining half must agree on it. Nothing is kept between calls.
constexpr u32 kFieldsKey = "Flds"_4cc;
// The trailing blank belongs to the key, since a code has four characters.
constexpr u32 kFieldIDKey = "FID "_4cc;
constexpr u32 kFieldNameKey = "FNam"_4cc;
constexpr u32 kFieldValueKey = "FVal"_4cc;

// The text of the first child element `name` of `parent`; 0 when there is
// none.
int childText(IDOMElement* parent, const char* name, CXString* text) {
  CInterfacePtr<IDOMElement> child;
  *text = CXString();
  // The text is emptied before this test, so addField may check name.isEmpty() even where the
  // element is missing. The answer 1 says only that the element exists, not that it holds text.
  if (!xmlGetElementByName(parent, CXString(name), &child)) return 0;
  getChildNodeText(child, text);
  return 1;
}

bool isDigit(unsigned short unit) { return unit >= '0' && unit <= '9'; }

// Whether the text is a decimal number: an optional sign, digits with at
// most one "." or "," among them, at least one digit, nothing else. What
// stringToFloat would read past (an exponent, letters, a second number) is
// no number, so that "1e20" is not taken as 120.
bool isDecimalNumber(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  // The count is tested before the first unit is read, because an empty text has none.
  u32 i = count > 0 && (units[0] == '-' || units[0] == '+') ? 1 : 0;
  bool digits = false, separator = false;
  for (; i < count; ++i) {
    if (isDigit(units[i])) {
      digits = true;
    } else if ((units[i] == '.' || units[i] == ',') && !separator) {
      // Only one separator passes: "7,5" is accepted, while "2.5.1" and "1,234.5" fail at their
      // second one.
      separator = true;
    } else {
      return false;
    }
  }
  // A sign or a separator alone, like an empty text, reaches this point without a digit and is
  // refused.
  return digits;
}

int readNumber(const CXString& text, double* value) { return isDecimalNumber(text) && text.stringToFloat(value); }

// Truncated toward zero; a value outside 32 bits does not convert, which
// would be undefined in C++.
int readInteger(const CXString& text, int* value) {
  double number = 0;
  if (!readNumber(text, &number)) return 0;
  const double whole = std::trunc(number);
  // The range is tested after truncation, so "-2147483648.9" becomes -2147483648 and still fits,
  // while "2147483648" is refused. Both limits are exact as doubles, and the negated form also
  // refuses a NaN.
  if (!(whole >= double(INT_MIN) && whole <= double(INT_MAX))) return 0;
  *value = int(whole);
  return 1;
}

bool isOneOf(const CXString& text, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (text.equals(CXString(word), kStringCompareIgnoreCase)) return true;
  }
  return false;
}

int readBoolean(const CXString& text, int* value) {
  if (isOneOf(text, {"1", "true", "yes"})) {
    *value = 1;
  } else if (isOneOf(text, {"0", "false", "no"})) {
    *value = 0;
  } else {
    // The value is left untouched here; putFieldValue stores it only after an answer of 1.
    return 0;
  }
  return 1;
}

}  // namespace

int CXmlPrefillFile::putFieldValue(const CXString& text, unsigned type, IPack* entry) {
  switch (type) {
    case kFieldTypeString:
      return entry->putString(kFieldValueKey, text) == kcomSuccess;
    case kFieldTypeBoolean: {
      int value = 0;
      return readBoolean(text, &value) && entry->putBool(kFieldValueKey, value) == kcomSuccess;
    }
    case kFieldTypeInt32:
    // An enumeration is stored as its value ID, so it shares the integer path.
    case kFieldTypeStringEnum: {
      int value = 0;
      return readInteger(text, &value) && entry->putLong(kFieldValueKey, value) == kcomSuccess;
    }
    case kFieldTypeReal: {
      double value = 0;
      return readNumber(text, &value) && entry->putDouble(kFieldValueKey, value) == kcomSuccess;
    }
    case kFieldTypeDate: {
      unsigned seconds = 0;
      // The cast keeps the 32 bits of the unsigned seconds; from 2147483648 on, the stored long is
      // negative.
      return CStringUtils::parseDateTime(nullptr, text, &seconds) &&
             entry->putLong(kFieldValueKey, int(seconds)) == kcomSuccess;
    }
    default:
      return 0;
  }
}

int CXmlPrefillFile::addField(IDOMElement* field, IAssetInformation* info, IPack* list) {
  CXString name, uid, value;
  const int hasName = childText(field, "Name", &name);
  const int hasUID = childText(field, "UID", &uid);
  // An empty "Value" counts as no value, so it can't blank out a field.
  if ((!hasName && !hasUID) || !childText(field, "Value", &value) || value.isEmpty()) return 0;
  _GUID id = NULL_GUID;
  // A malformed UID is treated like a missing one, which leaves the name to find the field.
  if (hasUID && !CGUIDUtils::convertStringToGUID(uid, &id)) id = NULL_GUID;
  if (id == NULL_GUID && name.isEmpty()) return 0;
  CMetadataPackUtils utils;
  unsigned type = 0;
  // Both id and name are passed by address and then written into the entry. For a field given by
  // name alone, id goes in as NULL_GUID.
  if (!utils.getRecordFieldInfo(info, &id, &name, &type)) return 0;
  CInterfacePtr<IPack> entry;
  // Appending stands last in the chain, so a failure at any earlier step, such as a value that
  // does not convert, leaves the list as it was.
  return createRecPackInstance(&entry) == kcomSuccess && entry && entry->putGUID(kFieldIDKey, id) == kcomSuccess &&
         utils.addStringToPack(name, kFieldNameKey, entry) && putFieldValue(value, type, entry) &&
         list->appendPack(entry) == kcomSuccess;
}

int CXmlPrefillFile::getFieldsPack(IDOMElement* recordFields, IAssetInformation* info, IPack** entry) {
  *entry = nullptr;
  CInterfacePtr<IDOMElement> child;
  CInterfacePtr<IPack> list, record;
  if (!xmlGetFirstElement(recordFields, &child) || createListPackInstance(&list) != kcomSuccess || !list ||
      createRecPackInstance(&record) != kcomSuccess || !record)
    return 0;
  const CXString fieldName("Field");
  while (child) {
    CXString name;
    // The result of addField is ignored on purpose of the loop: a dropped field must not stop the
    // ones after it. Elements with other names are skipped.
    if (child->getNodeName(&name) == kcomSuccess && name.equals(fieldName, kStringCompareExact))
      addField(child, info, list);
    // The next element is fetched while child still holds the current one; a null result ends the
    // loop.
    CInterfacePtr<IDOMElement> next;
    xmlGetNextElement(child, &next);
    child = next;
  }
  if (record->putPack(kFieldsKey, list) != kcomSuccess) return 0;
  *entry = record.detach();
  // A file whose fields were all dropped still succeeds, with an empty list.
  return 1;
}

int CXmlPrefillFile::readMetadataStream(IDataStream* stream, IAssetInformation* info, IPack** entry) {
  *entry = nullptr;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root, recordFields;
  // Each step needs the one before it, and the first failure ends the chain with *entry still
  // null.
  return stream->setPos(0) == kcomSuccess && xmlStreamToDocument(stream, &document) &&
         xmlGetElementByName(document, CXString("VelmoraMetadataRoot"), &root) &&
         xmlGetElementByName(root, CXString("RecordFields"), &recordFields) && getFieldsPack(recordFields, info, entry);
}

int CXmlPrefillFile::readMetadata(IAssetAccess* prefill, IAssetInformation* info, IPack** entry) {
  *entry = nullptr;
  CInterfacePtr<IDataStream> stream;
  return prefill->getDataStream(0, &stream) == kcomSuccess && stream && readMetadataStream(stream, info, entry);
}

int CXmlPrefillFile::readFieldEntries(const std::vector<CInterfacePtr<IPack>>& entries, IAssetInformation* info) {
  CInterfacePtr<IPack> fields, record;
  if (createListPackInstance(&fields) != kcomSuccess || !fields || createRecPackInstance(&record) != kcomSuccess ||
      !record)
    return 0;
  for (IPack* entry : entries) {
    CInterfacePtr<IPack> list;
    unsigned count = 0;
    // Any failure while joining returns before the information has been touched, so values are
    // never set from half of the entries.
    if (entry->getPack(kFieldsKey, &list) != kcomSuccess || !list || list->countItems(&count) != kcomSuccess) return 0;
    for (unsigned i = 0; i < count; ++i) {
      CInterfacePtr<IPack> field;
      // Appending in the given order decides duplicates: with "Outer" ahead of "Inner" for one
      // field, the information meets "Outer" first and keeps it.
      if (list->getIndPack(i, &field) != kcomSuccess || !field || fields->appendPack(field) != kcomSuccess) return 0;
    }
  }
  CMetadataPackUtils utils;
  return record->putPack(kFieldsKey, fields) == kcomSuccess && utils.readRecordFieldValues(record, info);
}

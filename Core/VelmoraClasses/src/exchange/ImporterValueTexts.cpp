// Field values from the text of an exchange-file token (CImporter7.h), by
// field type; string lists by the file's version.

#include <cstdlib>
#include <vector>

#include "CFieldDefinition.h"
#include "CImporter7.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CStringEnumFieldValue.h"
#include "CStringUtils.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "exchange/ExchangeFormat.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

// The bytes of an even-length hexadecimal text; 0 when a digit is bad.
int hexBytes(const CXString& text, std::vector<unsigned char>* bytes) {
  // The halving would silently drop an odd last digit, three digits making one byte. Both callers
  // therefore refuse a text of odd length first.
  const std::string digits = text.getUTF8String();
  bytes->assign(digits.size() / 2, 0);
  return ummHex2Bin(digits.c_str(), bytes->data(), u32(bytes->size()));
}

// Neither a locale date nor the universal form leaves the field unchanged,
// without an error.
int setDate(CItem* item, const _GUID& field, const CXString& text) {
  unsigned seconds = 0;
  bool read = false;
  {
    // A text that fails one parser is expected, so the attempts raise no error. The scope closes
    // before setDateValue, whose errors are raised as usual.
    CuerSilentScope silent;
    // The locale form is tried first; the universal form, which the exporter writes, only when
    // that fails.
    read = CStringUtils::parseDateTime(nullptr, text, &seconds) || CStringUtils::parseDateTimeUniversal(text, &seconds);
  }
  return !read || item->setDateValue(field, seconds);
}

// The first enumeration value of `definition` named exactly `name`; -1
// when none is.
int enumerationIDNamed(CFieldDefinition* definition, const CStdVector<int>& ids, const CXString& name, int* found) {
  *found = -1;
  // The loop ends at the first match, so of two values with the same name the earlier ID wins. A
  // failed lookup returns 0, which is different from finding no match.
  for (unsigned i = 0; i < ids.size() && *found < 0; ++i) {
    int id = 0;
    CXString candidate;
    if (!ids.get(i, &id) || !definition->getStringEnumName(id, &candidate)) return 0;
    if (candidate.equals(name, kStringCompareExact)) *found = id;
  }
  return 1;
}

}  // namespace

// An empty token leaves the field as it is and does not clear it, so the switch below sees only
// texts with content.
int CImporter7::setFieldValueFromString(CItem* item, const _GUID& field, u32 type, const CXString& text) {
  if (field == g_fidCategories || text.isEmpty()) return 1;
  const std::string bytes = text.getUTF8String();
  switch (type) {
    case kFieldTypeString:
      return item->setStringValue(field, text);
    case kFieldTypeBoolean:
      // Any number but zero is true; a text that does not start with a number reads as 0 and so as
      // false.
      return item->setBooleanValue(field, std::atol(bytes.c_str()) != 0);
    case kFieldTypeInt32:
      // The two category link fields are passed over as a success, so the IDs in the file are not
      // stored as links here.
      if (field == g_fidCategoryOriginalID || field == g_fidCategoryParentID) return 1;
      return item->setInt32Value(field, int(std::atol(bytes.c_str())));
    case kFieldTypeReal: {
      double value = 0;
      // A text that is no number fails the field, whereas an unreadable date is passed over.
      return text.stringToFloat(&value) && item->setRealValue(field, value);
    }
    case kFieldTypeDate:
      return setDate(item, field, text);
    case kFieldTypeBinary:
    case kFieldTypePicture:
    case kFieldTypeAudio: {
      std::vector<unsigned char> value;
      // The length test comes first because hexBytes relies on an even number of digits.
      if (bytes.size() % 2 != 0 || !hexBytes(text, &value)) return 0;
      return item->setBinaryValue(field, value.data(), u32(value.size()));
    }
    case kFieldTypeStringEnum: {
      CInterfacePtr<CStringEnumFieldValue> value;
      // The list setter changes only the value object; the item gets the result through the
      // setStringEnumValue call that follows.
      return item->getStringEnumValue(field, &value) && setMultipleStringListField(field, value, item, text) &&
             item->setStringEnumValue(field, value);
    }
    case kFieldTypeInt64:
      return item->setInt64Value(field, uiuStringToInt64(&text));
    default:
      // A field type without a case here is ignored and reported as a success.
      return 1;
  }
}

// Turns a token back into a set of enumeration IDs: the hexadecimal text becomes a list pack, and
// each record's name is looked up among the names of the field definition.
int CImporter7::setMultipleStringListField(const _GUID& field, CStringEnumFieldValue* value, CItem* item,
                                           const CXString& text) {
  // Files of the other versions hold a display text, which the value takes apart itself.
  if (m_version != exchange::kPackedStringListVersion) return value->setFromDisplayString(text);
  std::vector<unsigned char> bytes;
  if (text.getUTF8String().size() % 2 != 0) return uerNoError(exchange::kMalformedFile);
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  // The steps depend on each other: the bytes must be in the pack before swap(0) can undo the
  // exporter's swap(1), and that must happen before the count and the records are read.
  if (!hexBytes(text, &bytes) || !succeeded(createListPackInstance(&list)) ||
      !succeeded(list->readFromBuffer(bytes.data(), unsigned(bytes.size()))) || !succeeded(list->swap(0)) ||
      !succeeded(list->countItems(&count))) {
    return 0;
  }
  CInterfacePtr<CItemCollection> parent;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  // The IDs are fetched once and reused for each name in the list.
  CStdVector<int> ids;
  if (!item->getParent(&parent) || !parent->getLayout(&layout) || !layout->getFieldDefinition(field, &definition) ||
      !definition->getStringEnumIDs(&ids)) {
    return 0;
  }
  CStdSet<int> chosen;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    CXString name;
    int id = -1;
    if (!succeeded(list->getIndPack(i, &entry)) || !succeeded(entry->getString(exchange::kStringListNameKey, &name)) ||
        !enumerationIDNamed(definition, ids, name, &id)) {
      return 0;
    }
    // A name that the field does not know leaves id at -1 and is dropped, while the other names
    // are still taken.
    if (id >= 0 && !chosen.add(id)) return 0;
  }
  // The IDs are set in one call after every name has been looked up, so a failure above leaves the
  // value's IDs as they were.
  return value->setIDs(chosen);
}

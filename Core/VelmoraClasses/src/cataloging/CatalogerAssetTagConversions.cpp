// Value conversions of the cataloger asset tag (CCatalogerAssetTag.h): a
// value of the kind a module delivers stored into a field of any type of
// any item, and the display text of a record field.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CCatalogerAssetTag.h"
#include "CDataSizeFieldValue.h"
#include "CDateOnlyFieldValue.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLabelFieldValue.h"
#include "CLayout.h"
#include "CLengthInInchFieldValue.h"
#include "CRatingFieldValue.h"
#include "CResolutionFieldValue.h"
#include "CStdArray.h"
#include "CStringEnumFieldValue.h"
#include "CStringUtils.h"
#include "CTimeOnlyFieldValue.h"
#include "CUserUIDFieldValue.h"
#include "cataloging/CatalogerAssetTagErrors.h"
#include "session/BooleanWords.h"
#include "session/ClassLibraryErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

constexpr unsigned kInterpretationResolution = 2;
constexpr unsigned kInterpretationLength = 3;
constexpr unsigned kInterpretationDataSize = 4;
constexpr unsigned kInterpretationUserID = 10;

// The definition of `field` in the layout of the item's collection.
int definitionOf(CItem* item, const _GUID& field, CFieldDefinition** definition) {
  if (!item) return uerNoError(kTagOperationRefused);
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  return item->getParent(&collection) && collection->getLayout(&layout) &&
         layout->getFieldDefinition(field, definition);
}

// A string-enumeration value of the target holding `ids`.
int storeEnumIDs(CItem* item, const _GUID& target, const CStdSet<int>& ids) {
  CInterfacePtr<CFieldDefinition> definition;
  CInterfacePtr<CStringEnumFieldValue> value;
  return definitionOf(item, target, &definition) && CStringEnumFieldValue::newObject(definition, &value) &&
         value->setIDs(ids) && item->setStringEnumValue(target, value);
}

int storeEnumID(CItem* item, const _GUID& target, int id) {
  CStdSet<int> ids;
  return ids.add(id) && storeEnumIDs(item, target, ids);
}

// The enumeration value of the target named exactly `text`; error 8010
// when there is none or the definition cannot be reached.
int enumIDNamed(CItem* item, const _GUID& target, const CXString& text, int* id) {
  CInterfacePtr<CFieldDefinition> definition;
  CStdVector<int> ids;
  {
    CuerSilentScope silent;
    if (!definitionOf(item, target, &definition) || !definition->getStringEnumIDs(&ids))
      return uerNoError(kTagTextNotConvertible);
  }
  for (unsigned index = 0; index < ids.size(); ++index) {
    CXString name;
    if (ids.get(index, id) && definition->getStringEnumName(*id, &name) && name == text) return 1;
  }
  return uerNoError(kTagTextNotConvertible);
}

// The text's leading decimal number as the C library reads it (atol),
// taken to the field's 32 bits.
int leadingInteger(const CXString& text) { return int(std::strtol(text.getUTF8String().c_str(), nullptr, 10)); }

// Truncation toward zero is defined only for values the target can hold.
bool fitsInt32(double value) { return value > -2147483649.0 && value < 2147483648.0; }
bool fitsInt64(double value) { return value >= -9223372036854775808.0 && value < 9223372036854775808.0; }

// Four decimals with the decimal point of the C library's numeric locale,
// trailing zeros kept.
CXString fourDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  return CXString(text);
}

// The text as a date and time of the default locale, nothing recorded
// when it is none.
bool parsedDate(const CXString& text, unsigned* seconds) {
  CuerSilentScope silent;
  return CStringUtils::parseDateTime(nullptr, text, seconds) != 0;
}

template <class Value>
int displayTextOf(CItem* item, const _GUID& field, int (CItem::*get)(const _GUID&, Value**), CXString* text) {
  CInterfacePtr<Value> value;
  return (item->*get)(field, &value) && value->getDisplayString(text);
}

}  // namespace

int getStringEnumName(CItem* item, const _GUID& sourceField, int enumID, IFieldSupport* source, CXString* name) {
  *name = CXString();
  CuerSilentScope silent;
  if (source) {
    unsigned count = 0;
    if (comFailed(source->countStringEnumValues(sourceField, &count))) return 0;
    for (unsigned index = 0; index < count; ++index) {
      unsigned id = 0;
      unsigned short* text = nullptr;
      int found = 0;
      if (comFailed(
              source->getIndStringEnumValue(sourceField, oiuGetModuleDefaultLanguage(), index, &id, &text, &found)) ||
          !text)
        continue;
      const bool sought = id == unsigned(enumID);
      if (sought) *name = CXString(text);
      uStringDispose(text);
      if (sought) break;
    }
  } else {
    CInterfacePtr<CFieldDefinition> definition;
    if (!definitionOf(item, sourceField, &definition) || !definition->getStringEnumName(enumID, name)) return 0;
  }
  return !name->isEmpty();
}

int CCatalogerAssetTag::getFieldType(CItem* item, const _GUID& field, unsigned* type) {
  CInterfacePtr<CFieldDefinition> definition;
  return definitionOf(item, field, &definition) && definition->getFieldType(type);
}

int CCatalogerAssetTag::getFieldType(const _GUID& field, unsigned* type) {
  if (m_item) return getFieldType(m_item, field, type);
  CInterfacePtr<CFieldDefinition> definition;
  if (!m_recordLayout) return uerNoError(kTagOperationRefused);
  return m_recordLayout->getFieldDefinition(field, &definition) && definition->getFieldType(type);
}

int CCatalogerAssetTag::setItemInfoFromStringValue(CItem* item, const _GUID& target, const CXString& text,
                                                   bool append) {
  unsigned type = 0;
  if (!getFieldType(item, target, &type)) return 0;
  switch (type) {
    case kFieldTypeString: {
      int has = 0;
      CXString current;
      if (!append || !item->hasValue(target, &has) || !has) return item->setStringValue(target, text);
      if (!item->getStringValue(target, &current)) return 0;
      return item->setStringValue(target, current.isEmpty() ? text : current + "\r" + text);
    }
    case kFieldTypeBoolean:
      return item->setBooleanValue(target,
                                   !(text.isEmpty() || text == CXString("0") || isFalseWordOfInstalledLanguage(text)));
    case kFieldTypeInt32:
      return item->setInt32Value(target, leadingInteger(text));
    case kFieldTypeReal: {
      double value = 0.0;
      return text.stringToFloat(&value) && item->setRealValue(target, value);
    }
    case kFieldTypeDate: {
      unsigned seconds = 0;
      return parsedDate(text, &seconds) ? item->setDateValue(target, seconds) : uerNoError(kTagTextNotConvertible);
    }
    case kFieldTypeStringEnum: {
      int id = 0;
      return enumIDNamed(item, target, text, &id) && storeEnumID(item, target, id);
    }
    case kFieldTypeInt64:
      return item->setInt64Value(target, uiuStringToInt64(&text));
    default:
      return uerNoError(kTagValueNotTaken);
  }
}

int CCatalogerAssetTag::setItemInfoFromBooleanValue(CItem* item, const _GUID& target, int value) {
  unsigned type = 0;
  if (!getFieldType(item, target, &type)) return 0;
  switch (type) {
    case kFieldTypeString:
      return item->setStringValue(target, booleanWord(value, 0));
    case kFieldTypeBoolean:
      return item->setBooleanValue(target, value);
    case kFieldTypeInt32:
      return item->setInt32Value(target, value);
    case kFieldTypeReal:
      return item->setRealValue(target, double(value));
    case kFieldTypeInt64:
      return item->setInt64Value(target, value);
    default:
      return uerNoError(kTagValueNotTaken);
  }
}

int CCatalogerAssetTag::setItemInfoFromIntegerValue(CItem* item, const _GUID& target, const long long& value) {
  unsigned type = 0;
  if (!getFieldType(item, target, &type)) return 0;
  switch (type) {
    case kFieldTypeString:
      return item->setStringValue(target, CXString(value));
    case kFieldTypeBoolean:
      return item->setBooleanValue(target, value != 0);
    case kFieldTypeInt32:
      return item->setInt32Value(target, int(u32(value)));
    case kFieldTypeReal:
      return item->setRealValue(target, double(value));
    case kFieldTypeInt64:
      return item->setInt64Value(target, value);
    default:
      return uerNoError(kTagValueNotTaken);
  }
}

int CCatalogerAssetTag::setItemInfoFromRealValue(CItem* item, const _GUID& target, const double& value) {
  unsigned type = 0;
  if (!getFieldType(item, target, &type)) return 0;
  switch (type) {
    case kFieldTypeString:
      return item->setStringValue(target, fourDecimals(value));
    case kFieldTypeBoolean:
      return item->setBooleanValue(target, value != 0.0);
    case kFieldTypeInt32:
      return fitsInt32(value) ? item->setInt32Value(target, int(value)) : uerNoError(kTagValueNotTaken);
    case kFieldTypeReal:
      return item->setRealValue(target, value);
    case kFieldTypeInt64:
      return fitsInt64(value) ? item->setInt64Value(target, static_cast<long long>(value))
                              : uerNoError(kTagValueNotTaken);
    default:
      return uerNoError(kTagValueNotTaken);
  }
}

// A date that cannot be formatted leaves a text target as it was.
int CCatalogerAssetTag::setItemInfoFromDateValue(CItem* item, const _GUID& target, const unsigned& value) {
  unsigned type = 0;
  if (!getFieldType(item, target, &type)) return 0;
  if (type == kFieldTypeDate) return item->setDateValue(target, value);
  if (type != kFieldTypeString) return uerNoError(kTagValueNotTaken);
  CXString text;
  {
    CuerSilentScope silent;
    if (!CStringUtils::formatDateTime(nullptr, value, &text)) return 1;
  }
  return item->setStringValue(target, text);
}

// The source's enumeration IDs are taken to be the target's own.
int CCatalogerAssetTag::setItemInfoFromEnumValue(CItem* item, const _GUID& target, int enumID, const _GUID& sourceField,
                                                 IFieldSupport* source) {
  unsigned type = 0;
  if (!getFieldType(item, target, &type)) return 0;
  if (type == kFieldTypeStringEnum) return storeEnumID(item, target, enumID);
  if (type != kFieldTypeString) return uerNoError(kTagValueNotTaken);
  CXString name;
  return !getStringEnumName(item, sourceField, enumID, source, &name) || item->setStringValue(target, name);
}

int CCatalogerAssetTag::setItemInfoFromIntArrayValue(CItem* item, const _GUID& target, const CStdSet<int>& values) {
  unsigned type = 0;
  if (!getFieldType(item, target, &type)) return 0;
  CStdSet<int>::CIterator it;
  int smallest = 0;
  values.iterator(&it);
  const bool any = it.next(&smallest) != 0;
  switch (type) {
    case kFieldTypeString: {
      if (!any) return 1;
      CXString text(smallest);
      for (int id = 0; it.next(&id);) text = text + "," + CXString(id);
      return item->setStringValue(target, text);
    }
    case kFieldTypeBoolean:
      return item->setBooleanValue(target, any);
    case kFieldTypeInt32:
      return !any || item->setInt32Value(target, smallest);
    case kFieldTypeInt64:
      return !any || item->setInt64Value(target, smallest);
    case kFieldTypeReal:
      return !any || item->setRealValue(target, double(smallest));
    case kFieldTypeStringEnum:
      return storeEnumIDs(item, target, values);
    default:
      return uerNoError(kTagValueNotTaken);
  }
}

int CCatalogerAssetTag::setItemInfoFromBinaryValue(CItem* item, const _GUID& target, const void* bytes, unsigned size) {
  unsigned type = 0;
  if (!getFieldType(item, target, &type)) return 0;
  if (type != kFieldTypeBinary) return uerNoError(kTagValueNotTaken);
  return item->setBinaryValue(target, const_cast<void*>(bytes), size);
}

int CCatalogerAssetTag::getFieldDisplayValue(const _GUID& field, CXString* text) {
  CItem* const item = m_item;
  CInterfacePtr<CFieldDefinition> definition;
  unsigned type = 0, interpretation = 0;
  int has = 0;
  if (!definitionOf(item, field, &definition) || !definition->getFieldType(&type) ||
      !definition->getValueInterpretation(&interpretation) || !item->hasValue(field, &has))
    return 0;
  if (!has) return uerNoError(kNoValue);
  switch (type) {
    case kFieldTypeString:
      if (interpretation == kInterpretationUserID)
        return displayTextOf<CUserUIDFieldValue>(item, field, &CItem::getUserUIDValue, text);
      return item->getStringValue(field, text);
    case kFieldTypeBoolean: {
      int value = 0;
      if (!item->getBooleanValue(field, &value)) return 0;
      *text = booleanWord(value, 0);
      return 1;
    }
    case kFieldTypeInt32:
      if (interpretation == kValueInterpretationDateOnly)
        return displayTextOf<CDateOnlyFieldValue>(item, field, &CItem::getDateOnlyValue, text);
      if (interpretation == kValueInterpretationTimeOnly)
        return displayTextOf<CTimeOnlyFieldValue>(item, field, &CItem::getTimeOnlyValue, text);
      if (interpretation == kInterpretationDataSize)
        return displayTextOf<CDataSizeFieldValue>(item, field, &CItem::getDataSizeValue, text);
      {
        int value = 0;
        if (!item->getInt32Value(field, &value)) return 0;
        *text = CXString(value);
      }
      return 1;
    case kFieldTypeReal: {
      if (interpretation == kInterpretationResolution)
        return displayTextOf<CResolutionFieldValue>(item, field, &CItem::getResolutionValue, text);
      if (interpretation == kInterpretationLength)
        return displayTextOf<CLengthInInchFieldValue>(item, field, &CItem::getLengthInInchValue, text);
      double value = 0.0;
      if (!item->getRealValue(field, &value)) return 0;
      text->floatToString(value, 0);
      return 1;
    }
    case kFieldTypeDate: {
      unsigned seconds = 0;
      if (!item->getDateValue(field, &seconds)) return 0;
      *text = CXString(seconds);
      return 1;
    }
    case kFieldTypeStringEnum:
      if (interpretation == kValueInterpretationColourLabel)
        return displayTextOf<CLabelFieldValue>(item, field, &CItem::getLabelValue, text);
      if (interpretation == kValueInterpretationRating)
        return displayTextOf<CRatingFieldValue>(item, field, &CItem::getRatingValue, text);
      return displayTextOf<CStringEnumFieldValue>(item, field, &CItem::getStringEnumValue, text);
    case kFieldTypeInt64: {
      if (interpretation == kInterpretationDataSize)
        return displayTextOf<CDataSizeFieldValue>(item, field, &CItem::getDataSizeValue, text);
      long long value = 0;
      if (!item->getInt64Value(field, &value)) return 0;
      *text = CXString(value);
      return 1;
    }
    default:
      break;
  }
  return item->getStringValue(field, text);
}

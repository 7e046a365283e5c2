// The fields a user is shown, and their values as JSON (WebFields.h).

#include "sessions/WebFields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "CItem.h"
#include "CLayout.h"
#include "CStdArray.h"
#include "CStdVector.h"
#include "CStringEnumFieldValue.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "IRecord.h"
#include "service/WebErrors.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

using nlohmann::json;

// The categories entry of a record (the IDs of its categories), which a
// query may name besides the fields.
constexpr u32 kCategoriesEntry = 0xFFFFFFFF;

// A type missing here is hidden by read(). One added here also needs its own case in valueOf() and
// write(), whose defaults treat a field as a string.
bool isShown(u32 type) {
  switch (type) {
    case kFieldTypeString:
    case kFieldTypeBoolean:
    case kFieldTypeInt32:
    case kFieldTypeReal:
    case kFieldTypeDate:
    case kFieldTypeStringEnum:
    case kFieldTypeInt64:
      return true;
    default:
      return false;
  }
}

// In lower case as the system's texts compare without case.
std::string lowerCase(const std::string& text) {
  CXString lower(text.c_str());
  lower.toLower();
  return lower.getUTF8String();
}

// The field's name in the process's language, else of language 0.
std::string nameOf(CFieldDefinition* definition) {
  CuerSilentScope unnamedIsNoError;
  // A failed, missing or empty name moves on to language 0. When the default language is 0
  // already, the same name is merely asked for twice. The empty string returned after both makes
  // read() hide the field.
  for (const unsigned language : {uiuGetModuleDefaultLanguage(), 0u}) {
    CXString name;
    int found = 0;
    if (definition->getName(language, &name, &found) && found && !name.isEmpty()) return name.getUTF8String();
  }
  return std::string();
}

// Whether the record holds a value of the field: an entry, not marked
// undefined.
bool holds(IRecord* record, u32 id) {
  int has = 0, undefined = 0;
  // The calls run from left to right and stop at the first that settles the matter. A failed call
  // counts as no value, so that valueOf() gives null for it.
  return !comFailed(record->hasFieldEntry(id, &has)) && has && !comFailed(record->isEntryUndefined(id, &undefined)) &&
         !undefined;
}

int badValue(const CWebFields::tField& field) {
  CXString name(field.name.c_str());
  return uerNoErrorParam(kwebErrBadValue, &name);
}

// Takes a text rather than a field, since the name may be one the user typed that fits no field,
// or the "#" form that checkQuery() builds.
int notShown(const std::string& name) {
  CXString text(name.c_str());
  return uerNoErrorParam(kwebErrNoSuchField, &text);
}

// A JSON number as an integer of the range [low, high], if it is one.
template <class Integer>
bool integerOf(const json& value, Integer* out) {
  // nlohmann::json counts unsigned numbers as integers too but keeps 3.0 as a floating-point
  // number: 3 passes here, 3.0 does not.
  if (value.is_number_integer()) {
    // Unsigned values are compared as unsigned, because 2^63 taken as a long long would turn
    // negative and pass under the upper limit. For an int, 3000000000 exceeds 2147483647 and is
    // refused.
    if (value.is_number_unsigned()) {
      const auto number = value.get<unsigned long long>();
      if (number > static_cast<unsigned long long>(std::numeric_limits<Integer>::max())) return false;
      *out = Integer(number);
      return true;
    }
    const auto number = value.get<long long>();
    // A signed number can miss the range at either end: for an int, -3000000000 lies below
    // -2147483648.
    if (number < static_cast<long long>(std::numeric_limits<Integer>::min()) ||
        number > static_cast<long long>(std::numeric_limits<Integer>::max())) {
      return false;
    }
    *out = Integer(number);
    return true;
  }
  return false;
}

}  // namespace

// The layout's fields replace those of an earlier call, which ends the pointers that find() and
// named() gave out before. A return of 0 can leave part of the fields in place, still unsorted, so
// the object is fit for use only after a return of 1.
int CWebFields::read(CLayout* layout) {
  m_fields.clear();
  m_hiddenNames.clear();
  CStdSet<_GUID> uids;
  CStdArray<_GUID> all;
  if (!layout->getFieldUIDs(0, &uids) || !uids.toArray(&all)) return 0;
  for (u32 index = 0; index < all.count; ++index) {
    tField field;
    field.uid = all.elements[index];
    u32 interpretation = 0;
    int editable = 0, byUser = 0;
    // One field without a definition, type or short ID fails the whole read: hidden names are
    // filed under the short ID, and values are read from records by it.
    if (!layout->getFieldDefinition(field.uid, &field.definition) || !field.definition->getFieldType(&field.type) ||
        !field.definition->getShortID(&field.shortID)) {
      return 0;
    }
    field.name = nameOf(field.definition);
    // A record's categories are the category calls' and searches'.
    if (!isShown(field.type) || field.name.empty() || field.uid == g_fidCategories) {
      // The short ID is the key because a query's condition carries that number and no name.
      m_hiddenNames[field.shortID] = field.name;
      continue;
    }
    {
      // Neither call decides whether the field is shown. The zeros set above stand unless the
      // calls replace them, and mean a field that the user may not edit.
      CuerSilentScope readAsDefault;
      field.definition->getValueInterpretation(&interpretation);
      field.definition->isEditable(&editable, &byUser);
    }
    // The interpretation counts for enumerations alone; a field of another type holds one value
    // whatever it says.
    field.multiple = field.type == kFieldTypeStringEnum && interpretation == kValueInterpretationMultipleValues;
    field.editable = editable && byUser;
    m_fields.push_back(std::move(field));
  }
  // The order is by bytes, capitals before small letters. It fixes the order of fields() and, for
  // names that differ in case alone, which one find() meets first.
  std::sort(m_fields.begin(), m_fields.end(), [](const tField& a, const tField& b) { return a.name < b.name; });
  return 1;
}

// The pointer leads into m_fields, so it holds until the next read() or the end of this object; a
// copy of the object has fields at other addresses.
const CWebFields::tField* CWebFields::find(const std::string& name) const {
  const std::string wanted = lowerCase(name);
  for (const tField& field : m_fields) {
    if (lowerCase(field.name) == wanted) return &field;
  }
  return nullptr;
}

const CWebFields::tField* CWebFields::find(const _GUID& uid) const {
  for (const tField& field : m_fields) {
    if (field.uid == uid) return &field;
  }
  return nullptr;
}

int CWebFields::named(const std::string& list, std::vector<const tField*>* chosen) const {
  chosen->clear();
  size_t start = 0;
  // The last name ends at list.size(), which puts start one past it and ends the loop. An empty
  // list makes one round with an empty name and so gives no fields and 1; "Title,,Date" skips the
  // gap in the same way.
  while (start <= list.size()) {
    const size_t end = std::min(list.find(',', start), list.size());
    std::string name = list.substr(start, end - start);
    // For a name of spaces alone, find_first_not_of gives npos and everything is erased. The next
    // line then computes npos + 1, which is 0, on a text already empty.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    start = end + 1;
    if (name.empty()) continue;
    const tField* field = find(name);
    if (!field) return notShown(name);
    // Comparing addresses is enough, as each field has one place in m_fields: "Title, TITLE" gives
    // one entry, where the first stood.
    if (std::find(chosen->begin(), chosen->end(), field) == chosen->end()) chosen->push_back(field);
  }
  return 1;
}

// Walks the query as a tree: a complex query passes when each of its parts passes this same
// method, a simple one when each of its conditions does. The first failure ends the walk, and its
// 0 is handed up through the levels.
int CWebFields::checkQuery(IQuery* query) const {
  CInterfacePtr<IComplexQuery> complex;
  {
    CuerSilentScope aSimpleQueryIsNoError;
    if (comFailed(query->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&complex)))) complex = nullptr;
  }
  if (complex) {
    unsigned parts = 0;
    if (comFailed(complex->countQueries(&parts))) return 0;
    for (unsigned index = 0; index < parts; ++index) {
      CInterfacePtr<IQuery> part;
      if (comFailed(complex->getIndQuery(index, &part)) || !part || !checkQuery(part)) return 0;
    }
    return 1;
  }
  unsigned conditions = 0;
  if (comFailed(query->countConditions(&conditions))) return 0;
  for (unsigned index = 0; index < conditions; ++index) {
    tQueryConditionType type = {};
    if (comFailed(query->getConditionType(index, &type))) return 0;
    // Conditions of categories and of thumbnails' likeness name no field
    // of a value the user reads.
    if (type != kQueryConditionField) continue;
    unsigned fieldID = 0, valueType = 0, valueLength = 0;
    if (comFailed(query->getCondition(index, nullptr, &fieldID, nullptr, nullptr, &valueType, nullptr, &valueLength,
                                      nullptr))) {
      return 0;
    }
    // read() keeps the categories out of m_fields, so without this line the check below would
    // refuse a query on them.
    if (fieldID == kCategoriesEntry) continue;
    const bool shown = std::any_of(m_fields.begin(), m_fields.end(),
                                   [fieldID](const tField& field) { return field.shortID == fieldID; });
    if (!shown) {
      // A hidden field of the layout is reported by its name, and an ID that the layout lacks by
      // its number: 57 becomes "#57".
      const auto named = m_hiddenNames.find(fieldID);
      return notShown(named == m_hiddenNames.end() ? "#" + std::to_string(fieldID) : named->second);
    }
  }
  return 1;
}

// For 1580605620, gmtime_r gives tm_year 120, tm_mon 1 and tm_mday 2; with 1900 and 1 added, the
// text is "2020-02-02T01:07:00Z". The largest unsigned value falls in the year 2106.
std::string CWebFields::isoDate(unsigned seconds) {
  const time_t when = time_t(seconds);
  struct tm utc = {};
  if (!gmtime_r(&when, &utc)) return std::string();
  // Room for six fields of any int, so that no value is cut short.
  char text[72];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

bool CWebFields::readIsoDate(const std::string& text, unsigned* seconds) {
  struct tm utc = {};
  char rest[8] = {};
  int read = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%7s", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                         &utc.tm_hour, &utc.tm_min, &utc.tm_sec, rest);
  // sscanf tells how many parts it read: 3 for a date, 6 with the time, 7 with text after it. The
  // length of 10 refuses a date with a broken time, such as "2020-02-02T". A seventh part other
  // than "Z", such as "+02:00", is refused rather than taken for UTC.
  const bool dateAlone = read == 3 && text.size() == 10;
  if (!dateAlone && !(read == 6 || (read == 7 && std::string(rest) == "Z"))) return false;
  // The month still counts from 1 here. A second of 60 passes, and timegm carries it into the next
  // minute; at 23:59:60 that changes the day, which the comparison below refuses.
  if (utc.tm_mon < 1 || utc.tm_mon > 12 || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 ||
      utc.tm_min > 59 || utc.tm_sec > 60) {
    return false;
  }
  const int month = utc.tm_mon, day = utc.tm_mday;
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  // timegm reads the fields as UTC, where mktime would take local time, and corrects utc in place:
  // 2021-02-30 comes back as 2 March and no longer matches the month and day kept above.
  const time_t when = timegm(&utc);
  // timegm moves a day past the month's end into the next month.
  if (utc.tm_mon != month - 1 || utc.tm_mday != day || when < 0 || when > time_t(0xFFFFFFFFu)) return false;
  *seconds = unsigned(when);
  return true;
}

// The first call passes no buffer and gets the count, the second fills that many IDs. With a count
// of 0 the second is skipped, and the result is an empty array for a field of several values, null
// for the others.
json CWebFields::enumerationOf(IRecord* record, const tField& field) {
  unsigned count = 0;
  CStdArray<int> ids;
  json names = json::array();
  if (comFailed(record->getIntegerArray(field.shortID, nullptr, &count)) || !ids.initialize(count) ||
      (count && comFailed(record->getIntegerArray(field.shortID, ids.elements, &count)))) {
    return json();
  }
  for (u32 index = 0; index < count; ++index) {
    CXString name;
    // An ID that yields no name is left out, so the array can be shorter than the stored list.
    if (field.definition->getStringEnumName(ids.elements[index], &name)) names.push_back(name.getUTF8String());
  }
  if (field.multiple) return names;
  return names.empty() ? json() : names.front();
}

// A missing value and a failed call both come out as null, with the error silenced, so a caller
// cannot tell them apart.
json CWebFields::valueOf(IRecord* record, const tField& field) {
  CuerSilentScope noValueIsNull;
  const u32 id = field.shortID;
  if (!holds(record, id)) return json();
  switch (field.type) {
    case kFieldTypeBoolean: {
      int value = 0;
      return comFailed(record->getBool(id, &value)) ? json() : json(value != 0);
    }
    case kFieldTypeInt32: {
      int value = 0;
      return comFailed(record->getInteger(id, &value)) ? json() : json(value);
    }
    case kFieldTypeInt64: {
      unsigned long long value = 0;
      // The record hands out the 64 bits as unsigned; the cast brings the sign back, so that all
      // bits set read as -1.
      return comFailed(record->getLongInteger(id, &value)) ? json() : json(static_cast<long long>(value));
    }
    case kFieldTypeReal: {
      double value = 0;
      // JSON has no number for infinity or NaN, so these become null.
      return comFailed(record->getReal(id, &value)) || !std::isfinite(value) ? json() : json(value);
    }
    case kFieldTypeDate: {
      unsigned value = 0;
      return comFailed(record->getDate(id, &value)) ? json() : json(isoDate(value));
    }
    case kFieldTypeStringEnum:
      return enumerationOf(record, field);
    default: {
      CXString text;
      return comFailed(record->getString(id, &text)) ? json() : json(text.getUTF8String());
    }
  }
}

json CWebFields::valuesOf(IRecord* record, const std::vector<const tField*>& chosen) {
  // Begun as an object so that an empty choice gives {} and not null.
  json values = json::object();
  for (const tField* field : chosen) values[field->name] = valueOf(record, *field);
  return values;
}

// All names are turned into IDs before the item is touched, so one unknown name leaves the item as
// it was.
int CWebFields::writeEnumeration(CItem* item, const tField& field, const json& value) {
  // A lone name is handled as an array of one: "Red" and ["Red"] write the same. Two names for a
  // field of one value are refused.
  const json names = value.is_array() ? value : json::array({value});
  if (!field.multiple && names.size() > 1) return badValue(field);
  CStdVector<int> known;
  if (!field.definition->getStringEnumIDs(&known)) return 0;
  CStdArray<int> ids;
  // Room for one ID per name is enough, because the inner loop stops at the first match.
  if (!ids.initialize(u32(names.size()))) return 0;
  u32 count = 0;
  for (const json& name : names) {
    if (!name.is_string()) return badValue(field);
    bool found = false;
    for (u32 index = 0; index < known.size() && !found; ++index) {
      CXString own;
      int id = 0;
      known.get(index, &id);
      found = field.definition->getStringEnumName(id, &own) &&
              own.compareTo(CXString(name.get<std::string>().c_str()), kStringCompareIgnoreCase) == 0;
      if (found) ids.elements[count++] = id;
    }
    if (!found) return badValue(field);
  }
  ids.count = count;
  CInterfacePtr<CStringEnumFieldValue> made;
  return CStringEnumFieldValue::newObject(field.definition, ids, &made) && item->setStringEnumValue(field.uid, made);
}

// Null is handled before the type is looked at, so it clears a field of any type. Otherwise the
// JSON kind must fit the field: the text "5" is no number, and 1 is no truth value.
int CWebFields::write(CItem* item, const tField& field, const json& value) {
  if (value.is_null()) return item->clearValue(field.uid);
  switch (field.type) {
    case kFieldTypeBoolean:
      return value.is_boolean() ? item->setBooleanValue(field.uid, value.get<bool>() ? 1 : 0) : badValue(field);
    case kFieldTypeInt32: {
      int number = 0;
      return integerOf(value, &number) ? item->setInt32Value(field.uid, number) : badValue(field);
    }
    case kFieldTypeInt64: {
      long long number = 0;
      return integerOf(value, &number) ? item->setInt64Value(field.uid, number) : badValue(field);
    }
    case kFieldTypeReal:
      // Integers are numbers too, so 3 is written as 3.0.
      return value.is_number() ? item->setRealValue(field.uid, value.get<double>()) : badValue(field);
    case kFieldTypeDate: {
      unsigned seconds = 0;
      return value.is_string() && readIsoDate(value.get<std::string>(), &seconds)
                 ? item->setDateValue(field.uid, seconds)
                 : badValue(field);
    }
    case kFieldTypeStringEnum:
      return writeEnumeration(item, field, value);
    default:
      return value.is_string() ? item->setStringValue(field.uid, CXString(value.get<std::string>().c_str()))
                               : badValue(field);
  }
}

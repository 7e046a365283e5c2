// The formula fields of a record table (VleTable.h): each add and update
// computes them into the record from the formula text of the field's
// additional properties, with the functions that read the fields of the
// record, of its host records in parent tables and of the current user.

#include "tables/VleTable.h"

#include <iterator>

#include "CGUIDUtils.h"
#include "common/ResultFlags.h"
#include "schema/CategoryIDs.h"
#include "common/EngineEvents.h"
#include "ExpressionParser.h"
#include "FourCharCode.h"
#include "FieldIdentifiers.h"
#include "IStringListTable.h"
#include "tables/SingleCondition.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "uiuDateTime.h"
#include "uiuLanguage.h"

namespace {

typedef CExpressionValue V;

// The four keys address entries in a field's additional properties pack: the formula text, the
// action on failure, the fallback text and the interpretation of the stored number.
constexpr unsigned kFormulaKey = "DFFm"_4cc;
constexpr unsigned kOnFailureKey = "DEFB"_4cc;
constexpr unsigned kFallbackKey = "FalV"_4cc;
constexpr unsigned kInterpretationKey = "fVlI"_4cc;
// Values of the on-failure entry. Any other value, including the 0 that longOf gives for a missing
// entry, leaves the record's old value in place.
constexpr int kClearOnFailure = 1;
constexpr int kFallbackOnFailure = 2;
// These three IDs stand for data that is not read as an ordinary field entry, so the read
// functions test for them before they ask the record with hasFieldEntry.
constexpr unsigned kRecordIDField = 0xFFFFFFFE;
constexpr unsigned kCatalogNameField = 0xFFFFFFFB;
constexpr unsigned kCategoriesField = 0xFFFFFFFF;
// Field types and the interpretations of integer and string-enumeration
// fields.
enum : unsigned { kText = 0, kBoolean = 1, kInteger = 2, kReal = 3, kDate = 4, kStringEnum = 7, kLongInteger = 9 };
// The numbers are compared with what the properties pack holds, so they can't be renumbered. 0 and
// 4 are treated alike, and a pack without the entry reads as 0, a plain integer.
enum : int { kPlainInteger = 0, kPlainInteger2 = 4, kDateOnly = 5, kTimeOfDay = 6, kSeveralValues = 7 };

// A missing pack, a missing key and a failed read all give 0, so callers can't tell them from a
// stored 0. Each use here treats 0 as the default case.
int longOf(IPack* properties, unsigned key) {
  int value = 0;
  return properties && ok(properties->getLong(key, &value)) ? value : 0;
}

// The text is returned only when the read succeeded; whatever a failed read may have left in it is
// dropped. An absent formula therefore looks the same as an empty one.
CXString textOf(IPack* properties, unsigned key) {
  CXString text;
  if (!properties || !ok(properties->getString(key, &text))) return CXString();
  return text;
}

// Writes `value` when the record held no entry or its old value (read by
// `read`) differs; *changed tells which.
template <class T, class Read, class Write>
int writeIfChanged(int has, Read&& read, const T& value, Write&& write, int* changed) {
  // An entry that exists but can't be read counts as changed. With has = 1, old 5 and new 5,
  // *changed becomes 0, but the value is still written below; the flag only decides whether the
  // callers copy the value onwards.
  T old{};
  *changed = !has || !read(&old) || !(old == value);
  return write(value);
}

}  // namespace

// What the formula functions of one evaluation read.
struct CVleTable::tFormulaFuncData {
  // The record being computed, which is also the one written to, so a formula sees the results of
  // fields computed earlier in the same run.
  IRecord* record;
  int id;
  CVleTable* table;
  // A reference, not a copy: the struct is built for one evaluation and must not outlive it.
  const CXString& tableName;
  CVleDatabase* database;
  unsigned version;
};

// Name, least and greatest number of arguments, and handler. The handlers read arguments[0]
// without checking the count, so the minimum of 1 must stay. The two handlers of CSingleCondition
// receive the same tFormulaFuncData pointer as user data, so a change to that struct concerns them
// too.
const tExpressionFunction CVleTable::g_functions[4] = {
    {"fieldvalue", 1, 2, CVleTable::fieldValueFunc},
    {"fieldhasvalue", 1, 1, CVleTable::fieldHasValueFunc},
    {"userfieldvalue", 1, 1, CSingleCondition::userFieldValueFunc},
    {"userfieldhasvalue", 1, 1, CSingleCondition::userFieldHasValueFunc},
};

// ---- Computing

int CVleTable::calculateFormulaFields(IRecord* target, IRecord* changes, int id, CStdSet<unsigned>* fields,
                                      IRecord** formulaValues) {
  // Collects the changed formula values for the caller. It stays null when the caller wants none,
  // and it is handed over only after the last field succeeded; on failure *formulaValues remains
  // null.
  CInterfacePtr<IRecord> values;
  if (formulaValues) {
    *formulaValues = nullptr;
    if (comFailed(createRecordInstance(&values))) return 0;
  }
  IMasterTable* const master = masterTable();
  if (!master) return uerNoError(kdbeErrTableClosed);
  CInterfacePtr<IMasterTable5> formulas;
  CStdSet<unsigned> all;
  if (comFailed(master->QueryInterface(IID_IMasterTable5, reinterpret_cast<void**>(&formulas))) || !formulas) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (!ok(formulas->getAllFormulaFields(tableName(), &all))) return 0;
  CStdSet<unsigned>::CIterator it;
  unsigned field = 0;
  if (!all.iterator(&it)) return 0;
  // Fields are computed in the order of the set, not by their dependencies. A formula that reads
  // another formula field gets what `target` holds at that moment: the new value if that field
  // came earlier, otherwise the old one.
  while (it.next(&field)) {
    // A null `fields` means every formula field of the table; otherwise only those in the set are
    // recomputed.
    if (fields && !fields->contains(field)) continue;
    if (!calculateFormulaField(target, changes, values, id, field)) return 0;
  }
  if (formulaValues) *formulaValues = values.detach();
  return 1;
}

// Evaluates one formula and stores its result. If the evaluation or the storing fails, the field's
// on-failure setting decides: clear the field, store the fallback text, or keep the old value. A
// return of 0 ends the whole calculation, whereas a formula error that was merely reported returns
// 1 so that the remaining fields are still computed.
int CVleTable::calculateFormulaField(IRecord* target, IRecord* changes, IRecord* values, int id, unsigned field) {
  CInterfacePtr<IPack> properties;
  if (!ok(masterTable()->getFieldAdditionalProperties(tableName(), field, &properties))) return 0;
  const CXString formula = textOf(properties, kFormulaKey);
  // A field without formula text is cleared, not left alone: the null value deletes its entry.
  if (formula.length() == 0) return setFieldValueInIRecords(target, changes, values, field, properties, V());
  tFormulaFuncData context{target, id, this, tableName(), m_database, m_version};
  CExpressionParser parser(g_functions, int(std::size(g_functions)), &context);
  const V result = parser.evaluate(formula);
  const char* message = nullptr;
  const int failed = result.getType() == V::kError;
  // The store call also runs for an error result, where setFieldValue returns 1 and writes
  // nothing. Hence the separate test of `failed`: without it an error would pass as success and
  // skip the on-failure handling.
  if (setFieldValueInIRecords(target, changes, values, field, properties, result) && !failed) return 1;
  switch (longOf(properties, kOnFailureKey)) {
    case kClearOnFailure:
      return setFieldValueInIRecords(target, changes, values, field, properties, V());
    case kFallbackOnFailure: {
      V fallback;
      const CXString text = textOf(properties, kFallbackKey);
      // Without fallback text the value stays null, so this case then acts like clearing.
      // Otherwise the text is converted to the field's type like any result, and if that fails the
      // calculation fails.
      if (text.length()) fallback.setString(text);
      return setFieldValueInIRecords(target, changes, values, field, properties, fallback);
    }
    default:
      break;
  }
  // The formula gave a value but it could not be stored, for example because it does not convert
  // to the field's type. With no on-failure action set, the old value stays and nothing is
  // reported.
  if (!failed) return 1;
  CXString name;
  if (!externalNameOf(field, &name)) return 0;
  result.isError(&message);
  dbeReportFailedWrite(CXString("Formula Field '") + name + "': " + CXString(message ? message : ""));
  return 1;
}

// Asks for the name in the module's default language first and falls back to language 0 if there
// is none.
int CVleTable::externalNameOf(unsigned field, CXString* name) {
  int found = 0;
  IMasterTable* const master = masterTable();
  if (!ok(master->getExternalName(tableName(), field, uiuGetModuleDefaultLanguage(), name, &found))) return 0;
  return found || ok(master->getExternalName(tableName(), field, 0, name, &found));
}

// Stores the value in `target` first and copies it to the other two records only if it differed
// there. `changes` and `formulaValues` thus receive just the formula fields whose value really
// moved, and both may be null.
int CVleTable::setFieldValueInIRecords(IRecord* target, IRecord* changes, IRecord* formulaValues, unsigned field,
                                       IPack* properties, const CExpressionValue& value) {
  int changed = 0, ignored = 0;
  if (!setFieldValue(target, field, properties, value, &changed)) return 0;
  if (!changed) return 1;
  return (!changes || setFieldValue(changes, field, properties, value, &ignored)) &&
         (!formulaValues || setFieldValue(formulaValues, field, properties, value, &ignored));
}

int CVleTable::setFieldValue(IRecord* record, unsigned field, IPack* properties, const CExpressionValue& value,
                             int* changed) {
  CuerSilentScope silent;
  *changed = 0;
  int has = 0;
  if (!ok(record->hasFieldEntry(field, &has))) return 0;
  // Null clears the field. Only the loss of an existing entry counts as a change, but putUndefined
  // is called in either case, so a change record that had no entry for the field still receives
  // the clearing.
  if (value.isNull()) {
    if (has && !ok(record->deleteEntry(field))) return 0;
    *changed = has;
    return ok(record->putUndefined(field));
  }
  // An error value is accepted without a write and with *changed at 0; calculateFormulaField deals
  // with the error itself.
  if (value.getType() == V::kError) return 1;
  IMasterTable* const master = masterTable();
  if (!master) return uerNoError(kdbeErrTableClosed);
  CXString name;
  tFieldType type;
  if (!ok(master->getField(tableName(), field, &name, &type))) return 0;
  return storeAsType(record, field, has, type, longOf(properties, kInterpretationKey), value, changed);
}

int CVleTable::storeAsType(IRecord* record, unsigned field, int has, const tFieldType& type, int interpretation,
                           const CExpressionValue& value, int* changed) {
  // toType signals failure by returning another type than the one asked for, so the type has to be
  // compared after each conversion.
  auto converted = [&](V::tValueType kind, V* out) {
    *out = value.toType(kind);
    return out->getType() == kind ? 1 : uerNoError(kdbeErrInternal);
  };
  auto readInteger = [&](int* old) { return ok(record->getInteger(field, old)); };
  auto writeInteger = [&](int number) { return ok(record->putInteger(field, number)); };
  V v;
  switch (type.type) {
    case kText: {
      if (!converted(V::kString, &v)) return 0;
      CXString old;
      // A missing or unreadable entry compares as empty text. Unlike in writeIfChanged, storing ""
      // in a field without an entry therefore counts as no change.
      if (has && !ok(record->getString(field, &old))) old = CXString();
      *changed = !(old == v.getString());
      return ok(record->putString(field, v.getString()));
    }
    case kBoolean:
      // Any nonzero number is stored as 1, so a result of 5 compares equal to a stored true and is
      // no change.
      return converted(V::kInteger, &v) &&
             writeIfChanged(
                 has, [&](int* old) { return ok(record->getBool(field, old)); }, int(v.getInt64() != 0),
                 [&](int flag) { return ok(record->putBool(field, flag)); }, changed);
    case kInteger:
      return storeInteger(interpretation, value, changed, has, readInteger, writeInteger);
    case kReal:
      return converted(V::kReal, &v) &&
             writeIfChanged(
                 has, [&](double* old) { return ok(record->getReal(field, old)); }, v.getFloat64(),
                 [&](double real) { return ok(record->putReal(field, real)); }, changed);
    case kDate: {
      if (!converted(V::kDate, &v)) return 0;
      int date = int(v.getDate());
      // Below version 12 the record holds dates in local time, while the expression value is in
      // UTC. readAsType makes the opposite conversion; the two version tests must stay in step or
      // dates shift on each pass.
      if (m_version < 12 && !oiuConvertDateToLocal(v.getDate(), &date)) return 0;
      return writeIfChanged(has, readInteger, date, writeInteger, changed);
    }
    case kStringEnum: {
      // A text names an entry of the list; any other text, and an integer,
      // is a value ID that the list must know.
      V text = value;
      int valueID = 0, known = 0;
      if (value.getType() != V::kInteger && !converted(V::kString, &text)) return 0;
      // Names are tried before numbers: if the list has an entry named "17" with the ID 3, the
      // text "17" stores 3. Only when no entry has that name is 17 itself taken as an ID.
      if (text.getType() == V::kString && findStringEnumValue(type.qualifier, text.getString(), &valueID)) {
        return writeIfChanged(has, readInteger, valueID, writeInteger, changed);
      }
      v = text.toType(V::kInteger);
      // Text that is neither an entry name nor a number returns 0, which starts the on-failure
      // handling. A number that the list does not know returns 1 below, with the record untouched
      // and *changed still 0.
      if (v.getType() != V::kInteger || !isStringEnumValue(type.qualifier, int(v.getInt64()), &known)) return 0;
      return !known || writeIfChanged(has, readInteger, int(v.getInt64()), writeInteger, changed);
    }
    case kLongInteger:
      return converted(V::kInteger, &v) &&
             writeIfChanged(
                 has, [&](unsigned long long* old) { return ok(record->getLongInteger(field, old)); },
                 static_cast<unsigned long long>(v.getInt64()),
                 [&](unsigned long long number) { return ok(record->putLongInteger(field, number)); }, changed);
    default:
      return 1;
  }
}

template <class Read, class Write>
int CVleTable::storeInteger(int interpretation, const CExpressionValue& value, int* changed, int has, Read&& read,
                            Write&& write) {
  V v;
  switch (interpretation) {
    case kPlainInteger:
    case kPlainInteger2:
      v = value.toType(V::kInteger);
      return v.getType() == V::kInteger ? writeIfChanged(has, read, int(v.getInt64()), write, changed)
                                        : uerNoError(kdbeErrInternal);
    case kDateOnly: {
      v = value.toType(V::kDateOnly);
      int year = 0;
      unsigned month = 0, day = 0, packed = 0;
      if (v.getType() != V::kDateOnly) return uerNoError(kdbeErrInternal);
      v.getDateOnly(&year, &month, &day);
      // The date is stored as one packed number, built from its year, month and day. If the
      // packing fails, nothing is written and the store fails.
      return uiuMakeDateOnly(year, month, day, &packed) && writeIfChanged(has, read, int(packed), write, changed);
    }
    case kTimeOfDay:
      v = value.toType(V::kTimeOnly);
      return v.getType() == V::kTimeOnly ? writeIfChanged(has, read, int(v.getTimeOnly()), write, changed)
                                         : uerNoError(kdbeErrInternal);
    default:
      return 1;
  }
}

// Keeps two answers apart: the return value is 0 only if the list itself can't be had, while
// *known tells whether the ID has an entry.
int CVleTable::isStringEnumValue(const CXString& listName, int valueID, int* known) {
  *known = 0;
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<IStringListTable> list;
  CXString text;
  int inLanguage = 0;
  if (!catalogDatabase(&catalog) || !ok(catalog->getStringListTable(listName, &list)) || !list) return 0;
  *known = ok(list->getEntryByID(valueID, 0, &text, &inLanguage));
  return 1;
}

// ---- Field references

int CVleTable::findField(tFormulaFuncData* context, const CExpressionValue& value, int* found, CXString* table,
                         CInterfacePtr<IRecord>& record, unsigned* field) {
  *found = 0;
  *table = context->tableName;
  // Table and record start as the formula's own and are replaced together only when the reference
  // leads to a host record.
  record = context->record;
  IMasterTable* const master = context->table->masterTable();
  if (!master) return uerNoError(kdbeErrTableClosed);
  // A number is a field ID in the formula's own table; host records can be reached only by text.
  // The cast to unsigned makes -2 and 4294967294 the same ID, kRecordIDField.
  if (value.getType() == V::kInteger) {
    *field = unsigned(value.getInt64());
    return ok(master->hasField(*table, *field, found));
  }
  const CXString text = value.toType(V::kString).getString();
  // The whole text is tried in the own table first, so a field there whose name contains a colon
  // wins over the reading as "table:field".
  if (!findFieldIn(master, *table, text, field, found)) return 0;
  const int colon = text.indexOf(':');
  if (*found || colon < 0) return 1;
  // The first colon divides the text: "A/B:x:y" means the field "x:y" in the table "A/B".
  const CXString named = text.substring(0, u32(colon));
  // Only an ancestor table holds a host record of this one.
  if (!context->tableName.startsWith(named + "/", kStringCompareExact)) return 1;
  if (!findFieldIn(master, named, text.substring(u32(colon) + 1, text.length()), field, found) || !*found) return 1;
  return context->table->hostRecordIn(master, named, record, table);
}

int CVleTable::findFieldIn(IMasterTable* master, const CXString& table, const CXString& text, unsigned* field,
                           int* found) {
  _GUID guid;
  CInterfacePtr<IMasterTable5> names;
  // Text that parses as a GUID is looked up as a global ID first. If no field has it, the text is
  // still tried as a name.
  if (CGUIDUtils::convertStringToGUID(text, &guid)) {
    if (!ok(master->getByGlobalID(table, guid, field, found))) return 0;
    if (*found) return 1;
  }
  if (comFailed(master->QueryInterface(IID_IMasterTable5, reinterpret_cast<void**>(&names))) || !names) {
    return uerNoError(kdbeErrNoInterface);
  }
  return ok(names->findFieldByName(table, text, field, found));
}

// Climbs from a record to its host in `ancestor`, one table level per turn. From "A/B/C" to "A" it
// reads the host ID in the C record, loads that record from "A/B", reads the host ID there and
// loads the record from "A". `record` and `table` advance together, since the host field is looked
// up in the table the record belongs to.
int CVleTable::hostRecordIn(IMasterTable* master, const CXString& ancestor, CInterfacePtr<IRecord>& record,
                            CXString* table) {
  CInterfacePtr<IDatabase> catalog;
  if (!catalogDatabase(&catalog)) return 0;
  while (!(*table == ancestor)) {
    unsigned hostField = 0;
    int found = 0, hostID = 0;
    const int slash = table->lastIndexOf('/');
    // Reaching a path without a slash before the ancestor was met means there is no further host,
    // so the climb fails instead of running on.
    if (slash < 0 || !ok(master->getByGlobalID(*table, g_fidHostItemID, &hostField, &found)) || !found ||
        !ok(record->getInteger(hostField, &hostID))) {
      return 0;
    }
    *table = table->substring(0, u32(slash));
    CInterfacePtr<ITable> parent;
    CInterfacePtr<IRecord> host;
    if (!ok(catalog->getTable(*table, &parent)) || !parent || !ok(parent->getRecord(hostID, nullptr, &host))) return 0;
    record = host;
  }
  return 1;
}

// ---- The functions "fieldvalue" and "fieldhasvalue"

void CVleTable::fieldValueFunc(CExpressionValue* result, const std::vector<CExpressionValue>& arguments,
                               void* userData) {
  auto* const context = static_cast<tFormulaFuncData*>(userData);
  CuerSilentScope silent;
  *result = V();
  int asText = 0;
  // The optional second argument asks for text instead of the raw value; any nonzero number counts
  // as yes.
  if (arguments.size() > 1) {
    const V flag = arguments[1].toType(V::kInteger);
    if (flag.getType() != V::kInteger) return result->setError("error in function fieldValue()");
    asText = flag.getInt64() != 0;
  }
  int found = 0;
  CXString table;
  CInterfacePtr<IRecord> record;
  unsigned field = 0;
  if (!findField(context, arguments[0], &found, &table, record, &field)) {
    return result->setError("error in function fieldValue()");
  }
  // A reference that names no field gets its own message, distinct from a lookup that failed.
  if (!found) return result->setError("field not found");
  if (!context->table->readFieldValue(context, table, record, field, asText, result)) {
    return result->setError("error in function fieldValue()");
  }
  // Types that readFieldValue left in their own form are turned into text here. Null stays null,
  // so a formula can still tell a field without an entry from one with empty text.
  if (asText && !result->isNull() && result->getType() != V::kError && result->getType() != V::kString) {
    *result = result->toType(V::kString);
  }
}

void CVleTable::fieldHasValueFunc(CExpressionValue* result, const std::vector<CExpressionValue>& arguments,
                                  void* userData) {
  auto* const context = static_cast<tFormulaFuncData*>(userData);
  CuerSilentScope silent;
  int found = 0, has = 0;
  CXString table;
  CInterfacePtr<IRecord> record;
  unsigned field = 0;
  if (!findField(context, arguments[0], &found, &table, record, &field)) {
    return result->setError("error in function fieldHasValue()");
  }
  if (!found) return result->setError("field not found");
  if (field == kRecordIDField || field == kCatalogNameField) {
    has = 1;
  } else if (field == kCategoriesField) {
    CCategoryIDs categories;
    CStdSet<int> ids;
    int removed = 0;
    if (!context->table->existingCategories(record, &categories, &removed) || !categories.getIDs(&ids)) {
      return result->setError("error in function fieldHasValue()");
    }
    // Only categories that still exist count, as reported by existingCategories.
    has = !ids.isEmpty();
  } else if (!ok(record->hasFieldEntry(field, &has))) {
    return result->setError("error in function fieldHasValue()");
  }
  result->setInt64(has);
}

int CVleTable::readFieldValue(tFormulaFuncData* context, const CXString& table, IRecord* record, unsigned field,
                              int asText, CExpressionValue* result) {
  if (field == kRecordIDField) {
    result->setInt64(context->id);
    return 1;
  }
  if (field == kCatalogNameField) {
    CInterfacePtr<IDatabase> catalog;
    CXString name;
    if (!catalogDatabase(&catalog) || !ok(catalog->getName(&name))) return 0;
    result->setString(name);
    return 1;
  }
  if (field == kCategoriesField) return categoriesText(record, asText, result);
  int has = 0;
  if (!ok(record->hasFieldEntry(field, &has))) return 0;
  // Without an entry the call succeeds and leaves the result null, as fieldValueFunc set it.
  if (!has) return 1;
  CXString name;
  tFieldType type;
  CInterfacePtr<IPack> properties;
  IMasterTable* const master = masterTable();
  if (!ok(master->getField(table, field, &name, &type)) ||
      !ok(master->getFieldAdditionalProperties(table, field, &properties))) {
    return 0;
  }
  return readAsType(record, field, type, longOf(properties, kInterpretationKey), asText, result);
}

int CVleTable::categoriesText(IRecord* record, int asText, CExpressionValue* result) {
  CCategoryIDs categories;
  CStdSet<int> ids;
  int removed = 0;
  if (!existingCategories(record, &categories, &removed) || !categories.getIDs(&ids)) return 0;
  CXString text;
  CStdSet<int>::CIterator it;
  int id = 0;
  if (asText) {
    if (!ids.iterator(&it)) return 0;
    while (it.next(&id)) {
      if (!appendCategoryPath(id, &text)) return 0;
      // The separator follows each path, the last one included: two categories give
      // "first\rsecond\r".
      text += "\r";
    }
  }
  result->setString(text);
  return 1;
}

int CVleTable::readAsType(IRecord* record, unsigned field, const tFieldType& type, int interpretation, int asText,
                          CExpressionValue* result) {
  int number = 0;
  switch (type.type) {
    case kText: {
      CXString text;
      if (!ok(record->getString(field, &text))) return 0;
      result->setString(text);
      return 1;
    }
    case kBoolean:
      if (!ok(record->getBool(field, &number))) return 0;
      result->setInt64(number != 0);
      return 1;
    case kInteger:
      if (!ok(record->getInteger(field, &number))) return 0;
      // With any other interpretation none of the three lines applies and the result stays null.
      if (interpretation == kPlainInteger || interpretation == kPlainInteger2) result->setInt64(number);
      if (interpretation == kDateOnly) result->setDateOnly(unsigned(number));
      if (interpretation == kTimeOfDay) result->setTimeOnly(unsigned(number));
      return 1;
    case kReal: {
      double real = 0;
      if (!ok(record->getReal(field, &real))) return 0;
      result->setFloat64(real);
      return 1;
    }
    case kDate: {
      if (!ok(record->getInteger(field, &number))) return 0;
      int utc = number;
      if (m_version < 12 && !oiuConvertDateToUTC(unsigned(number), &utc)) return 0;
      result->setDate(unsigned(utc));
      return 1;
    }
    case kStringEnum:
      return readStringEnum(record, field, type, interpretation, asText, result);
    case kLongInteger: {
      unsigned long long wide = 0;
      if (!ok(record->getLongInteger(field, &wide))) return 0;
      result->setInt64(static_cast<int64>(wide));
      return 1;
    }
    default:
      return 1;
  }
}

int CVleTable::readStringEnum(IRecord* record, unsigned field, const tFieldType& type, int interpretation, int asText,
                              CExpressionValue* result) {
  std::vector<int> values(1);
  if (interpretation == kSeveralValues) {
    unsigned count = 0;
    // The first call, without a buffer, asks for the count and the second fetches the values. The
    // resize afterwards trims the vector to the count the second call reported.
    if (!ok(record->getIntegerArray(field, nullptr, &count))) return 0;
    values.resize(count);
    if (count && !ok(record->getIntegerArray(field, values.data(), &count))) return 0;
    values.resize(count);
  } else if (!ok(record->getInteger(field, &values[0]))) {
    return 0;
  }
  if (!asText) {
    // As a number, a field with several values yields only its first one, and 0 if it has none.
    result->setInt64(values.empty() ? 0 : values[0]);
    return 1;
  }
  CInterfacePtr<IDatabase> catalog;
  CInterfacePtr<IStringListTable> list;
  if (!catalogDatabase(&catalog) || !ok(catalog->getStringListTable(type.qualifier, &list)) || !list) return 0;
  CXString joined;
  for (size_t i = 0; i < values.size(); ++i) {
    CXString text;
    int inLanguage = 0;
    // The entry's text is sought in the module's default language, then in language 0. An ID found
    // in neither makes the whole read fail, even if the other values have texts.
    if (!ok(list->getEntryByID(values[i], uiuGetModuleDefaultLanguage(), &text, &inLanguage)) &&
        !ok(list->getEntryByID(values[i], 0, &text, &inLanguage))) {
      return 0;
    }
    // Values are joined by commas without spaces: entries "Red" and "Blue" give "Red,Blue", and no
    // values give an empty text.
    joined += (i ? CXString(",") : CXString()) + text;
  }
  result->setString(joined);
  return 1;
}

// The record table's query text and query log (VleTable.h): the readable
// form of a query, for people reading "Queries.log", which gets one line for
// each search that ran out of its time limit. The text is not parsed back.

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CStringUtils.h"
#include "schema/FieldTypeCodes.h"
#include "FourCharCode.h"
#include "IComponentRegistry.h"
#include "ModuleIdentity.h"
#include "tables/ProblemLog.h"
#include "tables/VleTable.h"
#include "comRegistry.h"
#include "upsString.h"

namespace {

constexpr unsigned kCategoryFlagsAbove = 2;
constexpr unsigned kCategoryFlagsBelow = 4;
constexpr unsigned kCategoryFlagsRelated = 8;
constexpr unsigned kFlagDateAndTime = 1;

CXString operatorText(tQueryBoolOperation operation) { return operation == kQueryAnd ? "&& " : "|| "; }

bool takesNoValue(tQueryFindOperation operation) {
  return operation == kQueryFindHasNoValue || operation == kQueryFindHasValue;
}

bool matchesText(tQueryFindOperation operation) {
  return operation == kQueryFindBeginsWith || operation == kQueryFindContains || operation == kQueryFindNotContains;
}

// The bytes of a condition's value, zero-padded so that a value shorter
// than its item type reads as zeros rather than past its end.
struct tValueBytes {
  std::vector<unsigned char> bytes;
  unsigned size = 0;

  template <class Value>
  Value read() const {
    Value value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }
};

CXString guidText(const _GUID& guid) {
  char text[kcomGUIDTextSize] = {};
  com_getComponentRegistryInterface()->GUIDtoString(guid, text);
  return text;
}

CXString realText(double value) {
  unsigned char pascal[256] = {};
  char text[256] = {};
  upsDouble2PStr(4, pascal, value);
  upsPStr2CStr(pascal, sizeof text, text);
  return text;
}

// A date value: the universal date and time, or the date alone.
CXString dateText(unsigned seconds, unsigned flags) {
  CXString text;
  CStringUtils::formatDateTimeUniversal(seconds, &text);
  const int blank = text.indexOf(' ');
  if (!(flags & kFlagDateAndTime) && blank >= 0) text = text.substring(0, u32(blank));
  return text;
}

CXString valueText(unsigned itemType, const tValueBytes& value, unsigned fieldType, unsigned flags) {
  switch (itemType) {
    case "Long"_4cc:
      return fieldType == kFieldCodeDate ? dateText(value.read<unsigned>(), flags) : CXString(value.read<int>());
    case "Shrt"_4cc:
      return CXString(int(value.read<short>()));
    case "Lo64"_4cc:
      return CXString(value.read<long long>());
    case "Bool"_4cc: {
      bool set = false;
      for (unsigned i = 0; i < value.size; ++i) set = set || value.bytes[i] != 0;
      return set ? "TRUE" : "FALSE";
    }
    case "Dble"_4cc:
      return realText(value.read<double>());
    case "Byte"_4cc: {
      CXString text;
      text.Format("BINARY (%d bytes)", int(value.size));
      return text;
    }
    case "UChr"_4cc: {
      CXString text;
      text.append(reinterpret_cast<const unsigned short*>(value.bytes.data()), value.size / 2);
      return CXString("'") + text + "'";
    }
    case "text"_4cc: {
      CXString text;
      text.setChars(reinterpret_cast<const char*>(value.bytes.data()), value.size, static_cast<const char*>(nullptr));
      return CXString("'") + text + "'";
    }
    case "gUid"_4cc:
      return guidText(value.read<_GUID>());
    default:
      return CXString();
  }
}

}  // namespace

void CVleTable::appendFindOpString(tQueryFindOperation operation, CXString* out) {
  static const char* const kSymbols[] = {
      "^ ", "? ", "!? ", "< ", "<= ", "== ", "!= ", ">= ", "> ", "~ ", "!~ ", "!*", "*"};
  if (unsigned(operation) < std::size(kSymbols)) *out += kSymbols[operation];
}

int CVleTable::getQueryString_locked(IQuery* query, int operatorWanted, tQueryBoolOperation operation, CXString* out) {
  CInterfacePtr<IComplexQuery> complex;
  if (!comFailed(query->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&complex))) && complex) {
    return appendComplexQueryText(complex, operatorWanted, operation, out);
  }
  tQueryType special = kQueryOrdinary;
  unsigned count = 0;
  if (comFailed(query->getSpecial(&special)) || comFailed(query->countConditions(&count))) return 0;
  if (special == kQueryFindAll || (special != kQueryFindNone && count == 0)) {
    *out += "ALL";
    return 1;
  }
  if (special == kQueryFindNone) {
    *out += "NOTHING";
    return 1;
  }
  for (unsigned i = 0; i < count; ++i) {
    tQueryConditionType type = kQueryConditionField;
    if (comFailed(query->getConditionType(i, &type))) return 0;
    if (i > 0) *out += " ";
    const int withOperator = i > 0 || operatorWanted;
    // Thumbnail conditions have no text.
    if (type == kQueryConditionField && !appendPlainConditionText(query, int(i), withOperator, out)) return 0;
    if (type == kQueryConditionCategory && !appendCategoryConditionText(query, int(i), withOperator, out)) return 0;
  }
  return 1;
}

int CVleTable::appendComplexQueryText(IComplexQuery* query, int operatorWanted, tQueryBoolOperation operation,
                                      CXString* out) {
  unsigned count = 0;
  if (comFailed(query->countQueries(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IQuery> part;
    tQueryBoolOperation partOperation = operation;
    if (comFailed(query->getIndQuery(i, &part)) || (i > 0 && comFailed(part->getBoolOp(&partOperation)))) return 0;
    if (i > 0 || operatorWanted) *out += operatorText(partOperation);
    *out += "(";
    if (!getQueryString_locked(part, 0, kQueryOr, out)) return 0;
    *out += ") ";
  }
  return 1;
}

int CVleTable::appendPlainConditionText(IQuery* query, int index, int withOperator, CXString* out) {
  unsigned fieldID = 0, itemType = 0, flags = 0;
  CXString table, name, externalName;
  tQueryBoolOperation boolOperation = kQueryOr;
  tQueryFindOperation operation = kQueryFindEqual;
  tValueBytes value;
  if (comFailed(query->getCondition(unsigned(index), &boolOperation, &fieldID, &table, &operation, &itemType, nullptr,
                                    &value.size, &flags))) {
    return 0;
  }
  if (withOperator) *out += operatorText(boolOperation);
  tFieldType type;
  int found = 0;
  IMasterTable* master = masterTable();
  if (!master || comFailed(master->getField(table, fieldID, &name, &type))) return 0;
  if (comFailed(master->getExternalName(table, fieldID, getModuleDefaultLanguage(), &externalName, &found)) || !found) {
    if (comFailed(master->getExternalName(table, fieldID, 0, &externalName, &found))) found = 0;
  }
  *out += CXString("'") + (found ? externalName : name) + "' ";
  appendFindOpString(operation, out);
  if (takesNoValue(operation) || value.size == 0) return 1;
  // The largest fixed-size item, so that a short value reads as zeros.
  constexpr unsigned kLargestFixedItem = sizeof(_GUID);
  value.bytes.assign(std::max(value.size, kLargestFixedItem), 0);
  unsigned capacity = value.size;
  if (comFailed(query->getCondition(unsigned(index), nullptr, nullptr, nullptr, nullptr, &itemType, value.bytes.data(),
                                    &capacity, nullptr))) {
    return 0;
  }
  value.size = std::min(value.size, capacity);
  *out += valueText(itemType, value, type.type, flags);
  return 1;
}

int CVleTable::appendCategoryConditionText(IQuery* query, int index, int withOperator, CXString* out) {
  CInterfacePtr<IQuery> subQuery;
  CStdSet<int> ids;
  CXString text;
  tQueryBoolOperation boolOperation = kQueryOr;
  tQueryFindOperation operation = kQueryFindEqual;
  unsigned flags = 0;
  if (comFailed(query->getCategoryCondition(unsigned(index), &boolOperation, nullptr, nullptr, nullptr, &operation,
                                            &subQuery, &ids, &text, &flags))) {
    return 0;
  }
  if (withOperator) *out += operatorText(boolOperation);
  *out += "Categories ";
  appendFindOpString(operation, out);
  if (takesNoValue(operation)) return 1;
  if (subQuery) {
    *out += "(";
    const int ok = getQueryString_locked(subQuery, 0, kQueryOr, out);
    *out += ")";
    return ok;
  }
  if (!text.isEmpty() && (ids.size() == 0 || matchesText(operation))) {
    *out += CXString("'") + text + "'";
    return 1;
  }
  *out += "':";
  if (flags & kCategoryFlagsAbove) *out += "A";
  if (flags & kCategoryFlagsBelow) *out += (flags & kCategoryFlagsRelated) ? "BR" : "B";
  if (flags & (kCategoryFlagsAbove | kCategoryFlagsBelow | kCategoryFlagsRelated)) *out += " ";
  CStdSet<int>::CIterator each;
  each.initialize(ids);
  int id = 0;
  for (unsigned i = 0; each.next(&id); ++i) *out += (i > 0 ? CXString(" ") : CXString()) + CXString(id);
  int ok = 1;
  if (ids.size() == 1) {
    *out += ":";
    ok = appendCategoryPath(id, out);
  } else {
    *out += ":";
  }
  *out += "'";
  return ok;
}

int CVleTable::appendCategoryPath(int id, CXString* out) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  IMasterTable* master = masterTable();
  if (!master || comFailed(master->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories))) ||
      !categories) {
    return uerNoError(kdbeErrNoInterface);
  }
  // From the category up to the top; a damaged tree that loops ends where
  // a category comes round again.
  std::vector<CXString> names;
  std::set<int> seen;
  for (int current = id; current != 0 && seen.insert(current).second;) {
    CXString name;
    int parent = 0;
    if (comFailed(categories->getCategoryInfo(current, &parent, nullptr, nullptr, &name))) return 0;
    name.replaceAllSubstrings(":", "::");
    names.push_back(name);
    current = parent;
  }
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    *out += (name == names.rbegin() ? CXString() : CXString(":")) + *name;
  }
  return 1;
}

int CVleTable::getWordIndexRangeQueryStringValue(IQuery* query, int index, unsigned valueSize, CXString* out) {
  constexpr unsigned kLocalBufferSize = 128;
  unsigned short local[kLocalBufferSize / 2] = {};
  std::vector<unsigned short> allocated;
  unsigned short* units = local;
  if (valueSize >= kLocalBufferSize) {
    allocated.assign(valueSize / 2 + 1, 0);
    units = allocated.data();
  }
  unsigned itemType = 0, capacity = valueSize;
  if (comFailed(query->getCondition(unsigned(index), nullptr, nullptr, nullptr, nullptr, &itemType,
                                    reinterpret_cast<unsigned char*>(units), &capacity, nullptr))) {
    return 0;
  }
  *out = CXString();
  out->append(units, std::min(valueSize, capacity) / 2);
  return 1;
}

int CVleTable::logSearchQuery_locked(double startTime, IQuery* query, tQueryMode mode, IIDList* list) {
  unsigned error = 0;
  uerGetError(&error);
  if (error != unsigned(kdbeErrSearchNotCompleted)) return 1;
  CuerSilentScope silent;
  CXString queryText = mode == kQueryIn ? "IN " : mode == kQueryExtend ? "EXTEND " : "", catalog;
  int ok = 1, count = 0;
  if (!query) {
    queryText += "ALL";
  } else if (!getQueryString_locked(query, 0, kQueryOr, &queryText)) {
    ok = 0;
  }
  if (ok) {
    ok = m_database->getName_func(&catalog);
    if (!list || comFailed(list->countIDs(&count))) ok = 0;
  }
  static CProblemLog log("Queries.log");
  log.append(CProblemLog::line(startTime, {CXString(count) + " found", catalog, tableName(), queryText}));
  return ok;
}

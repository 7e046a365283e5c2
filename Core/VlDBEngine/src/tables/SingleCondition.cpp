// One condition of a query (SingleCondition.h): reading it out of the
// query, the keys of its index lookups, its words and the reference values
// of thumbnail conditions.

#include "tables/SingleCondition.h"

#include <algorithm>
#include <cstring>

#include "CStdSet.h"
#include "FourCharCode.h"
#include "IComponentRegistry.h"
#include "IRecord.h"
#include "indexes/StringIndexKeys.h"
#include "common/VlDBEngineErrors.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

// The last second of a day, for the end of a date-only range.
constexpr unsigned kLastSecondOfDay = 86399;

// A block from ommNewPtr, freed when the owner goes.
struct tPtrBlock {
  void* block = nullptr;
  ~tPtrBlock() {
    if (block) ommDisposePtr(block);
  }
};

template <class Value>
Value readBytes(const unsigned char* bytes) {
  // Copying the bytes out works at any alignment and needs no object of type Value in the buffer.
  // The caller must have made sure that at least sizeof(Value) bytes are there.
  Value value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

CSingleCondition::CSingleCondition() = default;

CSingleCondition::~CSingleCondition() {
  // The handle is a raw one that takeValue allocates, so it has to be released by hand, unlike the
  // interface pointers. Copying is deleted, so no second owner can free it again.
  if (m_binaryValue) ommDisposeHdl(m_binaryValue);
}

// ---- Reading the query

int CSingleCondition::init(CVleDatabase* database, ITableBrowsing* table, ITempFile* tempFile, IQuery* query,
                           int index) {
  m_table = table;
  m_tempFile = tempFile;
  m_database = database;
  tQueryConditionType type = kQueryConditionField;
  // Leaving here skips the mapping below, which loses nothing on a new condition: its operation is
  // still equal, which has no entry in the mapping.
  if (comFailed(query->getConditionType(unsigned(index), &type))) return 0;
  m_conditionType = type;
  int ok = 0;
  switch (type) {
    case kQueryConditionField:
      ok = readPlainCondition(index, query);
      break;
    case kQueryConditionCategory:
      ok = readCategoryCondition(index, query);
      break;
    case kQueryConditionThumbnail:
      ok = readThumbnailCondition(index, query);
      break;
    case kQueryConditionThumbnailReference:
      ok = readThumbnailCondition_RR(index, query);
      break;
    default:
      ok = uerNoError(kdbeErrOutOfRange);
      break;
  }
  // This must follow the reading: readPlainCondition and readCategoryCondition test for the
  // not-equal and not-contains operations, which no longer exist after the mapping.
  mapFindOperation();
  return ok;
}

void CSingleCondition::mapFindOperation() {
  struct tMapping {
    tQueryFindOperation from;
    tQueryFindOperation to;
  };
  // A test for "less than 5" becomes "not (at least 5)": the operation turns into greater-or-equal
  // and m_negated into 1, so the key lookups need only the positive forms. No target form is
  // itself a source form, so one replacement is enough.
  static constexpr tMapping kNegatedForms[] = {{kQueryFindNotContains, kQueryFindContains},
                                               {kQueryFindLess, kQueryFindGreaterOrEqual},
                                               {kQueryFindNotEqual, kQueryFindEqual},
                                               {kQueryFindGreater, kQueryFindLessOrEqual},
                                               {kQueryFindNotSimilar, kQueryFindSimilar}};
  for (const tMapping& mapping : kNegatedForms) {
    if (m_findOperation == mapping.from) {
      m_findOperation = mapping.to;
      m_negated = 1;
      return;
    }
  }
}

int CSingleCondition::readPlainCondition(int index, IQuery* query) {
  // The size goes in as the buffer's capacity and comes back as the size of the value.
  unsigned itemType = 0, size = kValueBufferSize;
  alignas(8) unsigned char firstRead[kValueBufferSize] = {};
  unsigned char* bytes = firstRead;
  if (comFailed(query->getCondition(unsigned(index), &m_boolOperation, &m_fieldID, &m_tableName, &m_findOperation,
                                    &itemType, bytes, &size, &m_flags))) {
    return 0;
  }
  tPtrBlock large;
  // A value of 123 bytes is used from the first buffer; from 124 on, the first buffer may not hold
  // all of it, so it is read again into a block of the reported size.
  if (size >= kValueBufferSize) {
    if (!ommNewPtr(size, &large.block)) return 0;
    bytes = static_cast<unsigned char*>(large.block);
    // The second read gets its own size variable, so that `size` still tells how large the block
    // is when the two are compared.
    unsigned capacity = size;
    // The first read already filled the operation, field, table and flags, so only the item type
    // and the bytes are asked for again.
    if (comFailed(query->getCondition(unsigned(index), nullptr, nullptr, nullptr, nullptr, &itemType, bytes, &capacity,
                                      nullptr))) {
      return 0;
    }
    // The value may have changed between the reads: never past the buffer.
    size = std::min(size, capacity);
  }
  // The field check runs only once the value has been taken, because it compares the value kind
  // set by takeValue with the field's type.
  if (size > 0) return takeValue(itemType, bytes, size) && checkQueryValueType();
  // From here on the value has no bytes. A "UChr" item with equal or not-equal means a comparison
  // with the empty text; otherwise only the has-value operations can do without a value, and for
  // those the kind stays kValueNone until checkQueryValueType picks one.
  if (itemType == "UChr"_4cc && (m_findOperation == kQueryFindEqual || m_findOperation == kQueryFindNotEqual)) {
    m_textValue = CXString();
    m_valueKind = kValueText;
  } else if (m_findOperation != kQueryFindHasNoValue && m_findOperation != kQueryFindHasValue) {
    return uerNoError(kdbeErrOutOfRange);
  }
  return checkQueryValueType();
}

int CSingleCondition::takeValue(unsigned itemType, const unsigned char* bytes, unsigned size) {
  struct tItemKind {
    unsigned itemType;
    unsigned minimumSize;
    tValueKind kind;
  };
  // The second column is the least number of bytes the item needs. The types with 0 take whatever
  // length they are given.
  static constexpr tItemKind kKinds[] = {
      {"Long"_4cc, 4, kValueInteger}, {"Shrt"_4cc, 2, kValueInteger}, {"Bool"_4cc, 1, kValueBoolean},
      {"UChr"_4cc, 0, kValueText},    {"text"_4cc, 0, kValueText},    {"Dble"_4cc, 8, kValueReal},
      {"Byte"_4cc, 0, kValueBinary},  {"Lo64"_4cc, 8, kValueInt64},   {"gUid"_4cc, 16, kValueGUID}};
  const tItemKind* found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                        [&](const tItemKind& entry) { return entry.itemType == itemType; });
  // This check keeps the fixed-size reads below inside the buffer: a "Long" of 3 bytes is refused,
  // while one of 6 bytes passes and has its first 4 read.
  if (found == std::end(kKinds) || size < found->minimumSize) return uerNoError(kdbeErrOutOfRange);
  m_valueKind = found->kind;
  switch (itemType) {
    case "Long"_4cc:
      m_integerValue = readBytes<int>(bytes);
      break;
    case "Shrt"_4cc:
      // The value is read as signed and widened, so the bytes FF FF give -1 and not 65535.
      m_integerValue = readBytes<short>(bytes);
      break;
    case "Bool"_4cc:
      // A boolean may come in any width. It is true as soon as one byte is not zero, so 00 01
      // gives 1 in either byte order.
      m_integerValue = std::any_of(bytes, bytes + size, [](unsigned char byte) { return byte != 0; }) ? 1 : 0;
      break;
    case "UChr"_4cc:
      m_textValue = CXString();
      // The size is in bytes and the text in 16-bit units, so an odd last byte is dropped: 7 bytes
      // give 3 units.
      m_textValue.append(reinterpret_cast<const unsigned short*>(bytes), size / 2);
      break;
    case "text"_4cc:
      // Text items hold UTF-8, as everywhere in packs.
      m_textValue.setChars(reinterpret_cast<const char*>(bytes), size, static_cast<const char*>(nullptr));
      break;
    case "Dble"_4cc:
      m_realValue = readBytes<double>(bytes);
      break;
    case "Byte"_4cc:
      // The condition owns this handle from here on and the destructor frees it. The block is
      // reached through one more dereference.
      if (!ommNewHdl(size, 0, &m_binaryValue)) return 0;
      std::memcpy(*m_binaryValue, bytes, size);
      break;
    case "Lo64"_4cc:
      m_int64Value = readBytes<long long>(bytes);
      break;
    // Only "gUid" gets here, since the table lookup has already refused unknown item types.
    default:
      m_guidValue = readBytes<_GUID>(bytes);
      break;
  }
  return 1;
}

// The value comes from one of three sources, tried in this order: a sub-query, a text, or a set of
// category IDs.
int CSingleCondition::readCategoryCondition(int index, IQuery* query) {
  CInterfacePtr<IQuery> subQuery;
  CStdSet<int> ids;
  m_textValue = CXString();
  if (comFailed(query->getCategoryCondition(unsigned(index), &m_boolOperation, &m_tableName, &m_categoryTableName,
                                            &m_relationTableName, &m_findOperation, &subQuery, &ids, &m_textValue,
                                            &m_flags))) {
    return 0;
  }
  if (subQuery) return searchSubQuery(subQuery);
  // When the query gives both IDs and a text, the IDs win, except for operations that need a text
  // to match. IDs 4 and 9 with the text "Red" are searched as IDs for equal, but as "Red" for
  // contains.
  const bool findsByIDs = ids.size() > 0 && m_findOperation != kQueryFindBeginsWith &&
                          m_findOperation != kQueryFindContains && m_findOperation != kQueryFindNotContains;
  if (!m_textValue.isEmpty() && !findsByIDs) {
    m_valueKind = kValueText;
    return 1;
  }
  // With neither a text nor IDs the condition still gets a list, an empty one, and counts as read.
  if (!newIDList(&m_categoryIDs)) return 0;
  CStdSet<int>::CIterator each;
  each.initialize(ids);
  for (int id = 0; each.next(&id);) {
    if (comFailed(m_categoryIDs->addID(id, nullptr, nullptr))) return 0;
  }
  m_valueKind = kValueIDList;
  return 1;
}

int CSingleCondition::newIDList(IIDList** list) {
  if (!m_tempFile) return uerNoError(kdbeErrNoInterface);
  return !comFailed(m_tempFile->createIDListFile(list));
}

// The sub-query names its own table, which may differ from the one this condition belongs to, so
// the search runs on that table's browsing interface and leaves its results in m_categoryIDs.
int CSingleCondition::searchSubQuery(IQuery* subQuery) {
  CXString name;
  CInterfacePtr<ITable> table;
  CInterfacePtr<ITableBrowsingPrivate> browsing;
  if (comFailed(subQuery->getTable(&name)) || !m_database->getTable(name, &table)) return 0;
  if (comFailed(table->QueryInterface(IID_ITableBrowsingPrivate, reinterpret_cast<void**>(&browsing))) || !browsing) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (!newIDList(&m_categoryIDs) || comFailed(browsing->search_alreadyLocked(subQuery, m_categoryIDs))) return 0;
  // The flag is added to those read from the query, so the options for categories above and below
  // stay in force.
  m_flags |= kFlagFromSubQuery;
  m_valueKind = kValueIDList;
  return 1;
}

int CSingleCondition::readThumbnailCondition(int index, IQuery* query) {
  if (comFailed(query->getThumbnailCondition(unsigned(index), &m_boolOperation, &m_meanFieldID, &m_deviationFieldID,
                                             &m_tableName, &m_findOperation, &m_meanValue, &m_deviationValue,
                                             &m_meanRange, &m_deviationRange, &m_flags))) {
    return 0;
  }
  // Both ranges are widths, so 0 is allowed and a negative one is refused.
  return m_meanRange < 0 || m_deviationRange < 0 ? uerNoError(kdbeErrOutOfRange) : 1;
}

// Only the reference is stored here. The record is looked up later, in
// getThumbnailReferenceValues.
int CSingleCondition::readThumbnailCondition_RR(int index, IQuery* query) {
  if (comFailed(query->getThumbnailCondition_RecordReference(
          unsigned(index), &m_boolOperation, &m_meanFieldID, &m_deviationFieldID, &m_tableName, &m_findOperation,
          &m_referenceRecordID, &m_referenceName, &m_referenceNameFieldID, &m_meanRange, &m_deviationRange,
          &m_flags))) {
    return 0;
  }
  return m_meanRange < 0 || m_deviationRange < 0 ? uerNoError(kdbeErrOutOfRange) : 1;
}

int CSingleCondition::initFromMultiWord(const CSingleCondition& source, const CXString& word) {
  m_fieldID = source.m_fieldID;
  m_tableName = source.m_tableName;
  m_database = source.m_database;
  m_findOperation = source.m_findOperation;
  m_valueKind = source.m_valueKind;
  m_conditionType = source.m_conditionType;
  // The words are joined by AND and none is negated. For "not contains red car" the negation
  // belongs to the whole group; negating each word would drop records that contain just one of
  // them.
  m_boolOperation = kQueryAnd;
  m_negated = 0;
  m_textValue = word;
  return 1;
}

// ---- Keys

int CSingleCondition::getGreaterEqualIntegerKey(int* key) {
  *key = m_integerValue;
  return 1;
}

int CSingleCondition::getLessEqualIntegerKey(int* key) {
  // Dates are unsigned seconds, so the sum is made unsigned. A date-only value of 86400 gives the
  // key 172799, the last second of that day; above 4294880896 the sum would wrap to a small
  // number, so the key stops at 0xFFFFFFFF.
  const unsigned value = unsigned(m_integerValue);
  *key = m_dateOnly ? int(value > 0xFFFFFFFFu - kLastSecondOfDay ? 0xFFFFFFFFu : value + kLastSecondOfDay)
                    : m_integerValue;
  return 1;
}

int CSingleCondition::getGreaterEqualInt64Key(long long* key) {
  *key = m_int64Value;
  return 1;
}

// There is no date-only case for 64-bit values, so both ends of the range are the same key. The
// real keys work the same way.
int CSingleCondition::getLessEqualInt64Key(long long* key) { return getGreaterEqualInt64Key(key); }

int CSingleCondition::getGreaterEqualRealKey(double* key) {
  *key = m_realValue;
  return 1;
}

int CSingleCondition::getLessEqualRealKey(double* key) { return getGreaterEqualRealKey(key); }

void CSingleCondition::writeKeyStr(uisString255* key, u32 size) const {
  // Every kind but a GUID takes its key from m_textValue, which is empty unless a text was read.
  if (m_valueKind != kValueGUID) {
    m_textValue.getIsoStr(key, size);
    return;
  }
  char text[kcomGUIDTextSize] = {};
  com_getComponentRegistryInterface()->GUIDtoString(m_guidValue, text);
  CXString(text).getIsoStr(key, size);
}

void CSingleCondition::getGreaterEqualKeyStr(uisString255* key, int size) {
  // The test is made on the signed size, so a negative one is refused before the conversion to u32
  // could turn it into a huge number.
  if (!key || size < 4) return;
  writeKeyStr(key, std::min(u32(size), u32(sizeof(uisString255))));
}

void CSingleCondition::getLessEqualKeyStr(uisString255* key, int size) {
  if (!key || size < 4) return;
  const u32 bytes = std::min(u32(size), u32(sizeof(uisString255)));
  writeKeyStr(key, bytes);
  // The operation is already in its positive form, so not-contains is padded too. The padding
  // keeps 4 bytes of the size free: with 20 bytes the key is filled up to 8 units.
  if (m_findOperation != kQueryFindBeginsWith && m_findOperation != kQueryFindContains) return;
  while ((key->count + 1) * 2 + 4 <= bytes) key->units[key->count++] = 0xFFFF;
}

// ---- Words

int CSingleCondition::numQueryWords(unsigned) {
  u32 length = 0;
  const unsigned short* units = m_textValue.getUCharPtrReadOnly(&length);
  int words = 0;
  // The loop needs only the moving position; the start and length of each word are discarded. A
  // null text pointer ends it at once with 0 words.
  for (u32 position = 0, start = 0, wordLength = 0;
       units && CStringIndexKeys::getNextWord(units, length, &position, &start, &wordLength);) {
    ++words;
  }
  return words;
}

// ---- Thumbnails

int CSingleCondition::getThumbnailReferenceValues(int* mean, int* deviation, int* found) {
  *found = 0;
  if (m_conditionType == kQueryConditionThumbnail) {
    *mean = m_meanValue;
    *deviation = m_deviationValue;
    *found = 1;
    return 1;
  }
  CInterfacePtr<IIDList> ids;
  if (!m_table) return uerNoError(kdbeErrNoInterface);
  if (!newIDList(&ids)) return 0;
  // Without a name, the record ID read from the query is used as it is.
  if (m_referenceName.isEmpty()) {
    *found = 1;
  } else {
    int id = 0, got = 0;
    // One ID at most is fetched, so when several records share the name, the first in the list
    // serves as the reference.
    if (comFailed(
            m_table->singleStringSearch_alreadyLocked(m_referenceNameFieldID, kQueryFindEqual, m_referenceName, ids)) ||
        comFailed(ids->getIDs(0, 1, &id, &got))) {
      return 0;
    }
    *found = got == 1;
    // The ID found is kept in the condition and replaces the one read from the query.
    if (*found) m_referenceRecordID = id;
  }
  // A missing reference is a success with *found at 0. The mean and deviation are not written
  // then, so callers must test *found first.
  if (!*found) return 1;
  CInterfacePtr<IRecord> record;
  // The list that held the found record now carries the IDs of the two fields to load, so it has
  // to be emptied first. The chain stops at the first failure, and the mean may then be set
  // without the deviation.
  return !comFailed(ids->removeAllIDs()) && !comFailed(ids->addID(int(m_meanFieldID), nullptr, nullptr)) &&
         !comFailed(ids->addID(int(m_deviationFieldID), nullptr, nullptr)) &&
         !comFailed(m_table->getRecord_searchInProgress(m_referenceRecordID, ids, &record)) &&
         !comFailed(record->getInteger(m_meanFieldID, mean)) &&
         !comFailed(record->getInteger(m_deviationFieldID, deviation));
}

// The fields of a query text (CParser.h): the descriptors of the searchable
// fields, and field texts resolved to them by name, GUID or path.

#include <algorithm>

#include "CCatalog.h"
#include "CGUIDUtils.h"
#include "CLayout.h"
#include "queries/CParser.h"
#include "queries/CParserLanguages.h"
#include "session/ClassLibraryErrors.h"
#include "FieldIdentifiers.h"
#include "queries/QueryVocabulary.h"
#include "uerErrors.h"

namespace {

constexpr u32 kTableType = 10;
constexpr u32 kPictureType = 6;
constexpr u32 kGUIDTextLength = 38;

// The braced GUID text form at the start of a segment.
bool beginsWithGUIDText(const CXString& segment) {
  // Checks the length first, so the fixed positions below exist. Only braces and dashes are
  // compared; the digits are left to convertStringToGUID().
  if (segment.length() < kGUIDTextLength) return false;
  return segment.charAt(0) == '{' && segment.charAt(9) == '-' && segment.charAt(14) == '-' &&
         segment.charAt(19) == '-' && segment.charAt(24) == '-' && segment.charAt(37) == '}';
}

// The segments of a field path: split at single slashes, "//" standing for
// a slash inside a segment.
std::vector<CXString> segmentsOf(const CXString& path) {
  std::vector<CXString> segments(1);
  std::vector<unsigned short> units;
  // "a//b/c" gives the segments "a/b" and "c". An empty path still gives one segment, an empty
  // one, which findByName() refuses.
  for (u32 i = 0; i < path.length(); ++i) {
    const unsigned short c = path.charAt(i);
    if (c == '/' && i + 1 < path.length() && path.charAt(i + 1) == '/') {
      units.push_back(c);
      ++i;
    } else if (c == '/') {
      segments.back().setUChars(units.data(), u32(units.size()), 0);
      units.clear();
      segments.emplace_back();
    } else {
      units.push_back(c);
    }
  }
  segments.back().setUChars(units.data(), u32(units.size()), 0);
  return segments;
}

}  // namespace

int CParser::buildFieldList(const CXString& table, tFieldList* fields) {
  // An error return in addFieldsOfTable() leaves its table on this list, so each build has to
  // start from an empty one.
  m_tablesInProgress.clear();
  return addFieldsOfTable(table, fields);
}

int CParser::addFieldsOfTable(const CXString& table, tFieldList* fields) {
  // A value table that is already being read would repeat forever.
  if (std::find(m_tablesInProgress.begin(), m_tablesInProgress.end(), table) != m_tablesInProgress.end()) return 1;
  m_tablesInProgress.push_back(table);
  CInterfacePtr<CLayout> layout;
  CStdSet<_GUID> uids;
  if (!m_catalog->getLayout(table, &layout) || !layout->getFieldUIDs(0, &uids)) return 0;
  CInterfacePtr<CFieldDefinition> thumbnail;
  int meanIndexed = 0;
  int deviationIndexed = 0;
  CStdSet<_GUID>::CIterator it;
  uids.iterator(&it);
  _GUID uid = {};
  while (it.next(&uid)) {
    CInterfacePtr<CFieldDefinition> definition;
    u32 shortID = 0;
    u32 indexing = 0;
    if (!layout->getFieldDefinition(uid, &definition) || !definition->getShortID(&shortID) ||
        !definition->getIndexing(&indexing)) {
      return 0;
    }
    // The three thumbnail fields are held back from the ordinary list. The short IDs of the mean
    // and deviation are kept for addThumbnailCondition(), which compares those two values rather
    // than a picture.
    if (uid == g_fidThumbnail) {
      thumbnail = definition;
    } else if (uid == g_fidThumbnailMeanValue) {
      m_thumbnailMeanShortID = shortID;
      meanIndexed = indexing != 0;
    } else if (uid == g_fidThumbnailStdDevValue) {
      m_thumbnailDeviationShortID = shortID;
      deviationIndexed = indexing != 0;
    } else if (!addField(table, definition, fields)) {
      return 0;
    }
  }
  // The list holds just the tables on the current path of recursion, so a value table can be read
  // again for another field once this one is done.
  m_tablesInProgress.pop_back();
  // The thumbnail becomes searchable only when both of its values are indexed. Otherwise it is
  // left out without an error, and a query naming it meets an unknown field.
  if (!thumbnail || !meanIndexed || !deviationIndexed) return 1;
  u32 thumbnailShortID = 0;
  return thumbnail->getShortID(&thumbnailShortID) &&
         addFieldDesc(table, g_fidThumbnail, thumbnailShortID, kPictureType, 0, CXString(), kIndexSort, thumbnail,
                      fields);
}

int CParser::addField(const CXString& table, CFieldDefinition* definition, tFieldList* fields) {
  _GUID uid = {};
  u32 shortID = 0;
  u32 type = 0;
  u32 interpretation = 0;
  u32 indexing = 0;
  CXString valueTable;
  if (!definition->getFieldUID(&uid) || !definition->getShortID(&shortID) || !definition->getFieldType(&type) ||
      !definition->getValueInterpretation(&interpretation) || !definition->getIndexing(&indexing) ||
      !definition->getValueTableName(&valueTable)) {
    return 0;
  }
  // A field without one of these indexes is skipped, yet the answer is 1; directField() therefore
  // compares list sizes to see whether something was added. Table fields pass without an index
  // because their own fields are reached through them.
  if (type != kTableType && !(indexing & (kIndexSort | kIndexContent | kIndexWord))) return 1;
  if (!addFieldDesc(table, uid, shortID, type, interpretation, valueTable, indexing, definition, fields)) return 0;
  return type != kTableType || addFieldsOfTable(valueTable, fields);
}

int CParser::addFieldDesc(const CXString& table, const _GUID& field, u32 shortID, u32 type, u32 valueInterpretation,
                          const CXString& valueTable, u32 indexing, CFieldDefinition* definition,
                          tFieldList* fields) {
  std::unique_ptr<tFieldDesc> desc(new (std::nothrow) tFieldDesc);
  if (!desc) return uerNoError(kOutOfMemory);
  desc->fieldID = field;
  desc->shortID = shortID;
  desc->fieldType.type = type;
  // The qualifier is the value table's name and is set for string enumerations alone.
  if (type == kStringEnumType) desc->fieldType.qualifier = valueTable;
  desc->valueInterpretation = valueInterpretation;
  desc->indexing = indexing;
  desc->tableName = table;
  desc->definition = definition;
  fields->push_back(std::move(desc));
  return 1;
}

// Finds the field a condition names. While the query's own list is still pending, a plain GUID is
// tried through directField() first, so a text using nothing but such GUIDs never builds the whole
// list. The first miss builds it, and clearing m_pendingFields keeps that from happening twice.
int CParser::fieldFromString(const CXString& table, const CXString& text, tFieldList& fields, tFieldDesc** out) {
  if (&fields == m_pendingFields) {
    if ((*out = directField(table, text))) return 1;
    m_pendingFields = nullptr;
    if (!buildFieldList(m_table, &fields)) return 0;
  }
  int number = 0;
  // The categories field can also be written as its token number. If the table has no such field,
  // the number is tried as an ordinary name.
  if (convertToInt32(text, &number) && number == int(kTokenCategories)) {
    if ((*out = findByGUID(table, g_fidCategories, fields))) return 1;
  }
  if ((*out = resolvePath(table, text, fields))) return 1;
  return unknownField(table, text, fields, out);
}

tFieldDesc* CParser::resolvePath(const CXString& table, const CXString& text, tFieldList& fields) {
  CXString path = text;
  const CXString prefix = table + "/";
  // The table's own name may lead the path: for table "AssetRecords", "AssetRecords/Name" is
  // looked up as "Name".
  if (path.startsWith(prefix, kStringCompareExact)) path = path.substring(prefix.length(), path.length());
  CXString current = table;
  tFieldDesc* result = nullptr;
  for (const CXString& segment : segmentsOf(path)) {
    // Going down into a table field appends its GUID to the table name. The result must equal the
    // tableName under which addFieldsOfTable() listed the nested fields, or the next segment finds
    // nothing.
    if (result && result->fieldType.type == kTableType) current = current + "/" + CXString(result->fieldID);
    result = findInSegment(current, segment, fields);
    if (!result) return nullptr;
  }
  // A path that ends on a table field is refused, since it names no value to compare.
  return result && result->fieldType.type != kTableType ? result : nullptr;
}

// A segment can be a name, a GUID, or a GUID, a colon and a name. In the last form the GUID
// decides, and the name is tried only when no listed field has that GUID.
tFieldDesc* CParser::findInSegment(const CXString& table, const CXString& segment, tFieldList& fields) {
  if (!beginsWithGUIDText(segment)) return findByName(table, segment, fields);
  _GUID uid = {};
  tFieldDesc* found = nullptr;
  if (CGUIDUtils::convertStringToGUID(segment.substring(0, kGUIDTextLength), &uid)) found = findByGUID(table, uid, fields);
  if (found || segment.length() == kGUIDTextLength || segment.charAt(kGUIDTextLength) != ':') return found;
  return findByName(table, segment.substring(kGUIDTextLength + 1, segment.length()), fields);
}

tFieldDesc* CParser::findByGUID(const CXString& table, const _GUID& uid, tFieldList& fields) {
  for (const std::unique_ptr<tFieldDesc>& field : fields) {
    if (field->fieldID == uid && field->tableName == table) return field.get();
  }
  return nullptr;
}

// Reads the one definition a GUID names instead of the whole table. The thumbnail fields are
// refused because their short IDs and index checks come from addFieldsOfTable(), and table fields
// because they need their nested lists.
tFieldDesc* CParser::directField(const CXString& table, const CXString& text) {
  _GUID uid = {};
  if (!(table == m_table) || text.length() != kGUIDTextLength || !beginsWithGUIDText(text) ||
      !CGUIDUtils::convertStringToGUID(text, &uid) || uid == g_fidThumbnail || uid == g_fidThumbnailMeanValue ||
      uid == g_fidThumbnailStdDevValue) {
    return nullptr;
  }
  // Whatever cannot be read here is left to the list, which reports it.
  CuerSilentScope silent;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  int has = 0;
  u32 type = 0;
  if (!m_catalog->getLayout(table, &layout) || !layout->hasFieldDefinition(uid, &has) || !has ||
      !layout->getFieldDefinition(uid, &definition) || !definition->getFieldType(&type) || type == kTableType) {
    return nullptr;
  }
  // An unchanged size means that addField() skipped the field as not indexed. The descriptor
  // belongs to m_directFields and stays valid as that list grows, until queryFromString() disposes
  // of it.
  const size_t before = m_directFields.size();
  if (!addField(table, definition, &m_directFields) || m_directFields.size() == before) return nullptr;
  return m_directFields.back().get();
}

tFieldDesc* CParser::findByName(const CXString& table, const CXString& name, tFieldList& fields) {
  if (name.isEmpty()) return nullptr;
  // Languages form the outer loop, so a match in an earlier language wins over a match of any
  // other field in a later one.
  for (unsigned i = 0; i < m_languages.countAllLanguages(); ++i) {
    const unsigned language = m_languages.getIndLanguage(i);
    for (const std::unique_ptr<tFieldDesc>& field : fields) {
      if (field->tableName == table && hasName(field.get(), language, name)) return field.get();
    }
  }
  return nullptr;
}

bool CParser::hasName(tFieldDesc* field, unsigned language, const CXString& name) {
  // The language is marked before the name is asked for, so a missing name is not requested again
  // for each later condition. Names that are found stay in the descriptor.
  if (!field->namedLanguages.contains(language)) {
    field->namedLanguages.add(language);
    CXString fieldName;
    int found = 0;
    CuerSilentScope silent;
    if (field->definition->getName(language, &fieldName, &found) && found) field->names.put(language, fieldName);
  }
  CXString fieldName;
  return field->names.get(language, &fieldName) && fieldName.equals(name, kStringCompareIgnoreCase);
}

// With kqoUnknownFieldFindsNothing this succeeds while *out stays null, so callers must test
// m_findNothing before using the field. In record ID mode the record ID field stands in and
// m_allOperations lifts the limits on comparisons; a list without that field falls through to the
// error.
int CParser::unknownField(const CXString& table, const CXString& text, tFieldList& fields, tFieldDesc** out) {
  const unsigned mode = m_options & kqoUnknownFieldMask;
  if (mode == kqoUnknownFieldFindsNothing) {
    m_findNothing = 1;
    return 1;
  }
  if (mode == kqoUnknownFieldAsRecordID && (*out = findByGUID(table, g_fidRecordID, fields))) {
    m_allOperations = 1;
    return 1;
  }
  CXString param(text);
  return uerNoErrorParam(kQueryUnknownField, &param);
}

// The grammar of the query text language (CParser.h): the free form with
// its groups, the tab form, and the conditions of both.

#include "CCatalog.h"
#include "CLayout.h"
#include "queries/CParseInput.h"
#include "queries/CParser.h"
#include "queries/CParserLanguages.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "queries/QueryVocabulary.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

bool succeeded(tResultCode code) { return code == kcomSuccess; }

// After these two comparisons addConditionFromString() reads no value item.
bool readsNoValue(tQueryFindOperation operation) {
  return operation == kQueryFindHasValue || operation == kQueryFindHasNoValue;
}

// A condition on an unknown field that stands for the record ID field: a
// positive comparison finds nothing, a negated one everything.
tQueryFindOperation recordIDOperationOf(tQueryFindOperation operation) {
  switch (operation) {
    case kQueryFindNotContains:
    case kQueryFindNotEqual:
    case kQueryFindNotSimilar:
    case kQueryFindHasNoValue:
      return kQueryFindHasValue;
    default:
      return kQueryFindHasNoValue;
  }
}

const CXString kRecordsTable("AssetRecords");
const CXString kCategoriesTable("Categories");
const CXString kRelationsTable("RecordCategoryRelations");
constexpr u32 kTextType = "text"_4cc;
// The field type of texts.
constexpr u32 kStringFieldType = 0;
// The similarity ranges of thumbnail conditions: those of the application's
// thumbnail similarity options by default.
constexpr int kMeanRange = 10;
constexpr int kDeviationRange = 30;

}  // namespace

CParser::CParser(CParserLanguages& languages, CParseInput& input, CCatalog* catalog, const CXString& table,
                 unsigned options)
    : m_languages(languages),
      m_input(input),
      m_catalog(catalog),
      m_table(table),
      m_options(options),
      m_tabForm(input.isVelmora5Format()) {}

CParser::~CParser() = default;

// Owns the field lists for the whole parse. m_pendingFields points at the local list to mark it as
// not built yet, so it must be reset before this method returns. The lists are disposed of after
// parsing because conditions use plain pointers into them.
int CParser::queryFromString(IQuery** out) {
  tFieldList fields;
  CInterfacePtr<IQuery> query;
  CInterfacePtr<CLayout> layout;
  // A table without a layout fails before any condition is read.
  m_pendingFields = &fields;
  const int parsed = m_catalog->getLayout(m_table, &layout) && parseQueryString(m_table, fields, kQueryOr, 0, &query);
  m_pendingFields = nullptr;
  disposeFieldList(&fields);
  disposeFieldList(&m_directFields);
  if (!parsed) return 0;
  // A text without conditions, such as an empty one, finds nothing rather than everything. The
  // same query replaces whatever was parsed once an unknown field has set m_findNothing.
  if (m_findNothing || !m_conditions) return quCreateFindNothingQuery(m_table, out);
  *out = query.detach();
  return 1;
}

int CParser::enterNesting() {
  // Each open bracket costs a level of recursion, so the limit bounds the stack a text can use.
  if (m_depth >= kqoMaxNesting) return m_input.syntaxError();
  ++m_depth;
  return 1;
}

int CParser::newTableQuery(const CXString& table, IQuery** query) {
  CInterfacePtr<IQuery> made;
  if (!succeeded(createQueryInstance(&made)) || !succeeded(made->setTable(table))) return 0;
  *query = made.detach();
  return 1;
}

// Reads terms until the text or, when nested, the group ends. *out stays null when there was no
// term. The operator passed in applies to the first term, and later ones read their own. Terms are
// appended in text order, with no precedence between operators applied here.
int CParser::parseQueryString(const CXString& table, tFieldList& fields, tQueryBoolOperation operation, int nested,
                              IQuery** out) {
  if (nested && !enterNesting()) return 0;
  CInterfacePtr<IQuery> current;
  CInterfacePtr<IComplexQuery> complex;
  int parsed = 1;
  if (m_tabForm) {
    parsed = newTableQuery(table, &current) && parseTabForm(table, fields, current);
  } else {
    for (bool first = true; parsed && m_input.hasMoreChars() && !m_findNothing; first = false) {
      // The closing bracket is only looked at, not consumed; the caller that consumed the opening
      // one checks and takes it.
      if (nested && m_input.nextCharIs(')', 0)) break;
      if (!first) {
        CXString item;
        parsed = m_input.getNextItem(&item, 0) && combineFromString(item, &operation);
      }
      parsed = parsed && parseTerm(table, fields, operation, current, complex);
    }
  }
  // Leaves the level on failure too, to balance enterNesting().
  if (nested) --m_depth;
  if (!parsed) return 0;
  *out = current.detach();
  return 1;
}

// Conditions share one simple query until a group follows them. In "a = 1 or b = 2 or (c = 3) or d
// = 4", a and b go into one query, the group turns that into the first part of a complex query,
// and d becomes a part of its own.
int CParser::parseTerm(const CXString& table, tFieldList& fields, tQueryBoolOperation operation,
                       CInterfacePtr<IQuery>& current, CInterfacePtr<IComplexQuery>& complex) {
  if (m_input.nextCharIs('(', 1)) return parseGroup(table, fields, operation, current, complex);
  if (!complex) {
    if (!current && !newTableQuery(table, &current)) return 0;
    return addConditionFromString(table, fields, operation, current);
  }
  CInterfacePtr<IQuery> part;
  return newTableQuery(table, &part) && addConditionFromString(table, fields, operation, part) &&
         succeeded(complex->appendQuery(part));
}

int CParser::parseGroup(const CXString& table, tFieldList& fields, tQueryBoolOperation operation,
                        CInterfacePtr<IQuery>& current, CInterfacePtr<IComplexQuery>& complex) {
  CInterfacePtr<IQuery> group;
  if (!parseQueryString(table, fields, operation, 1, &group)) return 0;
  // Reading stops as soon as m_findNothing is set, so the closing bracket may not have been
  // reached and must not be demanded.
  if (m_findNothing) return 1;
  // Empty brackets give no group and add nothing. A group that comes first simply becomes the
  // current query.
  if (group && !current) {
    current = group;
  } else if (group) {
    if (!complex) {
      CInterfacePtr<IComplexQuery> made;
      CInterfacePtr<IQuery> face;
      if (!succeeded(createComplexQueryInstance(&made)) || !succeeded(made->appendQuery(current)) ||
          !succeeded(made->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&face)))) {
        return 0;
      }
      // Both pointers are interfaces of one object: parts are appended through complex, while
      // current is what parseQueryString() hands out. They have to change together, or the caller
      // would get just the first part.
      complex = made;
      current = face;
    }
    if (!succeeded(group->setBoolOp(operation)) || !succeeded(complex->appendQuery(group))) return 0;
  }
  return m_input.checkNextChar(')', 1);
}

// A row is field, tab, comparison, tab, value and carriage return; the next row starts with its
// operator and a tab. The very first tab is optional, as the first row has no operator.
int CParser::parseTabForm(const CXString& table, tFieldList& fields, IQuery* query) {
  m_input.nextCharIs('\t', 1);
  tQueryBoolOperation operation = kQueryOr;
  for (bool first = true; m_input.hasMoreChars() && !m_findNothing; first = false) {
    if (!first && !readTabOperator(&operation)) return 0;
    if (!addConditionFromString(table, fields, operation, query)) return 0;
  }
  return 1;
}

// Skips empty rows and drops a line feed left from a CR LF pair. Each further round has consumed a
// carriage return, so the loop ends.
int CParser::readTabOperator(tQueryBoolOperation* operation) {
  CXString item;
  for (;;) {
    m_input.getNextItem(&item, 0);
    if (!item.isEmpty() && item.charAt(0) == '\n') item = item.substring(1, item.length());
    if (!item.isEmpty()) break;
    if (!m_input.checkNextChar('\r', 1)) return 0;
  }
  return combineFromString(item, operation) && m_input.checkNextChar('\t', 1);
}

int CParser::combineFromString(const CXString& text, tQueryBoolOperation* out) {
  return boolOperationFromItem(text, m_languages, out);
}

// The comparisons on offer depend on the field's GUID, type, interpretation and indexing. When the
// record ID field stands in for an unknown one, its own limits would be wrong, so all comparisons
// are allowed.
int CParser::comparisonFromString(const CXString& text, const tFieldDesc& field, tQueryFindOperation* out) {
  const unsigned* allowed = comp_AllOperations;
  if (!m_allOperations) {
    comparisonListOf(field.fieldID, field.fieldType.type, int(field.valueInterpretation), field.indexing, &allowed);
  }
  unsigned comparisonID = 0;
  return comparisonFromItem(text, allowed, m_languages, &comparisonID, out);
}

int CParser::boolValueFromString(const CXString& text, unsigned char* out) {
  return boolValueFromItem(text, m_languages, out);
}

int CParser::addConditionFromString(const CXString& table, tFieldList& fields, tQueryBoolOperation operation,
                                    IQuery* query) {
  m_allOperations = 0;
  CXString fieldText;
  tFieldDesc* field = nullptr;
  m_input.getNextItem(&fieldText, 0);
  if (!fieldFromString(table, fieldText, fields, &field)) return 0;
  // No field was set in this case, so nothing below may run.
  if (m_findNothing) return 1;
  CXString comparison;
  tQueryFindOperation find = kQueryFindEqual;
  if ((m_tabForm && !m_input.checkNextChar('\t', 1)) || !m_input.getNextItem(&comparison, 0) ||
      !comparisonFromString(comparison, *field, &find)) {
    return 0;
  }
  const bool categories = field->fieldID == g_fidCategories;
  int added = 0;
  if (readsNoValue(find)) {
    // The value column may still be there though empty, so its tab is taken if present.
    if (m_tabForm) m_input.nextCharIs('\t', 1);
    if (categories && !m_allOperations) {
      const CStdSet<int> none;
      added = succeeded(query->appendCategoryCondition(operation, kRecordsTable, kCategoriesTable, kRelationsTable,
                                                       find, none, &comparison, 0));
    } else {
      added = 1;
    }
    if (added && !categories && !m_allOperations) {
      added = succeeded(query->appendCondition(operation, field->shortID, &field->tableName, find, kTextType, nullptr, 0));
    }
  } else {
    CXString item;
    // A field with a word index gets the item with its single quotes, so the quoting remains part
    // of the value.
    if ((m_tabForm && !m_input.checkNextChar('\t', 1)) ||
        !m_input.getNextItem(&item, (field->indexing & kIndexWord) != 0)) {
      return 0;
    }
    // Only a text equals the empty value; a comparison of any other field
    // without a value would be read as 0, false or an unreadable date.
    if (item.isEmpty() && field->fieldType.type != kStringFieldType && !categories) {
      CXString param = fieldText + " " + comparison;
      return uerNoErrorParam(kQueryMissingValue, &param);
    }
    if (m_allOperations) {
      tConditionValue ignored;
      added = readValue(*field, item, &ignored);
    } else if (categories) {
      added = addCategoriesCondition(operation, find, item, query);
    } else if (field->fieldID == g_fidThumbnail) {
      added = addThumbnailCondition(operation, find, item, query);
    } else {
      added = addValueCondition(operation, *field, find, item, query);
    }
  }
  if (added && m_allOperations) {
    // The condition on the unknown field becomes a has-value or has-no-value test on the record
    // ID. It keeps its operator, so the rest of the query combines with it as written.
    added = succeeded(query->appendCondition(operation, field->shortID, &field->tableName, recordIDOperationOf(find),
                                             kTextType, nullptr, 0));
  }
  m_allOperations = 0;
  if (!added) return 0;
  // Conditions inside category brackets count as well; queryFromString() needs to know only
  // whether there was one.
  ++m_conditions;
  // Optional, because the last row may end with the text.
  if (m_tabForm) m_input.nextCharIs('\r', 1);
  return 1;
}

int CParser::addCategoriesCondition(tQueryBoolOperation operation, tQueryFindOperation find, const CXString& item,
                                    IQuery* query) {
  unsigned flags = 0;
  CStdSet<int> categoryIDs;
  CXString path;
  if (!getCategoriesComparisonValue(item, &flags, &categoryIDs, &path)) return 0;
  // The order of these tests matters: the bracket is consumed only when the item gave neither IDs
  // nor a path. In ":AB:(...)" the item sets flags 2 and 4, together 6, and leaves both empty, so
  // the bracket opens a query on the categories.
  if (!categoryIDs.isEmpty() || !path.isEmpty() || !m_input.nextCharIs('(', 1)) {
    return succeeded(query->appendCategoryCondition(operation, kRecordsTable, kCategoriesTable, kRelationsTable, find,
                                                    categoryIDs, &path, flags));
  }
  tFieldList categoryFields;
  CInterfacePtr<IQuery> nested;
  // The nested query has a list of its own, built at once, because field lookups compare table
  // names and the outer list belongs to another table.
  const int parsed = buildFieldList(kCategoriesTable, &categoryFields) &&
                     parseQueryString(kCategoriesTable, categoryFields, operation, 1, &nested);
  disposeFieldList(&categoryFields);
  if (!parsed) return 0;
  if (m_findNothing) return 1;
  // Empty brackets stand for a categories query without conditions, as the call below needs a
  // query object.
  if (!nested && !newTableQuery(kCategoriesTable, &nested)) return 0;
  return succeeded(query->appendCategoryCondition(operation, kRecordsTable, kCategoriesTable, kRelationsTable, find,
                                                  nested, flags)) &&
         m_input.checkNextChar(')', 1);
}

// Relies on the two short IDs recorded by addFieldsOfTable(). They are there because directField()
// refuses the thumbnail, so reaching this point means the list was built.
int CParser::addThumbnailCondition(tQueryBoolOperation operation, tQueryFindOperation find, const CXString& item,
                                   IQuery* query) {
  unsigned mean = 0;
  unsigned deviation = 0;
  return getThumbnailComparisonValues(item, &mean, &deviation) &&
         succeeded(query->appendThumbnailCondition(operation, m_thumbnailMeanShortID, m_thumbnailDeviationShortID,
                                                   kRecordsTable, find, int(mean), int(deviation), kMeanRange,
                                                   kDeviationRange, 0));
}

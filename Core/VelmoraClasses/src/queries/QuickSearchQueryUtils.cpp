// The quick-search conversion (QueryUtils.h, QuickSearchQueryUtils.h): a
// line of words typed by a user becomes query text that looks for every
// word in the quick-search fields, across the catalogs of a multi-catalog
// collection. The process-wide replacement table is read from the
// configuration on first use and kept until quExit.

#include "queries/QuickSearchQueryUtils.h"

#include "CApplicationPreferences.h"
#include "CCatalog.h"
#include "CCthRecursiveLock.h"
#include "CFieldDefinition.h"
#include "CGUIDUtils.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPreferences.h"
#include "CPrefs.h"
#include "CVelmoraSession.h"
#include "queries/MultiCatalogQueryUtils.h"
#include "QueryUtils.h"
#include "queries/QueryVocabulary.h"
#include "quQuery.h"
#include "uerErrors.h"

namespace {

constexpr char kReplacementsPreference[] = "QuickSearchReplacements";
constexpr char kDefaultOperatorPreference[] = "QuickSearchDefaultCombineOperator";
constexpr unsigned short kBlank = ' ';
constexpr unsigned short kQuote = '"';
constexpr unsigned short kBackslash = '\\';

// Guards the table and its loaded flag; recursive, so that loading and
// applying share one locked stretch. Every conversion applies the table
// under the lock, so the flag is read there too.
CCthRecursiveLock g_quickSearchReplacementsLock;
tQuickSearchReplacements g_quickSearchReplacements;
bool g_bLoadedQuickSearchReplacementsPreferences = false;

// Runs `body` under the table's lock; 0 when the lock cannot be taken.
template <class Body>
int underReplacementsLock(Body body) {
  if (!g_quickSearchReplacementsLock.lock()) return 0;
  const int result = body();
  g_quickSearchReplacementsLock.unlock();
  return result;
}

// A registry preference of the predefined list by name, or its default.
CXString predefinedPrefString(const char* name) {
  const char* key = nullptr;
  const char* fallback = nullptr;
  if (!CPrefs::getConfigInfo(name, &key, &fallback, nullptr)) return CXString();
  return CPrefs().getPrefString(key, CXString(fallback ? fallback : ""));
}

// REQUIRES: the table's lock is held.
int loadReplacements_locked() {
  if (g_bLoadedQuickSearchReplacementsPreferences) return 1;
  if (!quParseQuickSearchReplacements(predefinedPrefString(kReplacementsPreference), &g_quickSearchReplacements)) {
    return 0;
  }
  g_bLoadedQuickSearchReplacementsPreferences = true;
  return 1;
}

int replaceWords(CXString* words) {
  return underReplacementsLock([&] {
    if (!loadReplacements_locked()) return 0;
    quApplyQuickSearchReplacements(g_quickSearchReplacements, words);
    return 1;
  });
}

tQueryBoolOperation defaultOperation() {
  const CXString configured = predefinedPrefString(kDefaultOperatorPreference);
  return configured.equals(CXString("and"), kStringCompareIgnoreCase) ? kQueryAnd : kQueryOr;
}

void appendUnit(CXString* text, unsigned short unit) { text->append(&unit, 1); }

// Stores the entry read so far when it has both sides, and starts the next.
int endReplacementEntry(CXString* key, CXString* value, tQuickSearchReplacements* table) {
  const int stored = key->isEmpty() || value->isEmpty() || table->put(*key, *value);
  *key = CXString();
  *value = CXString();
  return stored;
}

void skipBlanks(const CXString& words, u32* position) {
  while (*position < words.length() && words.charAt(*position) == kBlank) ++*position;
}

bool startsAt(const CXString& words, u32 position, const char* two) {
  return position + 2 <= words.length() && words.charAt(position) == two[0] && words.charAt(position + 1) == two[1];
}

// One word from `position`: a double quote that has a partner further on
// opens a quoted part (the next double quote ends the word), one without
// is an ordinary character; a backslash before a double quote gives the
// quote; a blank outside a quoted part ends the word and stays unread.
CXString readWord(const CXString& words, u32* position) {
  CXString word;
  bool quoted = false;
  while (*position < words.length()) {
    const unsigned short c = words.charAt(*position);
    if (c == kQuote) {
      ++*position;
      if (quoted) break;
      if (words.indexOf(CXString(char(kQuote)), *position) >= 0) {
        quoted = true;
        continue;
      }
    } else if (c == kBackslash && *position + 1 < words.length() && words.charAt(*position + 1) == kQuote) {
      *position += 2;
      appendUnit(&word, kQuote);
      continue;
    } else if (c == kBlank && !quoted) {
      break;
    } else {
      ++*position;
    }
    appendUnit(&word, c);
  }
  return word;
}

// The conditions of one word over every field: "contains" where the field
// allows it, "equal" otherwise; a negated word matches items whose field
// lacks the word or has no value.
CXString wordCondition(const CXString& word, bool negated, const std::vector<tQuickSearchField>& fields) {
  const CXString value = escapeString(word);
  CXString text;
  for (const tQuickSearchField& field : fields) {
    if (!text.isEmpty()) text += CXString(negated ? " && " : " || ");
    if (negated) {
      text += CXString("(") + field.entry + (field.contains ? " !? " : " != ") + value + " || " + field.entry + " !* )";
    } else {
      text += field.entry + (field.contains ? " ? " : " == ") + value;
    }
  }
  return text;
}

// What the catalogs that define a field have in common: each flag stays
// set only while every one of them has that index.
struct tCommonIndexing {
  bool sort = true;
  bool content = true;
  bool word = true;
  bool enumeration = false;
};

int addCatalogIndexing(CCatalog* catalog, const CXString& table, const _GUID& field, tCommonIndexing* common) {
  int hasTable = 0;
  int hasField = 0;
  CInterfacePtr<CLayout> layout;
  if (!catalog->hasTable(table, &hasTable)) return 0;
  if (!hasTable) return 1;
  if (!catalog->getLayout(table, &layout) || !layout->hasFieldDefinition(field, &hasField)) return 0;
  if (!hasField) return 1;
  CInterfacePtr<CFieldDefinition> definition;
  u32 indexing = 0;
  u32 type = 0;
  if (!layout->getFieldDefinition(field, &definition) || !definition->getIndexing(&indexing) ||
      !definition->getFieldType(&type)) {
    return 0;
  }
  common->sort = common->sort && (indexing & kIndexSort);
  common->content = common->content && (indexing & kIndexContent);
  common->word = common->word && (indexing & kIndexWord);
  if ((common->sort || common->content) && type == kStringEnumType) common->enumeration = true;
  return 1;
}

// The table and field ID of a field-list entry: a field of "AssetRecords",
// or, after a slash past the first character, a field of the sub-table
// that the part before the last slash names.
int readFieldEntry(const CXString& entry, CXString* table, _GUID* field) {
  const int32 slash = entry.lastIndexOf('/');
  *table = CXString("AssetRecords");
  if (slash <= 0) return CGUIDUtils::convertStringToGUID(entry, field);
  *table += CXString("/") + entry.substring(0, u32(slash));
  return CGUIDUtils::convertStringToGUID(entry.substring(u32(slash) + 1, entry.length()), field);
}

// The catalogs of the collection, in ascending ID order.
int collectionCatalogs(CMultiItemCollection* collection, std::vector<CInterfacePtr<CCatalog>>* catalogs) {
  return forEachCatalogID(collection, [&](int id) {
    CInterfacePtr<CItemCollection> items;
    CInterfacePtr<CCatalog> catalog;
    if (!collection->getItemCollection(id, &items) || !items->getCatalog(&catalog)) return 0;
    catalogs->push_back(catalog);
    return 1;
  });
}

// The fields of the list that the words are searched in, with their
// comparison: string-enumeration fields, and fields with no index that all
// their catalogs share, are left out.
int searchableFields(const CStdSet<CXString>& entries, CMultiItemCollection* collection,
                     std::vector<tQuickSearchField>* fields) {
  std::vector<CInterfacePtr<CCatalog>> catalogs;
  if (!collectionCatalogs(collection, &catalogs)) return 0;
  CStdSet<CXString>::CIterator it;
  entries.iterator(&it);
  for (CXString entry; it.next(&entry);) {
    CXString table;
    _GUID field = {};
    tCommonIndexing common;
    if (!readFieldEntry(entry, &table, &field)) return 0;
    for (CCatalog* catalog : catalogs) {
      if (!addCatalogIndexing(catalog, table, field, &common)) return 0;
    }
    if (common.enumeration || !(common.sort || common.content || common.word)) continue;
    fields->push_back({entry, common.content || common.word});
  }
  return 1;
}

int convertWords(const CXString& words, const CStdSet<CXString>& entries, CMultiItemCollection* collection,
                 CXString* queryText) {
  CXString prepared = words;
  bool blanksOnly = true;
  for (u32 i = 0; i < words.length() && blanksOnly; ++i) blanksOnly = words.charAt(i) == kBlank;
  if (blanksOnly) prepared = CXString("\"") + words + "\"";
  std::vector<tQuickSearchField> fields;
  if (!replaceWords(&prepared) || !searchableFields(entries, collection, &fields)) return 0;
  *queryText = quQuickSearchWordsToText(prepared, defaultOperation(), fields);
  return !queryText->isEmpty();
}

int searchFieldList(CMultiItemCollection* collection, CStdSet<CXString>* fields) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CApplicationPreferences> application;
  int isDefault = 0;
  return collection->getVelmoraSession(&session) && session->getPreferences(&preferences) &&
         preferences->getApplicationPreferences(&application) && application->getSearchFieldList(fields, &isDefault);
}

}  // namespace

int quParseQuickSearchReplacements(const CXString& setting, tQuickSearchReplacements* table) {
  CXString key;
  CXString value;
  bool valueSide = false;
  bool escaped = false;
  for (u32 i = 0; i < setting.length(); ++i) {
    const unsigned short c = setting.charAt(i);
    if (escaped || (c != kBackslash && c != ':' && c != kBlank)) {
      appendUnit(valueSide ? &value : &key, c);
      escaped = false;
    } else if (c == kBackslash) {
      escaped = true;
    } else if (c == ':') {
      valueSide = true;
    } else {
      if (!endReplacementEntry(&key, &value, table)) return 0;
      valueSide = false;
    }
  }
  return endReplacementEntry(&key, &value, table);
}

void quApplyQuickSearchReplacements(const tQuickSearchReplacements& table, CXString* words) {
  tQuickSearchReplacements::CIterator it;
  table.iterator(&it);
  CXString key;
  CXString value;
  while (it.next(&key, &value)) words->replaceAllSubstrings(key, value);
}

CXString quQuickSearchWordsToText(const CXString& words, tQueryBoolOperation defaultOperation,
                                  const std::vector<tQuickSearchField>& fields) {
  CXString text;
  for (u32 position = 0; position < words.length();) {
    skipBlanks(words, &position);
    tQueryBoolOperation operation = defaultOperation;
    if (startsAt(words, position, "&&") || startsAt(words, position, "||")) {
      operation = words.charAt(position) == '&' ? kQueryAnd : kQueryOr;
      position += 2;
    }
    skipBlanks(words, &position);
    const bool negated =
        position + 2 <= words.length() && words.charAt(position) == '-' && words.charAt(position + 1) != kBlank;
    if (negated) ++position;
    const CXString word = readWord(words, &position);
    const CXString condition = word.isEmpty() ? CXString() : wordCondition(word, negated, fields);
    if (condition.isEmpty()) continue;
    if (!text.isEmpty()) text += CXString(operation == kQueryAnd ? " && " : " || ");
    text += CXString("(") + condition + ")";
  }
  return text;
}

CXString escapeString(const CXString& text) {
  CXString escaped = text;
  // Backslashes first, so that the parser reads back exactly `text`.
  escaped.replaceAllSubstrings(CXString("\\"), CXString("\\\\"));
  escaped.replaceAllSubstrings(CXString("\""), CXString("\\\""));
  return CXString("\"") + escaped + "\"";
}

int quConvertQuickSearchForFieldList(const CXString& words, const CStdSet<CXString>* fields,
                                     CMultiItemCollection* collection, unsigned, CXString* queryText) {
  CuerSilentScope silent;
  return convertWords(words, *fields, collection, queryText);
}

int quConvertQuickSearch(const CXString& words, CMultiItemCollection* collection, CXString* queryText) {
  CuerSilentScope silent;
  CStdSet<CXString> fields;
  return searchFieldList(collection, &fields) && convertWords(words, fields, collection, queryText);
}

void quExit() {
  underReplacementsLock([] {
    g_bLoadedQuickSearchReplacementsPreferences = false;
    return g_quickSearchReplacements.clear();
  });
}

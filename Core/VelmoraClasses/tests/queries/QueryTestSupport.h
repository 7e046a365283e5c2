// What the query text tests share: a real local catalog whose records table
// has, besides its predefined fields, fields of every searchable type named
// in English and German, and readers that turn a query back into text,
// condition by condition.

#ifndef VELMORA_CLASSES_TESTS_QUERY_TEST_SUPPORT_H
#define VELMORA_CLASSES_TESTS_QUERY_TEST_SUPPORT_H

#include <string>

#include "CInterfacePtr.h"
#include "IQuery.h"
#include "ITable.h"
#include "catalogs/LocalCatalogTestSupport.h"

// Language IDs of the installed locales "en" and "de".
constexpr unsigned kEnglish = 1;
constexpr unsigned kGerman = 2;

// The added fields of "AssetRecords" by English name (German in brackets):
// "Title" ("Titel") string, sort and content index; "Words" ("Wörter")
// string, word index; "Count" ("Anzahl") 32-bit integer; "Weight"
// ("Gewicht") real; "Shot" ("Aufnahme") date; "Approved" ("Geprüft")
// boolean; "Big" ("Groß") 64-bit integer; each sort-indexed unless said;
// "Hidden" a string without an index. The enumeration "Status" holds 7
// ("Draft", "Entwurf"), 9 ("Final", "Fertig") and 12 ("255").
// The library's resources and the installed locales, ready before the
// catalog is made.
struct QueryLibrary {
  QueryLibrary();
};

// Adds a field of `type` and `indexing` to `table`, with the global ID
// `uid`, its English and German names and, when given, its additional
// properties (flags 'fFlg', value interpretation 'fVlI') and type
// qualifier (the value table of a table field, the string list of an
// enumeration).
void addSearchField(ITable* table, const _GUID& uid, const char* english, const char* german, u32 type,
                    unsigned indexing, IPack* options = nullptr, const char* qualifier = "");

struct QueryCatalog : QueryLibrary, LocalCatalogScope {
  QueryCatalog();
  // The field's short ID in the records table.
  unsigned shortIDOf(const _GUID& field, const char* table = "AssetRecords");

  CInterfacePtr<ITable> records;

 private:
  void fillStatusList();
};

// The query as text: "nothing" and "all" for the special kinds; a complex
// query as its parts in brackets joined by " | "; conditions joined by
// "; ", each as "<and|or> <field name> <find operation>
// <value>", the value as "<type>:<text>".
std::string describeQuery(CCatalog* catalog, IQuery* query);

// The query that `text` gives on "AssetRecords" (or `table`) of the
// catalog, described; or "error <number> <parameter>".
std::string parseQuery(CCatalog* catalog, const char* text, unsigned options = 0, const char* table = "AssetRecords",
                       const char* locale = "en_US");

#endif  // VELMORA_CLASSES_TESTS_QUERY_TEST_SUPPORT_H

// The ways to obtain query objects (QueryUtils.h): from query text, from
// category IDs, the special queries, and the user's category search flags.

#include "CAppEnv.h"
#include "queries/CParseInput.h"
#include "queries/CParser.h"
#include "queries/CParserLanguages.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "QueryUtils.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// {C50D5C3F-68B5-11D2-8F2A-0000C0E166DC}: the integer option of the user's
// category search flags.
constexpr _GUID queryOptionsID = {0xC50D5C3F, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

int newSpecialQuery(const CXString& table, tQueryType kind, IQuery** out) {
  CInterfacePtr<IQuery> query;
  if (createQueryInstance(&query) != kcomSuccess || query->setTable(table) != kcomSuccess ||
      query->setSpecial(kind) != kcomSuccess) {
    return 0;
  }
  *out = query.detach();
  return 1;
}

bool isLineEnd(unsigned short c) { return c == '\r' || c == '\n'; }

// The text without the carriage returns and line feeds at its end.
CXString withoutTrailingLineEnds(const CXString& text) {
  u32 length = text.length();
  while (length && isLineEnd(text.charAt(length - 1))) --length;
  return text.substring(0, length);
}

}  // namespace

int quFromString(const CXString& text, const CXString& locale, CCatalog* catalog, const CXString& table,
                 unsigned options, IQuery** out) {
  if (text.isEmpty()) return quCreateFindNothingQuery(table, out);
  const CXString trimmed = withoutTrailingLineEnds(text);
  CParserLanguages languages(locale);
  CParseInput input(trimmed, !quIsComplexQuery(trimmed));
  CParser parser(languages, input, catalog, table, options);
  return parser.queryFromString(out);
}

int quFromCategories(CVelmoraSession* session, const CStdSet<int>* categoryIDs, unsigned flags, IQuery** out) {
  if (flags & kqoUserCategoryFlags) quGetCategorySearchUserSearchFlags(session, &flags);
  const CXString records("AssetRecords");
  CInterfacePtr<IQuery> query;
  if (createQueryInstance(&query) != kcomSuccess || query->setTable(records) != kcomSuccess ||
      query->appendCategoryCondition(kQueryOr, records, CXString("Categories"), CXString("RecordCategoryRelations"),
                                     kQueryFindEqual, *categoryIDs, nullptr, flags) != kcomSuccess) {
    return 0;
  }
  *out = query.detach();
  return 1;
}

int quCreateFindAllQuery(const CXString& table, IQuery** out) { return newSpecialQuery(table, kQueryFindAll, out); }

int quCreateFindNothingQuery(const CXString& table, IQuery** out) {
  return newSpecialQuery(table, kQueryFindNone, out);
}

int quGetMastersOnlyQuery(CXString* out) {
  const CXString container(g_fidContainerAssets);
  *out = container + " !? " + CXString(ID_AssetRelationContains) + " && " + container + " !? " +
         CXString(ID_AssetRelationHasAlternate) + " && " + container + " !? " + CXString(ID_AssetRelationHasVariant) +
         " || " + container + " !*";
  return 1;
}

int readUserCategorySearchFlags(CVelmoraSession* session, unsigned* flags) {
  CInterfacePtr<CAppEnv> env;
  int value = 0;
  if (!session || !session->getAppEnv(CXString(), CXString(), 1, 0, nullptr, &env) || !env->options ||
      env->options->getOptionIntegerValue(queryOptionsID, &value) != kcomSuccess) {
    return 0;
  }
  *flags = unsigned(value);
  return 1;
}

int quGetCategorySearchUserSearchFlags(CVelmoraSession* session, unsigned* flags) {
  CuerSilentScope silent;
  readUserCategorySearchFlags(session, flags);
  return 1;
}

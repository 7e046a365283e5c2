// The calls of the records (WebCall.h): pages of what a search finds, one
// record with every field its user is shown, and a change of its fields.

#include <nlohmann/json.hpp>

#include "CItem.h"
#include "CStdPtrVector.h"
#include "CStdVector.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "QueryUtils.h"
#include "api/ApiSupport.h"
#include "api/WebCall.h"
#include "service/WebErrors.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

using nlohmann::json;

constexpr char kRecordsTable[] = "AssetRecords";
// The records of one page at most, and without a limit.
constexpr long long kLargestPage = 1000;
constexpr long long kDefaultPage = 100;
// The user's category search flags (QueryUtils.h).
constexpr unsigned kUserCategoryFlags = 0x100000;

typedef std::vector<const CWebFields::tField*> tChosen;

// A page's fields without "fields=": the name, the format and the size,
// as far as the user is shown them.
tChosen defaultFields(const CWebFields& fields) {
  tChosen chosen;
  for (const _GUID* uid : {&g_fidAssetName, &g_fidFileFormat, &g_fidAssetDataSize}) {
    if (const CWebFields::tField* field = fields.find(*uid)) chosen.push_back(field);
  }
  return chosen;
}

CStdSet<_GUID> uidsOf(const tChosen& chosen) {
  CStdSet<_GUID> uids;
  for (const CWebFields::tField* field : chosen) uids.add(field->uid);
  return uids;
}

// The query of plain words: each word in the asset's name or among its
// keywords, every word so.
int wordsQueryText(const CWebFields& fields, const std::string& words, CXString* text) {
  std::vector<std::string> searched;
  for (const _GUID* uid : {&g_fidAssetName, &g_fidKeywords}) {
    if (const CWebFields::tField* field = fields.find(*uid)) searched.push_back(field->name);
  }
  std::string query;
  size_t start = 0;
  while (start < words.size()) {
    const size_t end = std::min(words.find(' ', start), words.size());
    const std::string word = words.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    std::string either;
    const CXString quoted = escapeString(CXString(word.c_str()));
    for (const std::string& field : searched) {
      either += (either.empty() ? "" : " || ") + escapeString(CXString(field.c_str())).getUTF8String() + " ? " +
                quoted.getUTF8String();
    }
    query += (query.empty() ? "(" : " && (") + either + ")";
  }
  if (query.empty() || searched.empty()) {
    CXString named("words");
    return uerNoErrorParam(kwebErrBadParameter, &named);
  }
  *text = CXString(query.c_str());
  return 1;
}

// The query the page's parameters ask for: the query language's text
// ("q"), plain words ("words"), a category ("category"), else every
// record; *key tells searches apart.
int queryOf(const tWebCall& call, CCatalog* catalog, const CWebFields& fields, IQuery** query, std::string* key) {
  std::string text, words;
  long long category = -1;
  const bool hasText = call.request.parameter("q", &text), hasWords = call.request.parameter("words", &words);
  if (!numberParameter(call, "category", 0, 0x7FFFFFFF, -1, &category)) return 0;
  if (hasText) {
    *key = "q\n" + text;
    return quFromString(CXString(text.c_str()), uiuGetCurrentLocale(), catalog, CXString(kRecordsTable), 0, query) &&
           fields.checkQuery(*query);
  }
  if (hasWords) {
    CXString queryText;
    *key = "w\n" + words;
    return wordsQueryText(fields, words, &queryText) &&
           quFromString(queryText, uiuGetCurrentLocale(), catalog, CXString(kRecordsTable), 0, query);
  }
  if (category >= 0) {
    CInterfacePtr<CVelmoraSession> session;
    CStdSet<int> ids;
    *key = "c\n" + std::to_string(category);
    return catalog->getVelmoraSession(&session) && ids.add(int(category)) &&
           quFromCategories(session, &ids, kUserCategoryFlags, query);
  }
  *key = "a\n";
  return quCreateFindAllQuery(CXString(kRecordsTable), query);
}

// The sorting the page asks for ("sort", "order"): 1 with *sorting empty
// when it asks for none.
int sortingOf(const tWebCall& call, const CWebFields& fields, CStdVector<tSortFieldDescriptor>* sorting,
              std::string* key) {
  std::string name, order;
  if (!call.request.parameter("sort", &name)) return 1;
  call.request.parameter("order", &order);
  const CWebFields::tField* field = fields.find(name);
  if (!field) {
    CXString named(name.c_str());
    return uerNoErrorParam(kwebErrNoSuchField, &named);
  }
  if (!order.empty() && order != "asc" && order != "desc") {
    CXString named("order");
    return uerNoErrorParam(kwebErrBadParameter, &named);
  }
  *key += "\ns\n" + field->name + "\n" + order;
  return sorting->add({field->uid, order == "desc" ? 1 : 0});
}

json recordsOf(const CStdPtrVector<IRecord*>& records, const tChosen& chosen) {
  json list = json::array();
  for (u32 index = 0; index < records.size(); ++index) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    if (!records.get(index, &record) || comFailed(record->getID(&id))) continue;
    list.push_back({{"id", id}, {"fields", CWebFields::valuesOf(record, chosen)}});
  }
  return list;
}

// The record as the record call answers it: every field the user is shown,
// and what the user may do with it.
json recordOf(CItem* item, IRecord* record, const CWebFields& fields) {
  tChosen all;
  json editable = json::array();
  for (const CWebFields::tField& field : fields.fields()) {
    all.push_back(&field);
    if (field.editable) editable.push_back(field.name);
  }
  int id = 0, has = 0;
  record->getID(&id);
  // Asked, not told: a right the user lacks is no error here.
  CuerSilentScope askedNotTold;
  const bool mayChange = item->hasModifyPermission() != 0;
  const bool mayRead = CUserContext::hasPermission(item, CXString("$TransferAssets"), kHasPermissionSilent, __FILE__,
                                                   __LINE__) != 0;
  const bool hasThumbnail = item->hasValue(g_fidThumbnail, &has) && has;
  return {{"id", id},
          {"fields", CWebFields::valuesOf(record, all)},
          {"editable", mayChange ? editable : json::array()},
          {"mayChange", mayChange},
          {"mayReadAsset", mayRead},
          {"hasThumbnail", hasThumbnail}};
}

// Every field the user is shown.
CStdSet<_GUID> allUids(const CWebFields& fields) {
  CStdSet<_GUID> uids;
  for (const CWebFields::tField& field : fields.fields()) uids.add(field.uid);
  return uids;
}

// Reads the record `id` and its item, and answers with it.
int answerRecord(const tWebCall& call, CCatalog* catalog, const CWebFields& fields, int id, json* answer) {
  return call.session->withRecord(catalog, id, allUids(fields), [&](CRecordItemCollection* records, IRecord* record) {
    CInterfacePtr<CItem> item;
    if (!records->getItemByID(id, &item)) return 0;
    *answer = recordOf(item, record, fields);
    return 1;
  });
}

}  // namespace

tWebOutcome apiRecords(const tWebCall& call) {
  CInterfacePtr<CCatalog> catalog;
  CWebFields fields;
  CInterfacePtr<IQuery> query;
  CStdVector<tSortFieldDescriptor> sorting;
  std::string key, list;
  tChosen chosen;
  long long offset = 0, limit = 0;
  if (!catalogOfCall(call, &catalog, &fields) || !numberParameter(call, "offset", 0, 0x7FFFFFFF, 0, &offset) ||
      !numberParameter(call, "limit", 1, kLargestPage, kDefaultPage, &limit) ||
      !queryOf(call, catalog, fields, &query, &key) || !sortingOf(call, fields, &sorting, &key)) {
    return failedCall(400);
  }
  if (call.request.parameter("fields", &list)) {
    if (!fields.named(list, &chosen)) return failedCall(400);
  } else {
    chosen = defaultFields(fields);
  }
  std::shared_ptr<CWebSession::tSearch> search;
  const auto find = [&](CRecordItemCollection* records) {
    return records->find(query, kQueryCombineNew) && (sorting.isEmpty() || records->setSorting(sorting, nullptr));
  };
  if (!call.session->search(catalog, key, find, &search)) return failedCall(400);
  std::lock_guard<std::mutex> guard(search->lock);
  int count = 0;
  CStdPtrVector<IRecord*> records;
  if (!search->records->countItems(&count, nullptr) ||
      !search->records->getRecordsAt(unsigned(offset), unsigned(limit), uidsOf(chosen), &records)) {
    return failedCall(500);
  }
  return tWebOutcome::of(CWebAnswer::json(
      200, {{"total", count}, {"offset", offset}, {"limit", limit}, {"records", recordsOf(records, chosen)}}));
}

tWebOutcome apiRecord(const tWebCall& call) {
  CInterfacePtr<CCatalog> catalog;
  CWebFields fields;
  json answer;
  if (!catalogOfCall(call, &catalog, &fields) || !answerRecord(call, catalog, fields, recordIDOfCall(call), &answer)) {
    return failedCall(500);
  }
  return tWebOutcome::of(CWebAnswer::json(200, answer));
}

tWebOutcome apiChangeRecord(const tWebCall& call) {
  CInterfacePtr<CCatalog> catalog;
  CWebFields fields;
  json body, answer;
  if (!catalogOfCall(call, &catalog, &fields) || !jsonBody(call, &body)) return failedCall(400);
  // Every field named first, so that a change of fields it may not change
  // changes none.
  std::vector<std::pair<const CWebFields::tField*, json>> changes;
  for (const auto& [name, value] : body.items()) {
    const CWebFields::tField* field = fields.find(name);
    if (!field || !field->editable) {
      CXString named(name.c_str());
      uerNoErrorParam(kwebErrNoSuchField, &named);
      return failedCall(400);
    }
    changes.emplace_back(field, value);
  }
  const int id = recordIDOfCall(call);
  const int changed =
      call.session->withRecord(catalog, id, allUids(fields), [&](CRecordItemCollection* records, IRecord*) {
        CInterfacePtr<CItem> item;
        if (!records->getItemByID(id, &item)) return 0;
        for (const auto& [field, value] : changes) {
          if (!CWebFields::write(item, *field, value)) return 0;
        }
        return item->save();
      });
  if (!changed) return failedCall(400);
  if (!answerRecord(call, catalog, fields, id, &answer)) return failedCall(500);
  return tWebOutcome::of(CWebAnswer::json(200, answer));
}

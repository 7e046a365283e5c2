// Finding the records that already hold an asset (CCataloger.h): the
// asset's identification data as its stores report it, the query texts
// over the sort-indexed identification fields, and the confirmation of each
// candidate by resolving the reference it stores. A query result alone
// never makes a duplicate, except in the content search, whose MD5 names
// the content itself.

#include <cassert>
#include <functional>

#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CAppEnv.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCataloger.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "QueryUtils.h"
#include "cataloging/CatalogerPreferences.h"
#include "cataloging/CatalogingStageTimes.h"
#include "session/ClassLibraryErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

// What to do with a duplicate: 0 keep the record, 1 update it, 2 update
// only.
constexpr _GUID g_oidAction = {0xC50D5C33, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// Non-zero: duplicates are allowed.
constexpr _GUID g_oidDuplicates = {0xC50D5C34, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// Probes by interface: an access that answers IID_IAssetAccessInAsset lies inside another asset.
// Both outcomes are ordinary answers, so a refused query gives 0 and is not reported as a failure.
int isInsideAsset(IAssetAccess* access) {
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  return !comFailed(access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset))) ? 1 : 0;
}

CXString F(const _GUID& field) { return CXString(field); }
CXString D(int number) { return CXString(number); }

// A field's text and the name comparison with its "no value" alternative.
CXString nameOrNone(const _GUID& field, const CXString& name) {
  // The second half, with the operator !*, keeps records that hold no value in the field among the
  // candidates. They are not ruled out by name and are left to the later confirmation. The two
  // halves are joined by a bare ||, so a caller that adds && has to put parentheses around the
  // result.
  return F(field) + " == " + getEscapedQueryValue(name) + " || " + F(field) + " !*";
}

// `text` read as a query of the collection's table.
int parsedQuery(CItemCollection* collection, const CXString& text, IQuery** query) {
  CInterfacePtr<CCatalog> catalog;
  CXString table;
  return collection->getCatalog(&catalog) && collection->getTableName(&table) &&
         quFromString(text, uiuGetCurrentLocale(), catalog, table, 0, query);
}

// Runs `text` as the collection's query; `count` gets the number of
// records found, which the collection then holds.
int findCount(CItemCollection* collection, const CXString& text, int* count) {
  CInterfacePtr<IQuery> query;
  *count = 0;
  // The collection itself holds the result afterwards, so a caller that got a count above 0 has to
  // empty it again.
  return parsedQuery(collection, text, &query) && collection->find(query, kQueryCombineNew) &&
         collection->countItems(count, nullptr);
}

// Empties the collection after a query. Callers skip it after a query that
// found nothing, which left it so already: emptying it again would be one
// more round trip to a served catalog for every new asset.
void emptyCollection(CItemCollection* collection) {
  // The scope is silent and the result of find is dropped, because this is cleanup after the real
  // work and has no way to report a failure.
  CuerSilentScope silent;
  collection->find(static_cast<IQuery*>(nullptr), kQueryCombineNew);
}

// Runs `text` as the collection's query and visits every record found; the
// collection is left empty, also when a visit fails.
int runQuery(CItemCollection* collection, const CXString& text, const std::function<int(CItem*)>& visit) {
  int count = 0;
  CStdVector<int> ids;
  // A query that could not be read, run or counted ends here, before any visit and without
  // emptying the collection.
  if (!findCount(collection, text, &count)) return 0;
  // The IDs are taken as one list before the first visit, and each item is then fetched by its ID,
  // so the loop does not depend on positions in the collection while the visits run.
  int visited = collection->getItemIDs(0, count, &ids);
  for (unsigned i = 0; visited && i < ids.size(); ++i) {
    int id = 0;
    CInterfacePtr<CItem> item;
    visited = ids.get(i, &id) && collection->getItemByID(id, &item) && visit(item);
  }
  // A failed step empties the collection whatever the count was. After success only a count above
  // 0 needs it.
  if (!visited || count != 0) emptyCollection(collection);
  return visited;
}

// Whether the item's text of `field` is exactly `expected`.
bool textIs(CItem* item, const _GUID& field, const CXString& expected) {
  // A text that cannot be read counts as different, without an error, so callers get a plain yes
  // or no.
  CuerSilentScope silent;
  CXString text;
  return item->getStringValue(field, &text) && text.compareTo(expected, kStringCompareExact) == 0;
}

}  // namespace

// ---- Identification data

int CAssetBaseInfo::setFromAssetInformation(IAssetInformation* info) {
  // Tells a missing value from a failed read: a field the store did not set leaves has and value
  // at 0 and returns 1, while a failing call returns 0. The chain at the end stops at the first 0,
  // so the members after that point keep what they held before.
  const auto readInteger = [info](const _GUID& field, int* has, int* value) {
    *has = 0;
    *value = 0;
    if (comFailed(info->isFieldValueSet(field, has))) return 0;
    if (!*has) return 1;
    return comFailed(info->getFieldIntegerValue(field, value)) ? 0 : 1;
  };
  // The same rule for texts, where a missing value becomes the empty string. The queries later
  // take an empty name or content ID to mean that there is nothing to compare.
  const auto readText = [info](const _GUID& field, CXString* text) {
    *text = CXString();
    int has = 0;
    if (comFailed(info->isFieldValueSet(field, &has))) return 0;
    if (!has) return 1;
    unsigned short* units = nullptr;
    if (comFailed(info->getFieldStringValue(field, &units))) return 0;
    *text = CXString(units);
    // The units came from getFieldStringValue and belong to this function, so they are released
    // once the text has been made from them.
    uStringDispose(units);
    return 1;
  };
  return readInteger(g_fidAlmostUniqueAssetID, &hasAlmostUniqueID, &almostUniqueID) &&
         readInteger(g_fidAlmostUniqueAssetIDOldVersion, &hasOldVersionID, &oldVersionID) &&
         readInteger(g_fidUnixFileID, &hasUnixFileID, &unixFileID) &&
         readText(g_fidAssetModificationID, &modificationID) && readText(g_fidAssetName, &assetName) &&
         readText(g_fidAssetContentID, &contentID);
}

// ---- Query texts

// The query reader takes a backslash as an escape of the next character, so
// a backslash of the name is escaped too: left alone it would hide the
// character after it, or the closing quote.
CXString getEscapedQueryValue(const CXString& value) {
  CXString escaped(value);
  // Backslashes have to be doubled before the quotes are escaped, since the quote steps add
  // backslashes of their own. In the other order a"b would first become a\"b and then a\\"b, where
  // the quote is bare again and ends the value early. As it stands, a"b gives "a\"b" with its
  // outer quotes.
  escaped.replaceAllSubstrings(CXString("\\"), CXString("\\\\"));
  escaped.replaceAllSubstrings(CXString("\""), CXString("\\\""));
  escaped.replaceAllSubstrings(CXString("'"), CXString("\\'"));
  return CXString("\"") + escaped + "\"";
}

// The name narrows a content match only when the preference asks for it, at least one of the two
// name fields is sort-indexed and the asset does not lie inside another one. Callers fetch the
// name only on 1; otherwise they pass an empty name, which contentQueryText reads as content
// alone.
int CDuplicateCheck::contentMatchUsesName(int inAsset) const {
  return contentMatchUsesAssetName && (assetNameIndexed || originalAssetNameIndexed) && !inAsset ? 1 : 0;
}

// Builds one comparison for each indexed content field and joins them with ||. With all four
// fields indexed and the name a.ps, the text has the form (content == X && name == "a.ps") ||
// (original content == X && original name == "a.ps"). Without a name, or where that side's name
// field is not indexed, the part shrinks to the bare content comparison. The result is empty when
// neither content field is indexed.
CXString CDuplicateCheck::contentQueryText(const CXString& contentID, const CXString& name) const {
  const auto part = [&](const _GUID& contentField, int nameIndexed, const _GUID& nameField) {
    if (!nameIndexed || name.isEmpty()) return F(contentField) + " == " + contentID;
    return CXString("(") + F(contentField) + " == " + contentID + " && " + F(nameField) +
           " == " + getEscapedQueryValue(name) + ")";
  };
  CXString text;
  if (contentIDIndexed) text = part(g_fidAssetContentID, assetNameIndexed, g_fidAssetName);
  if (originalContentIDIndexed) {
    if (contentIDIndexed) text.append(CXString(" || "));
    text.append(part(g_fidOriginalAssetContentID, originalAssetNameIndexed, g_fidOriginalAssetName));
  }
  return text;
}

// Assembles the candidate query from whatever is both indexed and known. The five flags also steer
// the parentheses and the joining operators, so a change to one flag has to be followed through
// all the blocks below. With ownIDsOnly just the a, b and n parts remain. An empty result means
// that there is nothing to ask, and callers test for that before parsing.
CXString CDuplicateCheck::assetQueryText(const CAssetBaseInfo& info, const CXString& name, int inAsset,
                                         bool ownIDsOnly) const {
  const bool a = almostUniqueIDIndexed && info.hasAlmostUniqueID;
  const bool b = almostUniqueIDIndexed && info.hasOldVersionID;
  const bool n = assetNameIndexed && !name.isEmpty() && !inAsset;
  const bool o = originalUniqueIDIndexed && info.hasAlmostUniqueID && !ownIDsOnly;
  const bool p = originalAssetNameIndexed && !name.isEmpty() && !ownIDsOnly;
  const bool u = unixFileIDIndexed && info.hasUnixFileID && !ownIDsOnly;
  CXString text;
  // The old version's ID is an alternative to the current one and is used only beside it. With IDs
  // 17 and 12 and the name a.ps, this block and the next give ((id == 17 || id == 12) && (name ==
  // "a.ps" || name !*)).
  if (a) {
    if (n) text.append(CXString("("));
    if (b) text.append(CXString("("));
    text.append(F(g_fidAlmostUniqueAssetID) + " == " + D(info.almostUniqueID));
    if (b) text.append(CXString(" || ") + F(g_fidAlmostUniqueAssetID) + " == " + D(info.oldVersionID) + ")");
  }
  // Without an ID the name comparison stands alone and needs no parentheses, as everything that
  // follows is joined with ||. With an ID, the last two parentheses close the name alternative and
  // the one opened before the ID.
  if (n) {
    if (a) text.append(CXString(" && ("));
    text.append(nameOrNone(g_fidAssetName, name));
    if (a) text.append(CXString("))"));
  }
  // The original fields form a group of their own, so a record can match by its original ID and
  // name although its current ones differ. The parenthesis opened here for p is closed by the
  // double one in the next block.
  if (o) {
    if (a || n) text.append(CXString(" || "));
    if (p) text.append(CXString("("));
    text.append(F(g_fidOriginalUniqueAssetID) + " == " + D(info.almostUniqueID));
  }
  if (p) {
    if (o) {
      text.append(CXString(" && "));
    } else if (a || n) {
      text.append(CXString(" || "));
    }
    text.append(CXString("(") + nameOrNone(g_fidOriginalAssetName, name) + (o ? "))" : ")"));
  }
  // The Unix file ID is a further alternative without a name condition, so a file can still be a
  // candidate when its name differs from the stored one.
  if (u) {
    if (a || n || o || p) text.append(CXString(" || "));
    text.append(F(g_fidUnixFileID) + " == " + D(info.unixFileID));
  }
  return text;
}

// ---- Searching

int checkIfFieldIsSortIndexed(CLayout* layout, const _GUID& field, int* indexed, unsigned* shortID) {
  *indexed = 0;
  // A layout without the field is no error: the answer is "not indexed" with a return of 1. That
  // lets initialize ask for fields which a catalog may lack.
  int has = 0;
  if (!layout->hasFieldDefinition(field, &has)) return 0;
  if (!has) return 1;
  CInterfacePtr<CFieldDefinition> definition;
  if (!layout->getFieldDefinition(field, &definition) || !definition->isSortIndexed(indexed)) return 0;
  u32 id = 0;
  // The short ID is written only for an indexed field; otherwise the caller's variable stays
  // untouched.
  if (*indexed && shortID) {
    if (!definition->getShortID(&id)) return 0;
    *shortID = id;
  }
  return 1;
}

// Starts from a fresh object, so calling it again for another collection carries nothing over. The
// flags set here decide which parts the query builders may use, so it has to run before any
// search. The set name, which is needed to resolve stored references, is assigned only after all
// the index questions were answered.
int CDuplicateCheck::initialize(CItemCollection* collection, const CXString& setName) {
  *this = CDuplicateCheck();
  CInterfacePtr<CLayout> layout;
  if (!collection->getLayout(&layout)) return 0;
  const auto indexed = [&layout](const _GUID& field, int* flag) {
    return checkIfFieldIsSortIndexed(layout, field, flag, nullptr);
  };
  // With the preference off, the content fields are not even looked up and their flags stay as in
  // a fresh object.
  if (catalogerPreferenceOn("DuplicateControlUseContent")) {
    contentMatchUsesAssetName = catalogerPreferenceOn("DuplicateControlUseContentAssetName");
    if (!indexed(g_fidAssetContentID, &contentIDIndexed) ||
        !indexed(g_fidOriginalAssetContentID, &originalContentIDIndexed)) {
      return 0;
    }
  }
  if (!indexed(g_fidAlmostUniqueAssetID, &almostUniqueIDIndexed) ||
      !indexed(g_fidOriginalUniqueAssetID, &originalUniqueIDIndexed) ||
      !indexed(g_fidUnixFileID, &unixFileIDIndexed) || !indexed(g_fidAssetName, &assetNameIndexed) ||
      !indexed(g_fidOriginalAssetName, &originalAssetNameIndexed)) {
    return 0;
  }
  assetHandlingSetName = setName;
  return 1;
}

// Tries the content search first and turns to the stored references only if that found nothing.
// The outputs found, examined and first are reset up front. When first is set, it carries a
// reference that the caller has to release.
int CDuplicateCheck::findAsset(CItemCollection* collection, IAssetAccess* access, CAssetBaseInfo& info,
                               CStdSet<int>* found, int* viaOriginal, CItem** first, CStdSet<int>* examined) {
  found->clear();
  if (examined) examined->clear();
  if (first) *first = nullptr;
  if (contentIDIndexed || originalContentIDIndexed) {
    searchCatalogForAssetMD5(collection, access, info, found, viaOriginal, first);
  }
  // What found holds decides, not the return value of the content search. A content match
  // therefore ends the lookup before any stored reference is resolved.
  if (found->size() != 0) return 1;
  return searchCatalogForAsset(collection, access, info, found, viaOriginal, first, examined);
}

// Gives the candidate query as a parsed object without running it. A return of 1 with a null query
// means that no indexed data is known for this asset, so callers have to test the pointer as well
// as the result.
int CDuplicateCheck::guardQuery(CItemCollection* collection, IAssetAccess* access, const CAssetBaseInfo& info,
                                IQuery** query, CXString* kinKey) const {
  *query = nullptr;
  if (kinKey) *kinKey = CXString();
  const int inAsset = isInsideAsset(access);
  CXString text = assetQueryText(info, info.assetName, inAsset);
  const bool byContent = (contentIDIndexed || originalContentIDIndexed) && !info.contentID.isEmpty();
  if (byContent) {
    CXString name;
    if (contentMatchUsesName(inAsset) && !CAssetHelper::getIAssetAccessName(access, &name)) return 0;
    const CXString content = contentQueryText(info.contentID, name);
    // Both halves get parentheses, as each may contain || and && of its own, giving (content part)
    // || (reference part).
    text = text.isEmpty() ? content : CXString("(") + content + ") || (" + text + ")";
  }
  if (text.isEmpty()) return 1;
  if (!parsedQuery(collection, text, query)) return 0;
  // The key is the query text limited to the asset's own IDs and name. It stays empty when the
  // query has a content part or the asset has no indexed ID, since the text would then not rest on
  // an ID.
  if (kinKey && !byContent && almostUniqueIDIndexed && info.hasAlmostUniqueID) {
    *kinKey = assetQueryText(info, info.assetName, inAsset, true);
  }
  return 1;
}

// Asks for a whole batch with a single query. Its yes is final, but its no is not: hits are
// unconfirmed candidates, so none at 0 means only that the assets have to be looked up one by one.
// Both vectors run in parallel, with accesses[i] belonging to infos[i].
int CDuplicateCheck::findsNoneOf(CItemCollection* collection, const std::vector<IAssetAccess*>& accesses,
                                 const std::vector<CAssetBaseInfo>& infos, int* none) const {
  assert(accesses.size() == infos.size());
  *none = 0;
  CXString text;
  for (size_t i = 0; i < infos.size(); ++i) {
    // One asset with a usable content ID ends the shortcut for the batch, with none still 0 and no
    // error, because the text built here covers only the reference part.
    if ((contentIDIndexed || originalContentIDIndexed) && !infos[i].contentID.isEmpty()) return 1;
    const CXString one = assetQueryText(infos[i], infos[i].assetName, isInsideAsset(accesses[i]));
    // An asset without searchable data adds nothing. If the second of three is such an asset, the
    // text is (first) || (third). If all are, no query runs, the count stays 0 and none becomes 1.
    if (one.isEmpty()) continue;
    if (!text.isEmpty()) text.append(CXString(" || "));
    text.append(CXString("(") + one + ")");
  }
  int count = 0;
  if (!text.isEmpty() && !findCount(collection, text, &count)) return 0;
  if (count != 0) emptyCollection(collection);
  *none = count == 0 ? 1 : 0;
  return 1;
}

// A base information without a content ID comes from a lookup on a reading
// thread, whose stores report none: content duplicates are then left to the
// check before the new record is stored, which has the content ID that the
// record holds.
int CDuplicateCheck::searchCatalogForAssetMD5(CItemCollection* collection, IAssetAccess* access,
                                              CAssetBaseInfo& info, CStdSet<int>* found, int* viaOriginal,
                                              CItem** first) {
  // Each record found counts as a duplicate without its reference being resolved. With no content
  // index or no content ID the search succeeds with an empty set.
  found->clear();
  if ((!contentIDIndexed && !originalContentIDIndexed) || info.contentID.isEmpty()) return 1;
  CXString name;
  if (contentMatchUsesName(isInsideAsset(access)) && !CAssetHelper::getIAssetAccessName(access, &name)) return 0;
  const CXString& content = info.contentID;
  return runQuery(collection, contentQueryText(content, name), [&](CItem* item) {
    int id = 0, catalogID = 0;
    if (!item->getID(&catalogID, &id) || !found->add(id)) return 0;
    // The query does not tell which alternative matched, so the original fields are compared again
    // here. The flag is only raised and not cleared in this function, so it keeps the caller's
    // value when no record matches that way.
    if (viaOriginal && originalContentIDIndexed && textIs(item, g_fidOriginalAssetContentID, content) &&
        (!originalAssetNameIndexed || textIs(item, g_fidOriginalAssetName, name))) {
      *viaOriginal = 1;
    }
    if (first && !*first) {
      // The item pointer is released at the end of its round in runQuery, so the record handed out
      // needs a reference of its own. Only the first match is kept.
      item->AddRef();
      *first = item;
    }
    return 1;
  });
}

// Takes the records of the candidate query and keeps those whose stored reference resolves to this
// very asset. Rejected ones go to examined, if given, so that a caller can tell which records were
// already checked. It does not clear found itself; findAsset does that before the call.
int CDuplicateCheck::searchCatalogForAsset(CItemCollection* collection, IAssetAccess* access, CAssetBaseInfo& info,
                                           CStdSet<int>* found, int* viaOriginal, CItem** first,
                                           CStdSet<int>* examined) {
  if (viaOriginal) *viaOriginal = 0;
  const CXString text = assetQueryText(info, info.assetName, isInsideAsset(access));
  if (text.isEmpty()) return 1;
  CInterfacePtr<CLayout> layout;
  int hasOriginalReference = 0;
  if (!collection->getLayout(&layout) || !layout->hasFieldDefinition(g_fidOriginalAssetReference, &hasOriginalReference)) {
    return 0;
  }
  return runQuery(collection, text, [&](CItem* item) {
    int same = 0, original = 0;
    CCataloger::isSameAsset(item, g_fidAssetReference, access, assetHandlingSetName, &same);
    // The original reference is tried only after the current one failed to match, which saves
    // resolving a second reference. As a result viaOriginal is raised only by a record that
    // matches through its original alone.
    if (!same && hasOriginalReference) {
      CCataloger::isSameAsset(item, g_fidOriginalAssetReference, access, assetHandlingSetName, &original);
    }
    int id = 0, catalogID = 0;
    if (!item->getID(&catalogID, &id)) return 0;
    // A rejected candidate is no failure: returning 1 lets the visits go on to the next record.
    if (!same && !original) return !examined || examined->add(id) ? 1 : 0;
    if (!found->add(id)) return 0;
    if (original && viaOriginal) *viaOriginal = 1;
    if (first && !*first) {
      item->AddRef();
      *first = item;
    }
    return 1;
  });
}

// A failure here means only that the stored reference leads to no asset at present, so no error is
// reported. A null reference gives 0 as well.
int getAssetIgnoreErrors(CAssetReference* reference, CAsset** asset) {
  *asset = nullptr;
  if (!reference) return 0;
  CuerSilentScope silent;
  return reference->getAsset(0, 0, 0, asset);
}

// ---- The cataloger's lookups

int CCataloger::isSameAsset(CItem* item, const _GUID& referenceField, IAssetAccess* access,
                            const CXString& assetHandlingSetName, int* same) {
  *same = 0;
  // Returns 1 on each path and puts the answer in same. A record without the reference, or one
  // whose asset cannot be resolved, counts as a different asset and does not stop the search.
  CuerSilentScope silent;
  int has = 0;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IAssetAccess> stored;
  if (!item->hasValue(referenceField, &has) || !has || !item->getVelmoraSession(&session) ||
      !CAssetReference::newObject(session, item, referenceField, assetHandlingSetName, &reference) ||
      !getAssetIgnoreErrors(reference, &asset) || !asset->checkConsistency(nullptr, &stored)) {
    return 1;
  }
  // The asset's own access makes the comparison, so what counts as the same is up to its store. A
  // failed comparison leaves same at 0.
  int answer = 0;
  if (!comFailed(access->isSameAsset(stored, &answer))) *same = answer ? 1 : 0;
  return 1;
}

// Lets the asset's store write into a temporary tag that serves as the receiver, then copies the
// identification data from that tag into info.
int CCataloger::getAssetBaseInfo(CCatalogEntry* entry, IAssetAccess* access, CAssetBaseInfo* info) {
  CInterfacePtr<IAssetInformation> tag;
  if (!entry->appEnv || !entry->appEnv->assetStoreMgr) return uerNoError(kMissingMember);
  return CCatalogerAssetTag::newObject(entry->assetHandlingSetName, entry->permissionTemplateName, entry->catalog,
                                       nullptr, -1, kCatalogerAssetTagBaseInformation, nullptr, nullptr,
                                       IID_IAssetInformation, reinterpret_cast<void**>(&tag)) &&
         !comFailed(entry->appEnv->assetStoreMgr->readAssetInformation(access, tag)) &&
         info->setFromAssetInformation(tag);
}

// Reads the two user options and decides whether a lookup can be left out. Either output pointer
// may be null.
int CCataloger::needsDuplicateCheck(CCatalogEntry* entry, int* check, int* action) {
  int needed = 1, duplicateAction = 1;
  // An update run that includes contained assets does not consult the options and keeps the
  // defaults: check, and update the record.
  if (m_purpose != kCatalogingUpdate || !(m_flags & kCatalogingIncludeContained)) {
    int allowed = 0;
    if (!entry->appEnv || !entry->appEnv->options ||
        comFailed(entry->appEnv->options->getOptionIntegerValue(g_oidAction, &duplicateAction)) ||
        comFailed(entry->appEnv->options->getOptionIntegerValue(g_oidDuplicates, &allowed))) {
      return 0;
    }
    // The check is dropped only if duplicates are allowed and an existing record would be left as
    // it is. With action 1 and duplicates allowed it is still needed, as the record to update has
    // to be found.
    needed = duplicateAction == 0 && allowed ? 0 : 1;
  }
  if (check) *check = needed;
  if (action) *action = duplicateAction;
  return 1;
}

int CCataloger::findAssetInCatalog(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                                   CXString* modificationID, CStdSet<int>* found, int* viaOriginal) {
  CAssetBaseInfo info;
  if (!lookUpAssetInCatalog(entry, collection, access, &info, found, viaOriginal)) return 0;
  if (modificationID) *modificationID = info.modificationID;
  return 1;
}

int CCataloger::lookUpAssetInCatalog(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                                     CAssetBaseInfo* info, CStdSet<int>* found, int* viaOriginal) {
  // The scope covers reading the store as well as the catalog search, so both are counted in the
  // duplicate lookup stage.
  CCatalogingStageScope stage(kCatalogingStageDuplicateLookup);
  return getAssetBaseInfo(entry, access, info) &&
         entry->duplicateCheck.findAsset(collection, access, *info, found, viaOriginal, nullptr);
}

int CCataloger::findReferencedAsset(int catalogID, CItemCollection* collection, IAssetAccess* access,
                                    CStdSet<int>* found) {
  CCatalogEntry entry;
  return (m_entries.get(catalogID, &entry) || uerNoError(kMissingMember)) &&
         findAssetInCatalog(&entry, collection, access, nullptr, found, nullptr);
}

// Serves callers that have no cataloger: it creates one for lookups in this single catalog, finds
// its entry under the catalog's ID and searches with that. The cataloger lives only for the call.
int CCataloger::findAssetInCatalog(CCatalog* catalog, const CXString& tableName, const CXString& setName,
                                   IAssetAccess* access, CStdSet<int>* found) {
  CInterfacePtr<CCataloger> cataloger;
  CCatalogEntry entry;
  CInterfacePtr<CItemCollection> collection;
  int catalogID = -1;
  return newObject(NULL_GUID, kCatalogingLookup, catalog, tableName, setName, CXString(), 0, CStdSet<int>(), nullptr,
                   &cataloger) &&
         catalog->getID(&catalogID) && cataloger->m_entries.get(catalogID, &entry) &&
         entry.getItemCollection(&collection) &&
         cataloger->findAssetInCatalog(&entry, collection, access, nullptr, found, nullptr);
}

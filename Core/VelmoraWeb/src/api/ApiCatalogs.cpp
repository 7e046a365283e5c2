// The calls of the catalogs (WebCall.h): the catalogs a user is shown,
// their fields and their categories.

#include <nlohmann/json.hpp>

#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "api/ApiSupport.h"
#include "api/WebCall.h"

namespace {

using nlohmann::json;

const char* typeName(const CWebFields::tField& field) {
  switch (field.type) {
    case kFieldTypeBoolean:
      return "boolean";
    case kFieldTypeInt32:
    case kFieldTypeInt64:
      return "integer";
    case kFieldTypeReal:
      return "number";
    case kFieldTypeDate:
      return "date";
    case kFieldTypeStringEnum:
      return "names";
    default:
      return "text";
  }
}

// The category `id` as JSON: its ID, its name and whether it has
// sub-categories.
int categoryOf(CCategoryItemCollection* categories, int id, json* out) {
  CInterfacePtr<CCategoryItem> category;
  CXString name;
  int has = 0;
  if (!categories->getCategoryItemByID(id, &category) || !category ||
      !category->getStringValue(g_fidCategoryName, &name) || !categories->hasSubCategories(id, &has)) {
    return 0;
  }
  *out = {{"id", id}, {"name", name.getUTF8String()}, {"hasChildren", has != 0}};
  return 1;
}

// The categories below `parent` (the catalog's root when it is -1).
int childrenOf(CCategoryItemCollection* categories, long long parent, json* answer) {
  int from = int(parent);
  if (parent < 0) {
    CInterfacePtr<CCategoryItem> root;
    int catalogID = 0;
    if (!categories->getCategoryTreeCatalogRootCategory(&root) || !root || !root->getID(&catalogID, &from)) return 0;
  }
  CStdVector<int> ids;
  if (!categories->getSubCategories(from, &ids)) return 0;
  json children = json::array();
  for (u32 index = 0; index < ids.size(); ++index) {
    int id = 0;
    json child;
    if (!ids.get(index, &id) || !categoryOf(categories, id, &child)) return 0;
    children.push_back(std::move(child));
  }
  *answer = {{"parent", from}, {"categories", std::move(children)}};
  return 1;
}

}  // namespace

tWebOutcome apiCatalogs(const tWebCall& call) {
  CStdSet<int> ids;
  CServer* const server = call.session->server();
  if (!server->getCatalogIDs(0, 0, &ids)) return failedCall(500);
  json catalogs = json::array();
  CStdSet<int>::CIterator listed;
  listed.initialize(ids);
  for (int id = 0; listed.next(&id);) {
    CXString name;
    int damaged = 0;
    if (!server->getCatalogInfo(id, &name, nullptr, nullptr, nullptr, &damaged, nullptr)) return failedCall(500);
    catalogs.push_back({{"name", name.getUTF8String()}, {"damaged", damaged != 0}});
  }
  return tWebOutcome::of(CWebAnswer::json(200, {{"catalogs", std::move(catalogs)}}));
}

tWebOutcome apiFields(const tWebCall& call) {
  CInterfacePtr<CCatalog> catalog;
  CWebFields fields;
  if (!catalogOfCall(call, &catalog, &fields)) return failedCall(500);
  json list = json::array();
  for (const CWebFields::tField& field : fields.fields()) {
    list.push_back({{"name", field.name}, {"type", typeName(field)}, {"multiple", field.multiple},
                    {"editable", field.editable}});
  }
  return tWebOutcome::of(CWebAnswer::json(200, {{"fields", std::move(list)}}));
}

tWebOutcome apiCategories(const tWebCall& call) {
  CInterfacePtr<CCatalog> catalog;
  CWebFields fields;
  long long parent = -1;
  json answer;
  if (!catalogOfCall(call, &catalog, &fields) || !numberParameter(call, "parent", 0, 0x7FFFFFFF, -1, &parent) ||
      !call.session->withCategories(catalog, [&](CCategoryItemCollection* categories) {
        return childrenOf(categories, parent, &answer);
      })) {
    return failedCall(500);
  }
  return tWebOutcome::of(CWebAnswer::json(200, answer));
}

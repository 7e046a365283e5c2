// The default layout as a read-only catalog (DefaultLayout.h).

#include "schema/DefaultLayout.h"

#include "schema/DefaultLayoutParts.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/AdoptInterface.h"
#include "schema/DefaultLayoutTable.h"
#include "comsComponentsFactory.h"

namespace {

// The fields with string-enumeration values, each at its first value.
std::vector<u32> stringListFields() {
  std::vector<u32> fields;
  for (const tStringEnumValue& value : g_STbl_StringEnumValues) {
    if (std::find(fields.begin(), fields.end(), value.fieldID) == fields.end()) {
      fields.push_back(value.fieldID);
    }
  }
  return fields;
}

}  // namespace

CDefaultLayout::CDefaultLayout() = default;

CDefaultLayout::~CDefaultLayout() = default;

int CDefaultLayout::countTables(int* count) {
  *count = int(kStandardTableCount + stringListFields().size());
  return 1;
}

int CDefaultLayout::getIndTable(int index, ITablePrivate** table) {
  *table = nullptr;
  if (index < 0) return uerNoError(kdbeErrOutOfRange);
  if (unsigned(index) < kStandardTableCount) {
    return adopt(new (std::nothrow) CDefaultLayoutTable(&g_StandardTableDefinitions[index]), IID_ITablePrivate,
                 table);
  }
  const std::vector<u32> fields = stringListFields();
  const unsigned listIndex = unsigned(index) - kStandardTableCount;
  if (listIndex >= fields.size()) return uerNoError(kdbeErrOutOfRange);
  return adopt(new (std::nothrow) CDefaultStringListTable(fields[listIndex]), IID_ITablePrivate, table);
}

int CDefaultLayout::defineRelation(const CXString&, const CXString&, const CXString&) {
  return uerNoError(kdbeErrNotOffered);
}

int CDefaultLayout::countRelations(int* count) {
  *count = 0;
  return 1;
}

int CDefaultLayout::getIndRelation(int, CXString*, CXString*, CXString*) { return uerNoError(kdbeErrNotOffered); }

int CDefaultLayout::getCatalogProperties(IPack** properties) { return !comFailed(createRecPackInstance(properties)); }

int CDefaultLayout::isLocked(int* locked) {
  *locked = 0;
  return 1;
}

ORVAN_BEGIN_INTERFACE_MAP(CDefaultLayout, COrvanTarget)
ORVAN_INTERFACE_PART(CDefaultLayout, IID_IDatabasePrivate, IDatabasePrivate)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDefaultLayout, IDatabasePrivate)

DEFAULT_LAYOUT_FORWARD(CDefaultLayout, IDatabasePrivate, countTables, (int* count), (count))
DEFAULT_LAYOUT_FORWARD(CDefaultLayout, IDatabasePrivate, getIndTable, (int index, ITablePrivate** table), (index, table))
DEFAULT_LAYOUT_FORWARD(CDefaultLayout, IDatabasePrivate, defineRelation,
                       (const CXString& relation, const CXString& left, const CXString& right),
                       (relation, left, right))
DEFAULT_LAYOUT_FORWARD(CDefaultLayout, IDatabasePrivate, countRelations, (int* count), (count))
DEFAULT_LAYOUT_FORWARD(CDefaultLayout, IDatabasePrivate, getIndRelation,
                       (int index, CXString* relation, CXString* left, CXString* right), (index, relation, left, right))
DEFAULT_LAYOUT_FORWARD(CDefaultLayout, IDatabasePrivate, getCatalogProperties, (IPack** properties), (properties))
DEFAULT_LAYOUT_FORWARD(CDefaultLayout, IDatabasePrivate, isLocked, (int* locked), (locked))

// Item URIs (CUtils.h): "velmora://<server>/<catalog>/<table>/<record ID>"
// with an optional query of name=value pairs, the texts percent-coded.

#include <cstdio>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CServer.h"
#include "CUtils.h"

namespace {

constexpr char kScheme[] = "velmora://";
constexpr u32 kSchemeLength = sizeof kScheme - 1;

typedef CStdMap<CXString, CStdVector<CXString>> tURIParameters;

// The server, catalog and table of the item's URI, encoded.
int encodedItemPlace(CItem* item, CXString* server, CXString* catalog, CXString* table) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> owner;
  CInterfacePtr<CServer> connection;
  CXString tableName;
  CXString catalogName;
  CXString address;
  return item->getParent(&collection) && collection->getTableName(&tableName) && collection->getCatalog(&owner) &&
         owner->getName(&catalogName) && owner->getServer(&connection) && connection->getServerAddress(&address) &&
         encodeURLString(address, server) && encodeURLString(catalogName, catalog) && encodeURLString(tableName, table);
}

// "name=value" pairs joined by '&', names and values encoded; empty names,
// lists and values are left out.
int encodedQuery(const tURIParameters& parameters, CXString* query) {
  tURIParameters::CIterator it;
  parameters.iterator(&it);
  CXString name;
  CStdVector<CXString> values;
  while (it.next(&name, &values)) {
    if (name.isEmpty() || values.isEmpty()) continue;
    CXString encodedName;
    if (!encodeURLString(name, &encodedName)) return 0;
    for (unsigned i = 0; i < values.size(); ++i) {
      CXString value;
      CXString encodedValue;
      if (!values.get(i, &value)) return 0;
      if (value.isEmpty()) continue;
      if (!encodeURLString(value, &encodedValue)) return 0;
      if (!query->isEmpty()) *query += CXString("&");
      *query += encodedName + CXString("=") + encodedValue;
    }
  }
  return 1;
}

// Reads one part ended by '/' from `*position`, decoding it when `out` is
// given; `*position` is left behind the '/'.
int readPart(const unsigned short* text, u32 length, u32* position, CXString* out) {
  u32 end = *position;
  while (end < length && text[end] != '/') ++end;
  if (end == length) return 0;
  if (out && !decodeURLString(text + *position, end - *position, out)) return 0;
  *position = end + 1;
  return 1;
}

// The decimal digits from `*position`: at least one, and a value that fits
// 32 bits; a larger number would name another record.
int readRecordID(const unsigned short* text, u32 length, u32* position, u32* id) {
  const u32 start = *position;
  unsigned long long value = 0;
  for (; *position < length && text[*position] >= '0' && text[*position] <= '9'; ++*position) {
    value = value * 10 + (text[*position] - '0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  *id = u32(value);
  return *position > start;
}

// Adds `value` to the list of `name`.
int addParameter(tURIParameters* parameters, const CXString& name, const CXString& value) {
  CStdVector<CXString> values;
  if (parameters->contains(name) && !parameters->get(name, &values)) return 0;
  return values.add(value) && parameters->put(name, values);
}

// The query from `position` on: the pairs after the first '?'.
int readQuery(const unsigned short* text, u32 length, u32 position, tURIParameters* parameters) {
  while (position < length && text[position] != '?') ++position;
  if (position == length) return 1;
  for (++position; position < length;) {
    u32 equals = position;
    while (equals < length && text[equals] != '=') ++equals;
    if (equals == length) return 0;
    u32 end = equals + 1;
    while (end < length && text[end] != '&') ++end;
    CXString name;
    CXString value;
    if (!decodeURLString(text + position, equals - position, &name) ||
        !decodeURLString(text + equals + 1, end - equals - 1, &value) || !addParameter(parameters, name, value)) {
      return 0;
    }
    position = end + 1;
  }
  return 1;
}

}  // namespace

int CUtils::getItemURI(CItem* item, const tURIParameters& parameters, CXString* uri) {
  int itemID = 0;
  CXString server;
  CXString catalog;
  CXString table;
  CXString query;
  if (!item->getID(nullptr, &itemID) || !encodedItemPlace(item, &server, &catalog, &table) ||
      !encodedQuery(parameters, &query)) {
    return 0;
  }
  char id[16];
  std::snprintf(id, sizeof id, "%d", itemID);
  CXString written =
      CXString(kScheme) + server + CXString("/") + catalog + CXString("/") + table + CXString("/") + CXString(id);
  if (!query.isEmpty()) written += CXString("?") + query;
  *uri = written;
  return 1;
}

int CUtils::getItemURIInformation(const CXString& uri, CXString* server, CXString* catalog, CXString* table,
                                  int* recordID, tURIParameters* parameters) {
  if (!uri.startsWith(CXString(kScheme), kStringCompareExact)) return 0;
  if (parameters && !parameters->clear()) return 0;
  u32 length = 0;
  const unsigned short* const text = uri.getUCharPtrReadOnly(&length);
  u32 position = kSchemeLength;
  u32 id = 0;
  if (!readPart(text, length, &position, server) || !readPart(text, length, &position, catalog) ||
      !readPart(text, length, &position, table) || !readRecordID(text, length, &position, &id)) {
    return 0;
  }
  if (recordID) *recordID = int(id);
  return !parameters || readQuery(text, length, position, parameters);
}

int CUtils::isIPAddress(const char* text, int* isAddress) {
  int dots = 0;
  bool digitsAndDots = text != nullptr;
  for (const char* c = text; digitsAndDots && *c; ++c) {
    if (*c == '.') {
      ++dots;
    } else {
      digitsAndDots = *c >= '0' && *c <= '9';
    }
  }
  *isAddress = digitsAndDots && dots == 3 ? 1 : 0;
  return 1;
}

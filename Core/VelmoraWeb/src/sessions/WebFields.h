// CWebFields: the fields of a catalog's records that the web service shows
// a user, as the layout of the user's session defines them (CLayout.h):
// every field of a value a client shows as text, a number, a date, a truth
// value or names of an enumeration. Binary fields (the asset's reference,
// the record's permissions), pictures (the thumbnail, which has its own
// call), sounds and tables are never shown, asked for or searched by.
//
// Fields are named by their names in the process's language, else their
// names of language 0, in any letter case: the names a user reads in every
// client and that the query language takes. Values become JSON by type:
// texts strings, integers and reals numbers, truth values booleans, dates
// ISO 8601 texts in UTC ("2020-02-02T01:07:00Z"), enumerations the names of
// their values (an array for a field of several values); a field without a
// value is null.

#ifndef VELMORA_WEB_WEB_FIELDS_H
#define VELMORA_WEB_WEB_FIELDS_H

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "OrvanGUID.h"

class CItem;
class CLayout;
class IQuery;
class IRecord;

class CWebFields {
 public:
  struct tField {
    std::string name;
    _GUID uid = {};
    u32 shortID = 0;
    u32 type = 0;
    bool multiple = false;  // an enumeration of several values
    bool editable = false;  // for the session's user
    CInterfacePtr<CFieldDefinition> definition;
  };

  // The fields of `layout` the user is shown: 1, or 0 with the error.
  int read(CLayout* layout);

  const std::vector<tField>& fields() const { return m_fields; }
  // The field named `name`; null when the user is shown none of that name.
  const tField* find(const std::string& name) const;
  // The field of the GUID `uid`; null when the user is shown none such.
  const tField* find(const _GUID& uid) const;
  // The fields of the comma-separated names `list`, each once, in its
  // order: 1, or 0 with error 11 naming the first the user is not shown.
  int named(const std::string& list, std::vector<const tField*>* chosen) const;
  // Whether every condition of `query` (and of the queries within it) is
  // on a field the user is shown, or on the categories: 1, or 0 with error
  // 11 naming the first field that is not.
  int checkQuery(IQuery* query) const;

  // The value of `field` in `record` as JSON (null without one).
  static nlohmann::json valueOf(IRecord* record, const tField& field);
  // The values of `chosen` in `record` as one JSON object by field name.
  static nlohmann::json valuesOf(IRecord* record, const std::vector<const tField*>& chosen);
  // Writes the JSON `value` into `item`'s `field` (null clears it): 1, or
  // 0 with error 18 naming the field for a value not of its type.
  static int write(CItem* item, const tField& field, const nlohmann::json& value);

  // The UTC text of `seconds` since 1970, and back (also without the
  // "Z", and without the time): false for a text of another form.
  static std::string isoDate(unsigned seconds);
  static bool readIsoDate(const std::string& text, unsigned* seconds);

 private:
  static nlohmann::json enumerationOf(IRecord* record, const tField& field);
  static int writeEnumeration(CItem* item, const tField& field, const nlohmann::json& value);

  std::vector<tField> m_fields;
  // The names of the fields the user is not shown, by short ID, for the
  // errors of queries that name them.
  std::map<u32, std::string> m_hiddenNames;
};

#endif  // VELMORA_WEB_WEB_FIELDS_H

// The migration of option-set lists written by older versions to the
// current layout. Every set records the layout version it was written with
// in its 'Vers' (major release in bits 16 and up, minor in bits 8-15, fix
// level in bits 0-7); a set older than a step gets the step and its raised
// version, and takes its old place in the list. Permission templates
// ('PeTL'), record view sets ('RCVW') and catalog templates ('CaTp') have
// steps; every other list passes unchanged.
//
// Every function returns 1, or 0 with the failing call's error left on the
// thread; a failure ends the walk over the list where it happened, the sets
// before it migrated. A changed flag may be null.

#ifndef OPTION_PACK_MIGRATION_H
#define OPTION_PACK_MIGRATION_H

#include "CXString.h"
#include "FourCharCode.h"
#include "OrvanGUID.h"

class IPack;

// Brings the list of `key` to the current layout; *changed tells whether a
// set was migrated. A list of another key is not touched, nor the flag.
int migrateOptionsPack(u32 key, IPack* list, int* changed);

// The migrations of one list: the flag is 0 first, 1 once a set migrated.
int migrateRecordViewSets(IPack* list, int* changed);
int migrateCatalogTemplates(IPack* list, int* changed);

// The catalog-template steps of one field list (and of the sub-field lists
// of its table fields): they only ever set the flag, to 1.
int migrateCatalogTemplateFieldList_81(IPack* fields, int* changed);
int migrateCatalogTemplateFieldList_85(IPack* fields, int* changed);

// Writes value `value` of the enumeration values `values` of `field`:
// `builtInName` under key 0 and the resources' name in every installed
// language that has one, replacing what the value held.
int assureStringEnumValue(const CXString& builtInName, const _GUID& field, unsigned value, IPack* values);

#endif  // OPTION_PACK_MIGRATION_H

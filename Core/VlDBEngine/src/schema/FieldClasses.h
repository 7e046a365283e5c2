// The fixed classes of catalog fields that clients may not delete, or may
// not edit, whatever a table's layout says.

#ifndef FIELD_CLASSES_H
#define FIELD_CLASSES_H

#include "IUnknown.h"

// 0 for the fields every catalog needs to keep its records, categories and
// sub-table rows together; 1 for every other field.
int isFieldDeletable(const _GUID& field);

// 1 for the record ID, catalog name and host-item fields when the client of
// the calling thread's session reports a product version of at most
// 0x7FFFF: those clients would write values the engine owns. 0 for newer
// clients, without a session or version, and for every other field.
int isFieldReadOnly(const _GUID& field);

#endif  // FIELD_CLASSES_H

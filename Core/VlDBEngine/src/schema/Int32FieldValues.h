// The 32-bit values of one field of a record, as the index upkeep, the
// category assignments and the category announcements read them: the
// categories field (0xFFFFFFFF) is a binary entry of big-endian 32-bit
// values; any other field an integer array, or one integer value.

#ifndef INT32_FIELD_VALUES_H
#define INT32_FIELD_VALUES_H

#include <vector>

#include "IRecord.h"

// The field that holds a record's category assignments.
inline constexpr unsigned kCategoriesFieldID = 0xFFFFFFFF;

// The values in stored order; empty when the record has no entry for the
// field. Returns 1, or 0 with the error raised.
int readInt32FieldValues(IRecord* record, unsigned field, std::vector<int>* values);
// The same for a field the caller has just found an entry for in the
// record: the index upkeep asks that first of every field it indexes.
int readPresentInt32FieldValues(IRecord* record, unsigned field, std::vector<int>* values);

#endif  // INT32_FIELD_VALUES_H

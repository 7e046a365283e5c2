// What a failed typed read of an item's field tells Java: the class
// library answers a read of an empty field, or of a field of another type,
// as data that are damaged or missing. After such a failure the bridge
// looks at the field's definition and value and says which it was, naming
// the field by its name.

#ifndef VELMORAJC_FIELD_READ_FAILURE_H
#define VELMORAJC_FIELD_READ_FAILURE_H

#include "OrvanGUID.h"

class CItem;

// The Java type a native reads a field as.
enum class tFieldRead { kBoolean, kInteger, kLongInteger, kReal, kDate, kText, kBytes };

// After a read of `field` as `read` failed on `item`: when the field holds
// another type than the read takes, the failure becomes kjcTypeMismatch
// naming the field and both types; when it holds no value, kjcNoValue
// naming the field (BridgeErrors.h). Any other failure, and a field the
// item's layout does not have, keeps the error it had. Looks only, records
// nothing of its own looking.
void jcExplainFailedRead(CItem& item, const _GUID& field, tFieldRead read);

#endif  // VELMORAJC_FIELD_READ_FAILURE_H

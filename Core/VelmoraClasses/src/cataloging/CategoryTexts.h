// The texts that values written towards the categories field become, one
// category path per line, for the cataloger asset tag
// (CCatalogerAssetTag.h). The source field's value interpretation decides
// how a number reads.

#ifndef CATEGORY_TEXTS_H
#define CATEGORY_TEXTS_H

#include "CXString.h"

class CItem;
class CVelmoraSession;
class IFieldSupport;
struct tAssetTagValue;

// The category text of `value`, written to `sourceField` of `source` (the
// name of an enumeration value is looked up there, or without a source in
// the item's layout); `session` gives the user's measurement unit for
// lengths. *hasText is 0 for an enumeration value without a name, which
// assigns nothing. Integers are category IDs, not texts: the caller
// assigns them unless they are dates, times or sizes.
int categoryTextOf(CVelmoraSession* session, CItem* item, IFieldSupport* source, const _GUID& sourceField,
                   const tAssetTagValue& value, int* hasText, CXString* text);

#endif  // CATEGORY_TEXTS_H

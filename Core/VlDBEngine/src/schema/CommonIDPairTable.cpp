// The storage-independent part of the relation tables
// (CommonIDPairTable.h): the IIDPairTable part.

#include "schema/CommonIDPairTable.h"

CCommonIDPairTable::~CCommonIDPairTable() = default;

ORVAN_IMPLEMENT_IUNKNOWN(CCommonIDPairTable, IIDPairTable)

#define CCOMMONIDPAIRTABLE_FORWARD(name, parameters, arguments) \
  tResultCode CCommonIDPairTable::XIIDPairTable::name parameters { \
    ORVAN_METHOD_PROLOGUE(CCommonIDPairTable, IIDPairTable);      \
    return comResultOf(pThis->name arguments);                    \
  }
IIDPAIRTABLE_OPERATIONS(CCOMMONIDPAIRTABLE_FORWARD)
#undef CCOMMONIDPAIRTABLE_FORWARD

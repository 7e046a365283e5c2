// The exchange with old catalogs (CVelmora7DB.h).

#include "CVelmora7DB.h"

// The permission-name tables do not exist yet, so there is nothing to clear.
void CVelmora7DB::exitModule() {}

// The engine's success flags from COM result codes. The engine's own
// functions answer 1 for success and 0 for failure (with the error
// raised), as the catalog interfaces ask; the COM calls they make answer
// result codes, which this turns into such a flag.

#ifndef VLDB_ENGINE_RESULT_FLAGS_H
#define VLDB_ENGINE_RESULT_FLAGS_H

#include "IUnknown.h"

// 1 unless `result` is a failure code.
inline int ok(tResultCode result) { return !comFailed(result); }

#endif  // VLDB_ENGINE_RESULT_FLAGS_H

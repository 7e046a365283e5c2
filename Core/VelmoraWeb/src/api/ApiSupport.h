// What the calls of the JSON API share: the catalog and the record an
// address names, the numbers of its parameters, and the answer of a
// failure from the thread's error.

#ifndef VELMORA_WEB_API_SUPPORT_H
#define VELMORA_WEB_API_SUPPORT_H

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "CAsset.h"
#include "CCatalog.h"
#include "CItem.h"
#include "CInterfacePtr.h"
#include "api/WebCall.h"
#include "sessions/WebFields.h"

// The catalog that path segment 1 names, and its fields: 1, or 0 with the
// error.
int catalogOfCall(const tWebCall& call, CCatalog** catalog, CWebFields* fields);
// The record ID of path segment 3 (digits only, as the route took them).
int recordIDOfCall(const tWebCall& call);
// The query parameter `name` as a whole number from `low` to `high`;
// `fallback` without one: 1, or 0 with error 8 naming it.
int numberParameter(const tWebCall& call, const char* name, long long low, long long high, long long fallback,
                    long long* value);
// The body of `call` as a JSON object: 1, or 0 with error 6 (not JSON) or
// 7 (no object).
int jsonBody(const tWebCall& call, nlohmann::json* body);
// The record `id` of `records` and its asset, for a user who may read the
// asset ("$TransferAssets"): 1, or 0 with error 13 when the user may not,
// else the error of the resolution.
int readableAssetOf(CRecordItemCollection* records, int id, CItem** item, CAsset** asset);
// The answer of the thread's error, with the status that error has, else
// `status`.
tWebOutcome failedCall(int status);

#endif  // VELMORA_WEB_API_SUPPORT_H

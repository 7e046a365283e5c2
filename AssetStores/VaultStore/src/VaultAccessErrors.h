// The module errors that the client half records (their texts are the
// module's string resources, resources/VaultStore.lproj), beside the
// server half's of VaultErrors.h.

#ifndef VAULT_STORE_VAULT_ACCESS_ERRORS_H
#define VAULT_STORE_VAULT_ACCESS_ERRORS_H

constexpr int kvErrAssetNotVerified = 5;
constexpr int kvErrBadReference = 10;
constexpr int kvErrNoMembers = 20;

#include "IUnknown.h"

// The result of a copy the user cancelled.
constexpr tResultCode kvResultCancelled = tResultCode(0x80000007u);

#endif  // VAULT_STORE_VAULT_ACCESS_ERRORS_H

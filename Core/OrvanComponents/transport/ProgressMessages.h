// The messages of a progress across the wire (ProgressServer.h,
// ProgressClient.h): the server's progress calls, sent without waiting,
// each a small method code with a record pack of small-integer keys, and
// the client's cancel back to their sender.

#ifndef PROGRESS_MESSAGES_H
#define PROGRESS_MESSAGES_H

#include "FourCharCode.h"

inline constexpr unsigned kprgInit = 0;         // kprgCanCancelKey, kprgOptionKey, kprgTextKey
inline constexpr unsigned kprgSetMaxValue = 1;  // kprgLowValueKey, kprgValueKey
inline constexpr unsigned kprgSetString = 2;    // kprgTextKey
inline constexpr unsigned kprgSetValue = 3;     // kprgLowValueKey, kprgValueKey
inline constexpr unsigned kprgAddValue = 4;     // kprgValueKey: the amount
// The client's progress was cancelled: no pack.
inline constexpr unsigned kprgCancel = "Cncl"_4cc;

inline constexpr unsigned kprgCanCancelKey = 6;  // Bool
inline constexpr unsigned kprgOptionKey = 7;     // Bool
inline constexpr unsigned kprgLowValueKey = 8;   // Long: the value's low 32 bits, for old clients
inline constexpr unsigned kprgTextKey = 9;       // UChr
inline constexpr unsigned kprgValueKey = "Valu"_4cc;  // Lo64

#endif  // PROGRESS_MESSAGES_H

// The wire contract between a record browser's client proxy and its server
// sink. Requests carry no data; a record travels whole as its data pack
// with its ID added under 'TCID'.

#ifndef RECORD_BROWSER_PROTOCOL_H
#define RECORD_BROWSER_PROTOCOL_H

#include "FourCharCode.h"

constexpr u32 kgdbRBCountRecords = "CTTC"_4cc;  // -> {'NMTC': the count}
constexpr u32 kgdbRBFirstRecord = "GFTC"_4cc;   // -> the first record
constexpr u32 kgdbRBNextRecord = "GNTC"_4cc;    // -> the next record

constexpr u32 kgdbRBCountKey = "NMTC"_4cc;
constexpr u32 kgdbRBRecordIDKey = "TCID"_4cc;

#endif  // RECORD_BROWSER_PROTOCOL_H

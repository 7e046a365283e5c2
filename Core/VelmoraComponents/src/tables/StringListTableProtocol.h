// The wire contract between a string-list table's client proxy and its
// server sink: request codes, pack keys and notifications. Requests and
// replies are record packs keyed by small integers, their items written in
// the order each request lists them; the notifications go to the listener
// sinks registered with the server sink (code 13, ServerTargetList.h).
//
// The entries pack of 'GAll' holds one item per entry in list order: its
// key is the entry ID, its value a record pack of the entry's texts keyed
// by language number (language 0 is the default text).

#ifndef STRING_LIST_TABLE_PROTOCOL_H
#define STRING_LIST_TABLE_PROTOCOL_H

#include "FourCharCode.h"

// ---- Requests, with their request items -> reply items
constexpr u32 kgdbSLCountEntries = 0;             // -> 14
constexpr u32 kgdbSLGetIndEntry = 1;              // 15, 20 -> 16, 17, 21
constexpr u32 kgdbSLGetEntryByID = 2;             // 16, 20 -> 17, 21
constexpr u32 kgdbSLAppendEntry = 3;              // 17, 20 -> 16
constexpr u32 kgdbSLInsertEntry = 4;              // 17, 15, 20 -> 16
constexpr u32 kgdbSLInsertEntryAtEntry = 5;       // 17, 19, 18, 20 -> 16
constexpr u32 kgdbSLAppendEntryGivenID = 6;       // 17, 20, 16
constexpr u32 kgdbSLInsertEntryGivenID = 7;       // 17, 15, 20, 16
constexpr u32 kgdbSLInsertEntryAtEntryGivenID = 8;  // 17, 19, 18, 20, 16
constexpr u32 kgdbSLUpdateEntry = 9;              // 16, 17, 20
constexpr u32 kgdbSLDeleteEntry = 10;             // 15
constexpr u32 kgdbSLDeleteEntryByID = 11;         // 16
constexpr u32 kgdbSLGetName = 12;                 // -> 17
constexpr u32 kgdbSLListenerList = 13;
constexpr u32 kgdbSLGetAllEntries = "GAll"_4cc;   // -> the entries pack

// ---- Pack keys
constexpr u32 kgdbSLCountKey = 14;
constexpr u32 kgdbSLPositionKey = 15;
constexpr u32 kgdbSLEntryIDKey = 16;  // also the new ID of a reply
constexpr u32 kgdbSLTextKey = 17;     // also the table's name
constexpr u32 kgdbSLDirectionKey = 18;
constexpr u32 kgdbSLReferenceIDKey = 19;
constexpr u32 kgdbSLLanguageKey = 20;
constexpr u32 kgdbSLFoundKey = 21;  // the text is of the language asked for

// ---- Notifications, server to registered sinks
constexpr u32 kgdbSLEntryAdded = "!EAd"_4cc;    // 16, 15
constexpr u32 kgdbSLEntryUpdated = "!EUp"_4cc;  // 16
constexpr u32 kgdbSLEntryDeleted = "!EDe"_4cc;  // 16
constexpr u32 kgdbSLEntriesChanged = "!ECh"_4cc;  // an empty pack
constexpr u32 kgdbSLClose = "!Clo"_4cc;         // no pack

#endif  // STRING_LIST_TABLE_PROTOCOL_H

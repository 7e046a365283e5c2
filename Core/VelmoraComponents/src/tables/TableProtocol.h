// The wire contract between a table's client proxy and its table server:
// message codes, pack keys, the templates of the fixed-shape replies and
// the forms that older clients get. Both sides include this; only the
// record-ID and field-definition helpers at the end have code.
//
// A field definition pack is the engine's; this side reads only its flags
// (33), ID (34), GUID (44) and additional properties (46), and in those the
// property flags ('fFlg', 0x2000 = visibility restricted) and the list of
// unique IDs of the users and roles that may see the field ('VRLs').

#ifndef TABLE_PROTOCOL_H
#define TABLE_PROTOCOL_H

#include "CStdSet.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IComponentsFactory.h"
#include "IPack.h"

// ---- Requests, client to server
constexpr u32 kgdbTPGetKeepRecoverable = 1;
constexpr u32 kgdbTPAddRecord = 2;
constexpr u32 kgdbTPUpdateRecord = 3;
constexpr u32 kgdbTPUpdateRecordsByQuery = 4;
constexpr u32 kgdbTPDeleteRecord = 5;
constexpr u32 kgdbTPDeleteRecordsByQuery = 6;
constexpr u32 kgdbTPCountRecords = 7;
constexpr u32 kgdbTPSetIndexing = 8;
constexpr u32 kgdbTPGetIndexing = 9;
constexpr u32 kgdbTPCreateField = 11;
constexpr u32 kgdbTPDeleteField = 12;
constexpr u32 kgdbTPMakeNewFieldID = 15;
constexpr u32 kgdbTPHasFieldProperties = 16;
constexpr u32 kgdbTPSetExternalName = 17;
constexpr u32 kgdbTPGetExternalName = 18;
constexpr u32 kgdbTPSetGlobalID = 19;
constexpr u32 kgdbTPSetFieldAdditionalProperties = 22;
constexpr u32 kgdbTPSetGlobalAdditionalProperties = 23;
constexpr u32 kgdbTPGetGlobalAdditionalProperties = 24;
constexpr u32 kgdbTPGetAllFields = 25;
constexpr u32 kgdbTPListenerList = 26;
constexpr u32 kgdbTPGetRecord = "GRID"_4cc;
constexpr u32 kgdbTPUpdateFormulaFields = "UpFF"_4cc;
// The add of a record unless a guard query finds a record that the client
// has not examined (GuardedAdd.h): the request holds the record (47), the
// guard (48) and the examined IDs ('IDLi'); the reply holds the records
// found ('IDLi', empty when the record was added) and, when it was, what
// the add replies (31, 32, 47).
constexpr u32 kgdbTPAddRecordUnlessFound = "AdUF"_4cc;
// Several adds in one request and one commit (ITableAddBatch.h, the forms
// in TableAddPacks.h): the request holds the adds, the reply their
// outcomes, each under 'AdLs', and the count of all records (32). A server
// that predates it answers 42, and its clients add one record at a time.
constexpr u32 kgdbTPAddRecordsUnlessFound = "AdUB"_4cc;
// Delivered by the transport to every sink of a connection that has gone.
constexpr u32 kgdbTPPeerGone = 0xFFFFFFFF;
// A listener-list command or the peer-gone code found the server closed:
// the transport then releases the target.
constexpr tResultCode kgdbTPClosed = 17;

// ---- Notifications, server to registered client sinks
constexpr u32 kgdbTPRecordAdded = "!RAd"_4cc;
constexpr u32 kgdbTPRecordUpdated = "!RUp"_4cc;
constexpr u32 kgdbTPRecordDeleted = "!RDe"_4cc;
constexpr u32 kgdbTPFieldAdded = "!FAd"_4cc;
constexpr u32 kgdbTPFieldUpdated = "!FUp"_4cc;
constexpr u32 kgdbTPFieldDeleted = "!FDe"_4cc;
constexpr u32 kgdbTPClose = "!Clo"_4cc;

// ---- Pack keys
constexpr u32 kgdbTPKeepRecoverableKey = 30;
constexpr u32 kgdbTPRecordIDKey = 31;  // also the host item of a count (-2: all records)
constexpr u32 kgdbTPRecordCountKey = 32;
constexpr u32 kgdbTPIndexingKey = 33;  // inside a field definition: the field flags
constexpr u32 kgdbTPFieldIDKey = 34;
constexpr u32 kgdbTPFieldNameKey = 35;
constexpr u32 kgdbTPFieldTypeKey = 36;
constexpr u32 kgdbTPFieldQualifierKey = 37;
constexpr u32 kgdbTPHasFieldPropertiesKey = 40;
constexpr u32 kgdbTPLanguageKey = 41;
constexpr u32 kgdbTPExternalNameKey = 42;
constexpr u32 kgdbTPNameFoundKey = 43;
constexpr u32 kgdbTPFieldGUIDKey = 44;
constexpr u32 kgdbTPAdditionalPropertiesKey = 46;
constexpr u32 kgdbTPRecordPackKey = 47;
constexpr u32 kgdbTPQueryPackKey = 48;
// The record ID (codes 3, 5), the field-ID list pack ('GRID'), the field-ID
// array ('UpFF') or the changed field GUIDs ('!RUp').
constexpr u32 kgdbTPArgumentKey = 49;
constexpr u32 kgdbTPIDListKey = "IDLi"_4cc;
constexpr u32 kgdbTPAddsKey = "AdLs"_4cc;
constexpr u32 kgdbTPAddFailedKey = "Fail"_4cc;
// An add's earlier adds of the same request that its guard passes over.
constexpr u32 kgdbTPPassedAddsKey = "PsAd"_4cc;
constexpr u32 kgdbTPErrorPackKey = "ErrP"_4cc;
constexpr u32 kgdbTPTouchModificationDateKey = "UpRM"_4cc;
constexpr u32 kgdbTPPropertyFlagsKey = "fFlg"_4cc;
constexpr u32 kgdbTPVisibleToKey = "VRLs"_4cc;

constexpr u32 kgdbTPRestrictedVisibility = 0x2000;
// A field flag that clients before 8.1.0 misread.
constexpr u32 kgdbTPFieldFlagNewInVersion81 = 0x8;
// Client versions, 0x00MMmmbb.
constexpr u32 kgdbTPVersion80 = 0x00080000;
constexpr u32 kgdbTPVersion81 = 0x00080100;
// Never placed in the list form of an old client's field definitions.
constexpr u32 kgdbTPNoFieldKey = 0xFFFFFFFF;

// ---- Reply templates (comsCreatePack)
constexpr u32 kgdbTPLongType = "Long"_4cc;
constexpr u32 kgdbTPBoolType = "Bool"_4cc;
constexpr u32 kgdbTPTextType = "UChr"_4cc;
inline constexpr tPackPart GDB_TP_PACK_COUNT_RECORDS[] = {{kgdbTPRecordIDKey, kgdbTPLongType}, {0, 0}};
inline constexpr tPackPart GDB_TP_PACK_UPDATE_RECORDS_BY_QUERY[] = {{0, 0}};
inline constexpr tPackPart GDB_TP_PACK_COUNT_RECORDS_ASW[] = {{kgdbTPRecordCountKey, kgdbTPLongType}, {0, 0}};
inline constexpr tPackPart GDB_TP_PACK_ADD_RECORD_ASW[] = {
    {kgdbTPRecordIDKey, kgdbTPLongType}, {kgdbTPRecordCountKey, kgdbTPLongType}, {0, 0}};
inline constexpr tPackPart GDB_TP_PACK_GET_INDEXING_ASW[] = {{kgdbTPIndexingKey, kgdbTPLongType}, {0, 0}};
inline constexpr tPackPart GDB_TP_PACK_MAKE_NEW_FIELD_ID_ASW[] = {{kgdbTPFieldIDKey, kgdbTPLongType}, {0, 0}};
inline constexpr tPackPart GDB_TP_PACK_HAS_FIELD_PROPS_ASW[] = {{kgdbTPHasFieldPropertiesKey, kgdbTPBoolType},
                                                                 {0, 0}};
inline constexpr tPackPart GDB_TP_PACK_GET_EXTERNAL_NAME_ASW[] = {
    {kgdbTPExternalNameKey, kgdbTPTextType}, {kgdbTPNameFoundKey, kgdbTPBoolType}, {0, 0}};
inline constexpr tPackPart GDB_TP_PACK_GET_KEEP_RECOVERABLE_ASW[] = {{kgdbTPKeepRecoverableKey, kgdbTPBoolType},
                                                                      {0, 0}};

// ---- Record ID sets as a Long array. Each returns 1, or 0 with the
// error recorded.

// Adds the IDs of the array `key` of `pack` to `ids`; a missing array fails.
int gdbReadRecordIDs(IPack* pack, u32 key, CStdSet<int>* ids);
int gdbPutRecordIDs(IPack* pack, u32 key, const CStdSet<int>& ids);

// ---- Field definitions. Each returns 1, or 0 with the error recorded.

// Clients up to 8.0.x: clears flag 0x8 of key 33; *patched tells whether it
// was set. A definition without key 33 fails.
int gdbPatchFieldDefinitionForClient(IPack* definition, u32 clientVersion, int* patched);
// Whether one of `viewKeys` (a user's unique ID and those of the user's
// roles) may see the field. A definition without key 46 fails.
int gdbIsVisibleField(const CStdSet<CXString>& viewKeys, IPack* definition, int* visible);
// Deletes from `definitions` (keyed by field ID) every field that no view
// key may see.
int gdbRemoveHiddenFields(const CStdSet<CXString>& viewKeys, IPack* definitions);
// `definitions` in the form for `clientVersion`: before 8.0 a list pack
// without the entry under 0xFFFFFFFF, before 8.1 the record pack with every
// definition patched, else `definitions` itself.
int gdbFieldDefinitionsForClient(IPack* definitions, u32 clientVersion, IPack** reply);

#endif  // TABLE_PROTOCOL_H

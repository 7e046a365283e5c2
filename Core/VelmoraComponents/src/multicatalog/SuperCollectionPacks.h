// The messages that the multi-catalog collection's server sink
// (SuperCollectionServer.h) and its client proxy (SuperCollectionClient.h)
// exchange: request codes, pushes, pack keys, and the items that carry
// lists. Both sides build and read the lists with the functions here.

#ifndef SUPER_COLLECTION_PACKS_H
#define SUPER_COLLECTION_PACKS_H

#include "CStdPtrMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "FourCharCode.h"
#include "ICollection.h"
#include "IPack.h"
#include "IQuery.h"
#include "ItemIdentifier.h"

// Requests.
constexpr u32 kscAddCatalog = "SCad"_4cc;
constexpr u32 kscRemoveCatalog = "SCrm"_4cc;
constexpr u32 kscClose = "SCcl"_4cc;
constexpr u32 kscListenerList = "STrL"_4cc;
constexpr u32 kscCount = "SCgc"_4cc;
constexpr u32 kscGetIdentifiers = "SCgr"_4cc;
constexpr u32 kscFindAll = "SFAL"_4cc;
constexpr u32 kscFind = "SQYN"_4cc;
constexpr u32 kscSetSorting = "SCsl"_4cc;
constexpr u32 kscGetSorting = "SCgs"_4cc;
constexpr u32 kscSetDirection = "SCsd"_4cc;
constexpr u32 kscGetDirection = "SCgd"_4cc;
constexpr u32 kscSetFreesorted = "SCsu"_4cc;
constexpr u32 kscIsSuper = "SCis"_4cc;
constexpr u32 kscInit3 = "SCI3"_4cc;
constexpr u32 kscSetFlag = "sflg"_4cc;
constexpr u32 kscGetFlag = "gflg"_4cc;
constexpr u32 kscHasMoreFields = "SCmf"_4cc;
constexpr u32 kscMakeEmpty = "SCLO"_4cc;
constexpr u32 kscCloneItems = "ClII"_4cc;
constexpr u32 kscCountTotal = "SCtc"_4cc;
constexpr u32 kscGetPosition = "SCgp"_4cc;
constexpr u32 kscAddItem = "SCai"_4cc;
constexpr u32 kscAddItems = "SATI"_4cc;
constexpr u32 kscRemoveItem = "SDAT"_4cc;
constexpr u32 kscRemoveItems = "SDAI"_4cc;
constexpr u32 kscMoveItem = "SCma"_4cc;
constexpr u32 kscFilter = "AFil"_4cc;
constexpr u32 kscCountFields = "SCCF"_4cc;
constexpr u32 kscFieldAtIndex = "SCIF"_4cc;
constexpr u32 kscFieldType = "SCft"_4cc;
constexpr u32 kscFieldSortable = "SCs2"_4cc;
constexpr u32 kscFieldName = "SCFN"_4cc;
constexpr u32 kscFieldDescriptions = "SCFD"_4cc;
constexpr u32 kscFieldValues = "GRVl"_4cc;
constexpr u32 kscDailyStatistics = "daly"_4cc;
constexpr u32 kscFieldsWithStatistics = "RFSt"_4cc;
constexpr u32 kscFieldStatistics = "GRFS"_4cc;
constexpr u32 kscSave = "Save"_4cc;
constexpr u32 kscLoad = "Load"_4cc;
constexpr u32 kscLoadForServer = "FfSt"_4cc;
constexpr u32 kscWriteCollectionFile = "CSSF"_4cc;
constexpr u32 kscDeleteCollectionFile = "DSSF"_4cc;

// Pushes.
constexpr u32 kscItemAdded = "!SRA"_4cc;
constexpr u32 kscItemUpdated = "!SRU"_4cc;
constexpr u32 kscItemDeleted = "!SRD"_4cc;
constexpr u32 kscContentChanged = "!SCC"_4cc;
constexpr u32 kscSortingChanged = "!SrC"_4cc;
constexpr u32 kscClosed = "!Clo"_4cc;
// The catalog event relays of clients before release 8.0.
constexpr u32 kscRelayNameChanged = "!SNC"_4cc;
constexpr u32 kscRelayPropertiesChanged = "!SPC"_4cc;
constexpr u32 kscRelayDamaged = "!SID"_4cc;
constexpr u32 kscRelayAccessibility = "!SAC"_4cc;
constexpr u32 kscRelayItemAdded = "!STA"_4cc;
constexpr u32 kscRelayItemUpdated = "!STU"_4cc;
constexpr u32 kscRelayItemDeleted = "!STD"_4cc;
constexpr u32 kscRelayFieldAdded = "!SFA"_4cc;
constexpr u32 kscRelayFieldUpdated = "!SFU"_4cc;
constexpr u32 kscRelayFieldDeleted = "!SFD"_4cc;

// Keys.
constexpr u32 kscCatalogIDKey = "DBID"_4cc;
constexpr u32 kscTargetIDKey = "TgID"_4cc;
constexpr u32 kscCatalogKey = "Kcid"_4cc;
constexpr u32 kscRecordKey = "Krid"_4cc;
constexpr u32 kscCountKey = "Kcnt"_4cc;
constexpr u32 kscNewCountKey = "CCnt"_4cc;
constexpr u32 kscIndexKey = "Kidx"_4cc;
constexpr u32 kscIdentifierBytesKey = "Krcs"_4cc;
constexpr u32 kscIdentifierPairsKey = "Kidl"_4cc;
constexpr u32 kscCombineKey = "Comb"_4cc;
constexpr u32 kscQueriesKey = "QryL"_4cc;
constexpr u32 kscQueryKey = "Qury"_4cc;
constexpr u32 kscSortModeKey = "Ktyp"_4cc;
constexpr u32 kscDirectionKey = "Kdir"_4cc;
constexpr u32 kscSortFieldsKey = "SFDe"_4cc;
constexpr u32 kscFieldKey = "Kfid"_4cc;
constexpr u32 kscCancelledKey = "Canc"_4cc;
constexpr u32 kscIsSuperKey = "Tisd"_4cc;
constexpr u32 kscFlagKey = "flag"_4cc;
constexpr u32 kscHasMoreFieldsKey = "Khas"_4cc;
// The four characters '>602': digits and a sign, not letters.
constexpr u32 kscAddedKey = 0x3E363032;
constexpr u32 kscPushRecordKey = "TCID"_4cc;
constexpr u32 kscPushIndexKey = "TIDX"_4cc;
constexpr u32 kscOldIndexKey = "OIDX"_4cc;
constexpr u32 kscNewIndexKey = "NIDX"_4cc;
constexpr u32 kscMovedKey = "MvdO"_4cc;
constexpr u32 kscChangedFieldsKey = "FIDL"_4cc;
constexpr u32 kscGUIDItemType = "gUid"_4cc;
constexpr u32 kscMoveFromKey = "MVFP"_4cc;
constexpr u32 kscMoveToKey = "MVTP"_4cc;
constexpr u32 kscSourceTableKey = "sTab"_4cc;
constexpr u32 kscFilterSetKey = "Filt"_4cc;
constexpr u32 kscFieldTypeKey = "KbTy"_4cc;
constexpr u32 kscSortableKey = "Tisi"_4cc;
constexpr u32 kscFieldNameKey = "Kfnm"_4cc;
constexpr u32 kscHasNameKey = "FHsN"_4cc;
constexpr u32 kscFieldDescriptionsKey = "FDAT"_4cc;
constexpr u32 kscDescribedFieldKey = "FDId"_4cc;
constexpr u32 kscDescribedSortableKey = "FDSi"_4cc;
constexpr u32 kscDescribedNameKey = "FDNm"_4cc;
constexpr u32 kscDescribedFlagKey = "FDHP"_4cc;
constexpr u32 kscFieldsKey = "FIDs"_4cc;
constexpr u32 kscDateFieldKey = "FUid"_4cc;
constexpr u32 kscFirstDayKey = "strt"_4cc;
constexpr u32 kscDaysKey = "days"_4cc;
constexpr u32 kscDayCountsKey = "stat"_4cc;
constexpr u32 kscLocaleKey = "Locl"_4cc;
constexpr u32 kscSetNameKey = "StNa"_4cc;
constexpr u32 kscSharedKey = "StSh"_4cc;
constexpr u32 kscSetPackKey = "SPck"_4cc;
constexpr u32 kscReplacedFileKey = "FnSg"_4cc;
constexpr u32 kscFileNameKey = "CFna"_4cc;
constexpr u32 kscCatalogNameKey = "Kcnm"_4cc;
constexpr u32 kscAccessibleKey = "Kcac"_4cc;
// The number 34, not a four-character code.
constexpr u32 kscFieldNumberKey = 0x00000022;

// The client release from which the sorting pack carries every sort field,
// and the one before which the sink relays catalog events.
constexpr unsigned kscRelease81 = 0x80100;
constexpr unsigned kscRelease80 = 0x80000;

// Identifier pairs: one Long array, catalog ID then record ID per item. An
// odd count is malformed (error 6).
int scPutIdentifierPairs(IPack* pack, u32 key, const CStdVector<tItemIdentifier>& items);
int scIdentifierPairsOf(IPack* pack, u32 key, CStdVector<tItemIdentifier>* items);

// 'Krcs': eight bytes per item, each 32-bit value big-endian whatever the
// host. The reader replaces `items` with the whole pairs and ignores a
// trailing part.
int scPutIdentifierBytes(IPack* pack, const CStdVector<tItemIdentifier>& items);
int scIdentifierBytesOf(IPack* pack, CStdVector<tItemIdentifier>* items);

// A GUID set: one 'gUid' item of 16 bytes per GUID, in the set's order.
// An item of another type, or whose length is no multiple of 16, is
// malformed (error 6); the reader replaces `guids`.
int scPutGUIDs(IPack* pack, u32 key, const CStdSet<_GUID>& guids);
int scGUIDsOf(IPack* pack, u32 key, CStdSet<_GUID>* guids);

// The sorting pack, in the form the client of the current call reads:
// mode, direction and every sort field from release 8.1 on, else mode and
// the first field (NULL_GUID when free-sorted) with its direction. With
// one reference for the caller.
int createSortingPack(int sortMode, int direction, const CStdVector<tSortFieldDescriptor>& fields, IPack** pack);
// The 'SFDe' list of `pack`, appended to `fields` in list order; a failing
// entry leaves those read before it.
int scSortFieldsOf(IPack* pack, CStdVector<tSortFieldDescriptor>* fields);
// Puts `fields` as the 'SFDe' list.
int scPutSortFields(IPack* pack, const CStdVector<tSortFieldDescriptor>& fields);

// The multi-query list 'QryL': one entry {'Qury', 'Kcid'} per catalog with
// a query, in the map's order. A query without a pack form fails it.
int putMultiQuery(const CStdPtrMap<int, IQuery*>& queries, IPack* pack);
// Empties `queries`, then fills it from 'QryL'; a pack without the list
// gives an empty map.
int getMultiQuery(IPack* pack, CStdPtrMap<int, IQuery*>* queries);

#endif  // SUPER_COLLECTION_PACKS_H

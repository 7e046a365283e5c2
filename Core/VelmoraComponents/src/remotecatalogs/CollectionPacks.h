// The collection messages that the collection server object and its client
// proxy exchange: request codes, pushed notices and pack keys, and the
// sorting pack, whose form follows the release of the calling client.

#ifndef COLLECTION_PACKS_H
#define COLLECTION_PACKS_H

#include "CStdVector.h"
#include "FourCharCode.h"
#include "ICollection.h"
#include "IPack.h"
#include "ITable.h"

// The release that the version request answers.
constexpr int kgdbCollectionVersion = 1539;

// Requests.
constexpr u32 kgdbCltnVersion = "GVER"_4cc;
constexpr u32 kgdbCltnCount = "GCNT"_4cc;
constexpr u32 kgdbCltnFindAll = "FDAL"_4cc;
constexpr u32 kgdbCltnQueryNew = "QRYN"_4cc;
constexpr u32 kgdbCltnQueryIn = "QRYI"_4cc;
constexpr u32 kgdbCltnQueryExtend = "QRYE"_4cc;
constexpr u32 kgdbCltnAddFilter = "AFlt"_4cc;
constexpr u32 kgdbCltnRemoveFilter = "RFlt"_4cc;
constexpr u32 kgdbCltnHasRecord = "!Rec"_4cc;
constexpr u32 kgdbCltnGetIDs = "GIDS"_4cc;
constexpr u32 kgdbCltnGetRecord = "GRID"_4cc;
// The records of several IDs in one request (ICollectionRecordBatch.h).
// The request: the form's version 'BVer' (kgdbCltnRecordsVersion), the IDs
// 'TIDL' (at most kCollectionRecordBatchIDs) and the field list 'FIDL' as
// 'GRID' takes it. The reply: 'RcLs', a list pack with one record pack per
// ID answered, from the first ID on, as far as one frame holds them: the
// pack that 'GRID' answers for the ID, or one of 'TCID' and 'Gone' (Bool
// true) for a record that the collection no longer holds or that the user
// may not view. A server that predates the request, or does not know its
// version, answers 42; its clients then ask for one record at a time.
constexpr u32 kgdbCltnGetRecords = "GRBa"_4cc;
constexpr int kgdbCltnRecordsVersion = 1;
constexpr u32 kgdbCltnAddRecord = "ARID"_4cc;
constexpr u32 kgdbCltnAddRecords = "ARcs"_4cc;
constexpr u32 kgdbCltnRemoveRecordsByID = "RRID"_4cc;
constexpr u32 kgdbCltnRemoveRecords = "RMRC"_4cc;
constexpr u32 kgdbCltnMoveRecord = "MVRC"_4cc;
constexpr u32 kgdbCltnMoveRecordByID = "MVRi"_4cc;
constexpr u32 kgdbCltnRecordPosition = "GRPo"_4cc;
constexpr u32 kgdbCltnCurrentPosition = "GCPO"_4cc;
constexpr u32 kgdbCltnTableName = "GPTN"_4cc;
constexpr u32 kgdbCltnSetUnsorted = "SUnS"_4cc;
constexpr u32 kgdbCltnSetFreesorted = "SFrS"_4cc;
constexpr u32 kgdbCltnSetSorting = "SSRT"_4cc;
constexpr u32 kgdbCltnSetDirection = "SrDr"_4cc;
constexpr u32 kgdbCltnGetSorting = "GSRT"_4cc;
constexpr u32 kgdbCltnLogUsage = "logU"_4cc;
constexpr u32 kgdbCltnClone = "CLON"_4cc;
constexpr u32 kgdbCltnClose = "CLOS"_4cc;
constexpr u32 kgdbCltnListenerList = "TrgL"_4cc;

// Notices pushed to the listener targets.
constexpr u32 kgdbCltnRecordAdded = "!RAd"_4cc;
constexpr u32 kgdbCltnRecordDeleted = "!RDe"_4cc;
constexpr u32 kgdbCltnRecordUpdated = "!RUp"_4cc;
constexpr u32 kgdbCltnContentChanged = "!CCh"_4cc;
constexpr u32 kgdbCltnSortingChanged = "!SCh"_4cc;
constexpr u32 kgdbCltnClosed = "!Clo"_4cc;

// Keys.
constexpr u32 kgdbCltnVersionKey = "VERS"_4cc;
constexpr u32 kgdbCltnRecordIDKey = "TCID"_4cc;
constexpr u32 kgdbCltnIndexKey = "TIDX"_4cc;
constexpr u32 kgdbCltnCountKey = "CONT"_4cc;
constexpr u32 kgdbCltnNewCountKey = "NCNT"_4cc;
constexpr u32 kgdbCltnPositionKey = "POSN"_4cc;
constexpr u32 kgdbCltnTargetPositionKey = "TPOS"_4cc;
constexpr u32 kgdbCltnOldPositionKey = "OPos"_4cc;
constexpr u32 kgdbCltnValidKey = "IDVl"_4cc;
constexpr u32 kgdbCltnHasRecordKey = "!Rec"_4cc;
constexpr u32 kgdbCltnIDListKey = "TIDL"_4cc;
constexpr u32 kgdbCltnFieldListKey = "FIDL"_4cc;
constexpr u32 kgdbCltnRecordsVersionKey = "BVer"_4cc;
constexpr u32 kgdbCltnRecordsKey = "RcLs"_4cc;
constexpr u32 kgdbCltnGoneKey = "Gone"_4cc;
// The key of the field IDs in a field list pack (a sorted ID list's form).
constexpr u32 kgdbCltnFieldIDsKey = "IDLi"_4cc;
constexpr u32 kgdbCltnTableNameKey = "TBNM"_4cc;
constexpr u32 kgdbCltnMasterCategoryKey = "MaCa"_4cc;
constexpr u32 kgdbCltnFilterQueryKey = "IQRY"_4cc;
constexpr u32 kgdbCltnFilterNameKey = "ID  "_4cc;
constexpr u32 kgdbCltnUsageKey = "Usge"_4cc;
constexpr u32 kgdbCltnUsageInfoKey = "addI"_4cc;
constexpr u32 kgdbCltnOldIndexKey = "OIDX"_4cc;
constexpr u32 kgdbCltnNewIndexKey = "NIDX"_4cc;
constexpr u32 kgdbCltnMovedKey = "MvdO"_4cc;
// The item type of the changed fields' GUIDs in '!RUp'.
constexpr u32 kgdbCltnGUIDItemType = "gUid"_4cc;

// The category messages: requests, and the notices that reuse the codes
// of the operations causing them ('SCTY' has no request of its own).
constexpr u32 kgdbCatStatistics = "gCtS"_4cc;
constexpr u32 kgdbCatFindIDs = "FCID"_4cc;
constexpr u32 kgdbCatTree = "GCTG"_4cc;
constexpr u32 kgdbCatAdd = "ADDC"_4cc;
constexpr u32 kgdbCatAddRelated = "ADRC"_4cc;
constexpr u32 kgdbCatAddMacDir = "AMDR"_4cc;
constexpr u32 kgdbCatAddWinDir = "AWDR"_4cc;
constexpr u32 kgdbCatAddURLDir = "AUDR"_4cc;
constexpr u32 kgdbCatDelete = "DELC"_4cc;
constexpr u32 kgdbCatSetParent = "SPTC"_4cc;
constexpr u32 kgdbCatSetNormal = "SCNM"_4cc;
constexpr u32 kgdbCatSetRelated = "SCRL"_4cc;
constexpr u32 kgdbCatSetMacDir = "SMDR"_4cc;
constexpr u32 kgdbCatSetWinDir = "SWDR"_4cc;
constexpr u32 kgdbCatSetURLDir = "SUDR"_4cc;
constexpr u32 kgdbCatSetName = "CTMV"_4cc;
constexpr u32 kgdbCatSetMaster = "SCMA"_4cc;
constexpr u32 kgdbCatTypeChanged = "SCTY"_4cc;
constexpr u32 kgdbCatTreeReset = "CTRs"_4cc;
constexpr u32 kgdbCatAssignmentChanged = "CRAC"_4cc;

// Their keys.
constexpr u32 kgdbCatIDKey = "CTID"_4cc;
constexpr u32 kgdbCatParentKey = "CPID"_4cc;
constexpr u32 kgdbCatReferencedKey = "COID"_4cc;
constexpr u32 kgdbCatNameKey = "CTNM"_4cc;
constexpr u32 kgdbCatTypeKey = "CTYP"_4cc;
constexpr u32 kgdbCatVolumeKey = "MDVO"_4cc;
constexpr u32 kgdbCatDirectoryKey = "MDIR"_4cc;
constexpr u32 kgdbCatPathKey = "WDIR"_4cc;
constexpr u32 kgdbCatURLKey = "UDIR"_4cc;
constexpr u32 kgdbCatFlagsKey = "SFlg"_4cc;
constexpr u32 kgdbCatCountsKey = "coun"_4cc;

// The sorting pack.
constexpr u32 kgdbSortKindKey = "STyp"_4cc;
constexpr u32 kgdbSortDirectionKey = "SDir"_4cc;
constexpr u32 kgdbSortFieldsKey = "SFDe"_4cc;
constexpr u32 kgdbSortFieldKey = "FUID"_4cc;
constexpr u32 kgdbSortFieldIDKey = "FDID"_4cc;

// The kinds of sorting.
constexpr int kgdbUnsorted = 0;
constexpr int kgdbSortedByFields = 1;
constexpr int kgdbFreeSorted = 2;

// Client releases: the major release in the third byte, the minor in the
// second.
constexpr unsigned kgdbRelease80 = 0x80000;
constexpr unsigned kgdbRelease81 = 0x80100;

// The sorting pack for a client of `release`: from 8.1 the kind, the
// direction and every field; from 8.0 the kind and one field GUID (the
// first field when sorted by fields, else NULL_GUID with the collection's
// direction); before 8.0 that field as the numeric field ID of `properties`.
// 1, or 0 with the error recorded.
int gdbCreateSortingPack(unsigned release, IFieldProperties* properties, int kind, int direction,
                         const CStdVector<tSortFieldDescriptor>& fields, IPack** pack);
// Adds the items of the sorting pack to `pack`.
int gdbPutSortingItems(unsigned release, IFieldProperties* properties, int kind, int direction,
                       const CStdVector<tSortFieldDescriptor>& fields, IPack* pack);

// 'SFDe': a list pack of one record pack {'FUID', 'SDir'} per descriptor.
int gdbPutSortFieldList(const CStdVector<tSortFieldDescriptor>& fields, IPack* pack);
int gdbSortFieldListOf(IPack* pack, CStdVector<tSortFieldDescriptor>* fields);

// The descriptors of a sorting request in its three forms, tried in this
// order: 'SFDe' (every field with its direction), 'FDID' (a field ID of
// `properties`, from clients before 8.0) or 'FUID'; the latter two ascending.
int gdbSortingOfRequest(IPack* request, IFieldProperties* properties, CStdVector<tSortFieldDescriptor>* fields);

#endif  // COLLECTION_PACKS_H

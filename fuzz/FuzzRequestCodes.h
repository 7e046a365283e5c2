// The message codes that the request fuzzers choose from, in the order of
// their choice bytes (a byte b picks the code at b modulo the table's
// size), and the writer of such runs: each fuzzer reads its input with
// these tables and the request seeds (request_seeds.cpp) are written with
// them, so that a seed keeps meaning the requests it was made of.

#ifndef VELMORA_FUZZ_FUZZ_REQUEST_CODES_H
#define VELMORA_FUZZ_FUZZ_REQUEST_CODES_H

#include <cstddef>
#include <string>

#include "FourCharCode.h"
#include "IMessageSink.h"
#include "tables/RecordBrowserProtocol.h"
#include "tables/StringListTableProtocol.h"
#include "tables/TableProtocol.h"

namespace fuzz_codes {

// clang-format off
// table_request_fuzzer: requests to a table server.
constexpr unsigned kTableRequests[] = {
    kgdbTPGetKeepRecoverable, kgdbTPAddRecord, kgdbTPUpdateRecord, kgdbTPUpdateRecordsByQuery,
    kgdbTPDeleteRecord, kgdbTPDeleteRecordsByQuery, kgdbTPCountRecords, kgdbTPSetIndexing, kgdbTPGetIndexing,
    kgdbTPCreateField, kgdbTPDeleteField, kgdbTPMakeNewFieldID, kgdbTPHasFieldProperties, kgdbTPSetExternalName,
    kgdbTPGetExternalName, kgdbTPSetGlobalID, kgdbTPSetFieldAdditionalProperties,
    kgdbTPSetGlobalAdditionalProperties, kgdbTPGetGlobalAdditionalProperties, kgdbTPGetAllFields,
    kgdbTPListenerList, kgdbTPGetRecord, kgdbTPUpdateFormulaFields, 10, kgdbTPPeerGone};

// remote_list_request_fuzzer: requests to a string-list table server and to
// a record browser server.
constexpr unsigned kListRequests[] = {
    kgdbSLCountEntries, kgdbSLGetIndEntry, kgdbSLGetEntryByID, kgdbSLAppendEntry, kgdbSLInsertEntry,
    kgdbSLInsertEntryAtEntry, kgdbSLAppendEntryGivenID, kgdbSLInsertEntryGivenID, kgdbSLInsertEntryAtEntryGivenID,
    kgdbSLUpdateEntry, kgdbSLDeleteEntry, kgdbSLDeleteEntryByID, kgdbSLGetName, kgdbSLListenerList,
    kgdbSLGetAllEntries, 99, kmsgPeerGone};
constexpr unsigned kBrowserRequests[] = {kgdbRBCountRecords, kgdbRBFirstRecord, kgdbRBNextRecord, 99, kmsgPeerGone};

// client_notification_fuzzer: what servers send their clients' proxies.
constexpr unsigned kTableNotifications[] = {kgdbTPRecordAdded, kgdbTPRecordUpdated, kgdbTPRecordDeleted,
                                            kgdbTPFieldAdded,  kgdbTPFieldUpdated,  kgdbTPFieldDeleted,
                                            kgdbTPClose,       kmsgPeerGone,        99};
constexpr unsigned kListNotifications[] = {kgdbSLEntryAdded, kgdbSLEntryUpdated, kgdbSLEntryDeleted,
                                           kgdbSLEntriesChanged, kgdbSLClose, kmsgPeerGone, 99};
// The browser proxy's own calls, whose replies the input gives.
enum tBrowserCall : unsigned { kBrowserCount, kBrowserFirst, kBrowserNext };
constexpr unsigned kBrowserCalls[] = {kBrowserCount, kBrowserFirst, kBrowserNext};
// clang-format on

// The choice byte of `code` in `codes`; the table's size when it is not there.
template <size_t kCount>
constexpr unsigned choiceOf(const unsigned (&codes)[kCount], unsigned code) {
  for (size_t i = 0; i < kCount; ++i) {
    if (codes[i] == code) return unsigned(i);
  }
  return unsigned(kCount);
}

// One request of a run: its choice byte, the bytes `between` the choice
// and the length (a caller byte where the fuzzer reads one), the 16-bit
// little-endian length and the pack's bytes.
inline std::string requestBytes(unsigned choice, const std::string& between, const std::string& pack) {
  return std::string(1, char(choice)) + between + char(pack.size() & 0xFF) + char(pack.size() >> 8) + pack;
}

}  // namespace fuzz_codes

#endif  // VELMORA_FUZZ_FUZZ_REQUEST_CODES_H

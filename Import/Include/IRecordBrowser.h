// IRecordBrowser: the records of a list of record IDs, handed out one at a
// time in the list's order, so that a caller walks a search result without
// holding every record at once. The catalog engine makes browsers over its
// tables; records that cannot be read when their turn comes are skipped.
//
// Every operation returns 0 on success and kcomFailure with the error
// recorded. The slot order below is the interface's contract.

#ifndef I_RECORD_BROWSER_H
#define I_RECORD_BROWSER_H

#include "IUnknown.h"

class IRecord;

// {62B95D40-512A-11D2-ABA6-008048E82F96}
inline constexpr _GUID IID_IRecordBrowser = {
    0x62B95D40, 0x512A, 0x11D2, {0xAB, 0xA6, 0x00, 0x80, 0x48, 0xE8, 0x2F, 0x96}};

class IRecordBrowser : public IUnknown {
 public:
  // The number of record IDs to browse.
  virtual tResultCode countRecords(int* count) = 0;
  // Starts again at the first ID: its record, or the next that can be read.
  virtual tResultCode getFirstRecord(IRecord** record) = 0;
  // The record of the next ID that can be read; the catalog engine's error
  // 8008 after the last one.
  virtual tResultCode getNextRecord(IRecord** record) = 0;

 protected:
  ~IRecordBrowser() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define IRECORDBROWSER_OPERATIONS(X)                 \
  X(countRecords, (int* count), (count))             \
  X(getFirstRecord, (IRecord** record), (record))    \
  X(getNextRecord, (IRecord** record), (record))
// clang-format on

#endif  // I_RECORD_BROWSER_H

// CSubStream: a window of another stream, the base stream, as a stream of
// its own (IDataStream.h): its position 0 is `offset` in the base, its size
// is given when it is made. Windows never stack: a window of a window reads
// the innermost base directly, at the summed offset. Every use of the base
// goes through the base's entry in the module's list of base streams
// (CBaseStreamList.h), so sub-streams on one base may be used from any
// threads; one sub-stream itself is used by one thread at a time.
//
// It answers ISubDataStream, and IDataStreamFastCopy exactly when its base
// does (the copy is the base's). Neither offset nor size is checked against
// the base: reading beyond the base fails in the base, writing beyond the
// window grows the window and, when needed, the base. The base is never
// shrunk.
//
// Errors (this module's): 10 for a position or transfer beyond the window,
// or a window position past 2^64 in the base; 19 for an operation that
// needs a base on a sub-stream without one. The base's own errors pass
// through.

#ifndef CSUB_STREAM_H
#define CSUB_STREAM_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"

class CBaseStreamEntry;

class CSubStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CSubStream();
  ~CSubStream() override;

  // A new window of `size` bytes at `offset` in `base`, handed out as
  // IDataStream: error 10 for a null base, 14 when no sub-stream can be
  // made, 13 when it cannot be initialised.
  static int create(IDataStream* base, const u64& offset, const u64& size, IDataStream** out);

  // The query of all three parts: IDataStreamFastCopy only when the base
  // answers it.
  tResultCode ExternalQueryInterface(const _GUID& iid, void** out);

  // Makes this a window of `base` and registers the base in the list.
  // REQUIRES: base is not null; called once, right after construction.
  int initialize(IDataStream* base, const u64& offset, const u64& size);
  // Equal to the size: nothing. Otherwise grows the base when the window
  // would pass its end, then takes the size; the position stays, also
  // beyond a smaller size (reads there fail, writes extend the window).
  int setSize(const u64& size);
  int setPos(const u64& position);
  // setPos(position + distance) in unsigned arithmetic.
  int movePos(const int64& distance);
  int read(void* buffer, const u64& count);
  int write(const void* buffer, const u64& count);
  int flush();
  int getBaseDataStream(IDataStream** base, unsigned long long* offset);
  // The base's ranged copy of the whole window, or of `count` bytes from
  // `start` in the window (not checked against its size).
  int copyTo(IDataStream* destination, IProgress* progress);
  int copyTo(const u64& start, const u64& count, IDataStream* destination, IProgress* progress);

  ORVAN_BEGIN_INTERFACE_PART(IDataStream, IDataStream)
  int32 getSize(u64* size) override;
  int32 setSize(u64 size) override;
  int32 getPos(u64* position) override;
  int32 setPos(u64 position) override;
  int32 movePos(int64 distance) override;
  int32 read(void* buffer, u64 count) override;
  int32 write(const void* buffer, u64 count) override;
  int32 flush() override;
  ORVAN_END_INTERFACE_PART(IDataStream)

  ORVAN_BEGIN_INTERFACE_PART(ISubDataStream, ISubDataStream)
  int32 getBaseDataStream(IDataStream** base, unsigned long long* offset) override;
  ORVAN_END_INTERFACE_PART(ISubDataStream)

  ORVAN_BEGIN_INTERFACE_PART(IDataStreamFastCopy, IDataStreamFastCopy)
  int32 copyTo(IDataStream* destination, IProgress* progress) override;
  int32 copyTo(const unsigned long long& start, const unsigned long long& count, IDataStream* destination,
               IProgress* progress) override;
  ORVAN_END_INTERFACE_PART(IDataStreamFastCopy)

 private:
  // 1 when the sub-stream has a base, else 0 after error 19.
  int requireBase() const;
  // offset + `position` in *absolute; error 10 when that passes 2^64.
  int basePosition(const u64& position, u64* absolute) const;

  // `use(base)` under the lock of the base's entry; 0 without an entry.
  template <class Use>
  int withBase(Use use);

  CInterfacePtr<IDataStream> m_base;
  u64 m_offset = 0;
  u64 m_size = 0;
  u64 m_position = 0;
  // The base's entry in the list, with a reference of this one's, while the
  // base is in the list on this one's account.
  CBaseStreamEntry* m_entry = nullptr;
};

#endif  // CSUB_STREAM_H

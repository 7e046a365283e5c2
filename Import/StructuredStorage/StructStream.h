// CStructStream: a stream of a compound file presented as an IDataStream.
// Its blocks are listed once, when it is opened, from the table that holds
// it (the main table for the directory and the mini stream, else the table
// that the stream's size selects). Reads and writes check position and
// length against the stream's size before touching a block; a stream never
// grows, and a failed read or write leaves the position where it was.

#ifndef STRUCT_STREAM_H
#define STRUCT_STREAM_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"
#include "IInternalStorage.h"
#include "OrvanTypes.h"

class CBAT;

class CStructStream final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // A stream of `size` bytes from block `start`, on the main table when
  // `mainTable` is set. A stream that `storage`'s file hands its users
  // keeps the file alive (`holdsStorage` set); the root's own directory and
  // mini stream must not, or the root would hold itself. Returns 1 or 0.
  static int createStream(IInternalStorage* storage, u32 start, u32 size, int mainTable, int writable, int holdsStorage,
                          IDataStream** stream);

  ~CStructStream() override;

  tResultCode getSize(u64* size);
  tResultCode getPos(u64* position);
  tResultCode setPos(u64 position);
  tResultCode movePos(int64 distance);
  tResultCode read(void* buffer, u64 count);
  tResultCode write(const void* data, u64 count);
  tResultCode flush();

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

 private:
  CStructStream();
  int initialize(IInternalStorage* storage, u32 start, u32 size, int mainTable, int writable, int holdsStorage);
  // Calls piece(block, offset in it, bytes done, bytes in it) for each
  // block that `count` bytes from the position touch, in order, until one
  // answers 0.
  template <class Piece>
  int forEachPiece(u64 count, Piece piece) const;

  u32 m_position = 0;
  std::vector<u32> m_blocks;
  u32 m_size = 0;
  CInterfacePtr<IInternalStorage> m_storage;
  // The table that holds the blocks; it lives as long as the root, which
  // the stream keeps alive (or which owns the stream).
  const CBAT* m_table = nullptr;
  bool m_writable = false;
};

#endif  // STRUCT_STREAM_H

// CFTPStream: the IDataStream an asset access of the URL store hands out
// for a remote file's data (FTP and HTTP alike): a view with a position of
// its own on the temporary local file that holds the downloaded data.
// Several streams of one access share that file's one stream; each read or
// write sets the shared stream's position and transfers under the access's
// data lock, so streams on different threads do not disturb each other.
// Writes (and size changes) tell the access that its data is to be
// uploaded.
//
// Every operation but getPos fails with this module's error 51012 before
// initialize; a position beyond the end is refused with the same error.

#ifndef C_FTP_STREAM_H
#define C_FTP_STREAM_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CURLTempDataOwner.h"
#include "IDataStream.h"

class CFTPStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CFTPStream();
  ~CFTPStream() override;
  CFTPStream(const CFTPStream&) = delete;
  CFTPStream& operator=(const CFTPStream&) = delete;

  // Holds `access` (an external reference) and `inner`, the temporary
  // file's stream; position 0. Returns 0.
  tResultCode initialize(CURLTempDataOwner* access, IDataStream* inner);

  tResultCode getSize(u64* size);
  // A size beyond the position moves the position to it.
  tResultCode setSize(u64 size);
  tResultCode getPos(u64* position);
  // Up to the size.
  tResultCode setPos(u64 position);
  tResultCode movePos(int64 distance);
  tResultCode read(void* buffer, u64 count);
  tResultCode write(const void* buffer, u64 count);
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

 protected:
  void OnFinalRelease() override;

 private:
  // 0x80000008 with error 51012 when there is no inner stream.
  tResultCode requireInner() const;
  // Positions the inner stream and runs `transfer` on it under the
  // access's data lock; the position advances by `count` on success.
  template <class Transfer>
  tResultCode transferAtPosition(u64 count, Transfer transfer);

  CInterfacePtr<IDataStream> m_inner;
  CURLTempDataOwner* m_access = nullptr;
  u64 m_position = 0;
};

#endif  // C_FTP_STREAM_H

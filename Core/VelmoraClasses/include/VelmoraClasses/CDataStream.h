// CDataStream: a byte stream that belongs to a session. It holds the session
// and an IDataStream and forwards the stream operations to it; each reports
// 1 when the stream's result is not negative, else 0 with the stream's own
// error left in place. Without a session or stream (after close, the stream)
// an operation fails with error 54. The lock guards only the hand-out of the
// members: the stream operations run outside it, so one thread uses a stream
// at a time unless the stream serialises itself.
//
// It lives in the library's namespace because the components' stream base
// has the same name; include it as "VelmoraClasses/CDataStream.h".

#ifndef VELMORA_CLASSES_C_DATA_STREAM_H
#define VELMORA_CLASSES_C_DATA_STREAM_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "IDataStream.h"
#include "OrvanTypes.h"
#include "PtrReference.h"

class CVelmoraSession;

namespace velmoraclasses {

class CDataStream : public virtual CObjectHeap {
 public:
  // A new object holding both (one reference for the caller); error 1000
  // without memory.
  static int newObject(CVelmoraSession* session, IDataStream* stream, CDataStream** out);

  CDataStream();
  // Runs reset.
  ~CDataStream() override;

  // Stores both, one reference each. Always 1.
  int initialize(CVelmoraSession* session, IDataStream* stream);
  // Hands out the requested members (each may be null) with one added
  // reference, session first, stopping at the first missing one (error 54).
  int checkConsistency(CVelmoraSession** session, IDataStream** stream);
  int getVelmoraSession(CVelmoraSession** session);
  int getIDataStream(IDataStream** stream);

  int getSize(u64* size);
  int setSize(const u64& size);
  int getPos(u64* position);
  int setPos(const u64& position);
  int movePos(const int64& distance);
  int read(void* buffer, const u64& count);
  int write(const void* buffer, const u64& count);
  int flush();

  // Releases the stream and keeps the session.
  int close();
  // Releases the session and the stream.
  void reset() override;

 private:
  // Runs `call` on the stream outside the lock.
  template <class Call>
  int forward(Call call);

  CCthRecursiveLock m_lock;
  PtrReference<CVelmoraSession> m_session;
  CInterfacePtr<IDataStream> m_stream;
};

}  // namespace velmoraclasses

#endif  // VELMORA_CLASSES_C_DATA_STREAM_H

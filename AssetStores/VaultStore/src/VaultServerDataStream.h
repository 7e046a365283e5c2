// CVaultServerDataStream: the vault server's stream over one version file,
// handed to clients (OpenAssetStream) and used for the length of a request.
// Every open stream is listed in the process's stream list, so that the
// server can close the streams on files it deletes, moves or overwrites
// first. A closed stream stays alive for its holders and refuses every
// operation with module error 5.

#ifndef VAULT_STORE_VAULT_SERVER_DATA_STREAM_H
#define VAULT_STORE_VAULT_SERVER_DATA_STREAM_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"
#include "osFileSpec.h"

class CVaultServerDataStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // A stream on `file`, opened for reading and writing when `write` is not
  // 0, in *out with one reference. Error 1000 when it cannot be allocated.
  // Returns 1 or 0.
  static int createDataStream(const osFileSpec& file, int reserved, int write, IDataStream** out);
  // Close every listed stream on the file, or on the files directly inside
  // the folder. Return 1.
  static int closeAllStreamsOfFile(const osFileSpec& file);
  static int closeAllStreamsOfFilesInFolder(const osFileSpec& folder);

  CVaultServerDataStream();
  ~CVaultServerDataStream() override;

  // Opens the file stream and lists the object. Returns 1 or 0.
  int initialize(const osFileSpec& file, int reserved, int write);
  int getFileSpec(osFileSpec* file) const;
  // Lets go of the file; the list's close operations unlist the stream.
  void close();

  // The stream operations: 1 on success, 0 on failure.
  int getSize(u64* size);
  int setSize(u64 size);
  int getPos(u64* position);
  int setPos(u64 position);
  int movePos(int64 distance);
  int read(void* buffer, u64 count);
  int write(const void* buffer, u64 count);
  int flush();

  void OnFinalRelease() override;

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
  // Runs `call` on the open file stream under the lock.
  template <class Call>
  int withInner(Call call);

  CCthSimpleLock m_lock;
  osFileSpec m_file;
  CInterfacePtr<IDataStream> m_inner;
};

#endif  // VAULT_STORE_VAULT_SERVER_DATA_STREAM_H

// CVaultDataStream: the stream a vault client hands out for an asset's data
// or resource fork when the server cannot open streams itself (a server of
// protocol version 1, or a remote module without IRemoteModule4). It moves
// the bytes with the set-size, get-size, read and write requests, one
// window of 32768 bytes at a time: every transfer starts at a multiple of
// 32768 and is at most that long, so small reads and writes are gathered.
//
// Errors of its own are module errors without text: 2 (read past the end),
// 3 (write or flush on a read-only stream); 51012 of the base library for a
// position or size out of range. One user at a time.

#ifndef VAULT_STORE_VAULT_DATA_STREAM_H
#define VAULT_STORE_VAULT_DATA_STREAM_H

#include <memory>

#include "COrvanTarget.h"
#include "IDataStream.h"
#include "VaultClient.h"

class CVaultDataStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  static constexpr u32 kWindowSize = 32768;

  // A stream on the fork of the asset that `client` names, with one
  // reference; error 1000 when it cannot be allocated. Success flag.
  static int createInstance(CVaultClient& client, bool rsrc, int mode, IDataStream** out);

  CVaultDataStream();
  ~CVaultDataStream() override;
  CVaultDataStream(const CVaultDataStream&) = delete;
  CVaultDataStream& operator=(const CVaultDataStream&) = delete;

  // Copies the server, user, folder and asset names and the version of
  // `client` (folders too, so that assets in sub-folders are reached),
  // asks the fork's size (making an empty fork for writing when there is
  // none) and allocates the window. Fails when a step fails
  // or when a resource fork of size 0 is opened for reading (the asset has
  // none). Success flag.
  int initialize(IRemoteModule* remoteModule, IOptions* options, CVaultClient& client, int rsrc, int mode);

  // Result codes of IDataStream.
  tResultCode getSize(u64* size);
  // Sizes are limited to 32 bits.
  tResultCode setSize(u64 size);
  tResultCode getPos(u64* position);
  // A position up to the size.
  tResultCode setPos(u64 position);
  tResultCode movePos(int64 distance);
  // All `count` bytes or a failure; past the end nothing is read.
  tResultCode read(void* buffer, u64 count);
  tResultCode write(const void* buffer, u64 count);
  // Sends the window's unsent bytes; a failure keeps them unsent.
  tResultCode flush();

  // A writable stream sends its unsent bytes first.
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
  bool inWindow(u64 position) const { return position >= m_windowStart && position < m_windowStart + m_windowLength; }
  // An empty fork on the server, for writing. Success flag.
  bool createFork();
  // The window holding the position, loaded from the server.
  bool loadWindow();
  // The window starting at the position's multiple of 32768, holding the
  // fork's bytes before the position.
  bool startWriteWindow();

  CVaultClient m_client;
  int m_writable = 0;
  int m_rsrc = 0;
  u64 m_position = 0;
  u64 m_size = 0;
  std::unique_ptr<unsigned char[]> m_buffer;
  u32 m_windowLength = 0;
  u64 m_windowStart = 0;
  int m_dirty = 0;
};

#endif  // VAULT_STORE_VAULT_DATA_STREAM_H

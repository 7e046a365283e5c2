// CMemoryChannel: the byte transport between a parent process and one
// worker process, over a local socket (CIPCSocket.h). The parent creates a
// listening socket under a fresh key, starts the worker with that key
// (CIPCProcess.h) and accepts its connection; the worker connects to the
// socket of the key on its command line. The framing layer above (the
// worker channel) is its only user and serialises every use of a channel
// with its own lock.
//
// Reads and writes move exactly the bytes asked for or fail. A time-out of
// either raises error 263 of the class library; a write time-out also makes
// the channel unusable, so that every later write fails at once the same
// way. A parent waiting for data asks the worker's process every 0.2 s
// whether it still runs and fails at once, without an error, when not.
// Socket errors fail without an error; the callers raise their own.

#ifndef C_MEMORY_CHANNEL_H
#define C_MEMORY_CHANNEL_H

#include "CIPCSocket.h"
#include "OrvanTypes.h"

class CIPCProcess;

class CMemoryChannel {
 public:
  // Both sockets closed, usable, no process, worker side.
  CMemoryChannel();
  // The parent destroys both sockets (its socket file goes); the worker
  // closes its socket.
  ~CMemoryChannel();
  CMemoryChannel(const CMemoryChannel&) = delete;
  CMemoryChannel& operator=(const CMemoryChannel&) = delete;

  // Parent: remembers the worker's process (not owned) and creates the
  // listening socket under a new random key (getKey).
  int initialize(CIPCProcess* process);
  // Worker: stores the key from the command line and creates its socket.
  int initialize(unsigned key);

  // Parent only (0 at once in the worker): accepts the worker's connection
  // within `timeoutMs`.
  int listen(unsigned timeoutMs);
  // Worker only (0 at once in the parent): connects to the parent's socket
  // of the key, retrying every 10 ms until `timeoutMs` has passed.
  int connect(unsigned timeoutMs);

  // Sends exactly `length` bytes; the time-out counts from the last bytes
  // that went out. 0 bytes: 1 at once.
  int write(const void* data, unsigned length, unsigned timeoutMs);
  // Receives exactly `length` bytes; the time-out counts from the last
  // bytes received. 0 bytes: 1 at once.
  int read(void* buffer, unsigned length, unsigned timeoutMs);

  // Closes the primary socket (the parent's listening socket, the worker's
  // connection).
  void close();
  // Closes both sockets, removing the parent's socket file.
  void destroy();

  // The key of the socket: the parent's own, the worker's given one.
  u32 getKey() const;
  int isParent() const { return m_parent; }
  // The descriptor of the socket that carries the bytes (-1 while closed),
  // for a caller that must tell a peer that has gone from a silent one:
  // read takes an end of file for no data yet.
  int getDataDescriptor() { return dataSocket().getDescriptor(); }

 private:
  // The socket that carries the bytes: the accepted one in the parent.
  CIPCSocket& dataSocket() { return m_parent ? m_connection : m_primary; }
  // The parent's worker has ended.
  bool workerHasEnded();

  CIPCSocket m_primary;
  CIPCSocket m_connection;
  u32 m_key = 0;
  int m_alive = 1;
  CIPCProcess* m_process = nullptr;
  int m_parent = 0;
};

#endif  // C_MEMORY_CHANNEL_H

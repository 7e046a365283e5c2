// Local (Unix-domain) stream sockets named by a 32-bit key, the transport of
// the worker channel (CMemoryChannel.h) between a client process and its
// worker processes on one machine.
//
// The socket of key K is the file "/tmp/VlSocket_K", K in lower-case
// hexadecimal without leading zeros. The channel carries the user's login
// data, so a listening socket's file is owner-only (mode 0600) from the
// moment it is bound, and a listener accepts only peers of its own user.
// Writes never raise SIGPIPE: a write to a connection whose peer has gone
// fails with a result of 0.
//
// All operations return 1 for success and 0 for failure, and record nothing
// in the thread's error state. Time-outs are milliseconds, counted in whole
// seconds (the value divided by 1000, rounded down).

#ifndef C_IPC_SOCKET_H
#define C_IPC_SOCKET_H

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include "OrvanTypes.h"

// A local socket address: the family and a path of at most 107 bytes.
class CIPCSocketUnixAddress {
 public:
  // Zero-filled: no family, empty path.
  CIPCSocketUnixAddress();

  // The path of `key`'s socket, family local. Returns 1.
  int initialize(int key);
  // The given path, family local; 0 for a path that does not fit (the
  // address is then left as it was).
  int initialize(const char* path);
  // A copy of a whole address.
  int initialize(const sockaddr_un* address);

  const sockaddr* getAddress() const;
  // The length for the system calls: the path's length plus the family.
  socklen_t getSize() const;
  const char* getPath() const;
  int getFamily() const;
  // Writes "UnixAddress [Path:%s-Family:%d-Size:%d]\n" on standard output.
  void print() const;

 private:
  sockaddr_un m_address;
};

class CIPCSocket {
 public:
  // No descriptor, key 0, empty address, blocking.
  CIPCSocket();
  // Destroys the socket (see destroy).
  ~CIPCSocket();
  CIPCSocket(const CIPCSocket&) = delete;
  CIPCSocket& operator=(const CIPCSocket&) = delete;

  // The listening side: up to 100 attempts, each with a new random key, a
  // new socket and a bind to the key's path; a path that cannot be bound
  // belongs to someone else and is left in place. Afterwards the socket is
  // non-blocking and owns its path.
  int initialize();
  // The connecting side: stores `key`, creates a socket and makes it
  // non-blocking.
  int initialize(int key);
  // Adopts an open descriptor (its blocking mode as the system reports it)
  // with a copy of its address; 0 for descriptor -1.
  int initialize(int descriptor, const sockaddr_un* address);

  // A new local stream socket, stored as the descriptor.
  int create();
  // Stores a new random key (never 0).
  int createKey();
  // Sets the address to the key's path and binds the socket to it, the file
  // readable and writable by its owner only; the file is then the socket's
  // own. A failed bind (the path exists) leaves the socket owning nothing.
  int bind();
  // Switches O_NONBLOCK off (1) or on (0) and records the mode; 0 without a
  // descriptor or when the flags cannot be read or written.
  int setBlockingMode(int blocking);

  // Connects to the socket of `key`. Blocking: one attempt. Non-blocking:
  // attempts until one succeeds, at once after EINTR or EAGAIN and 20 ms
  // later after any other failure, and gives up once `timeoutMs` (whole
  // seconds) has passed; below 1000 ms that is one attempt.
  int connect(int key, unsigned timeoutMs);
  // Listens (backlog 1) and accepts one connection within `timeoutMs`
  // (whole seconds), 20 ms between attempts in non-blocking mode. A peer
  // whose user is not this process's effective user is turned away and the
  // wait goes on. The connection (may be null: it is then closed) gets the
  // descriptor, in this socket's blocking mode, and the peer's address.
  int accept(CIPCSocket* connection, unsigned timeoutMs);

  // One system call each, at most `length` bytes. "Would block" and end of
  // file are success with 0 bytes; any other error is failure with 0 bytes.
  int write(const void* buffer, unsigned length, unsigned* written);
  int read(void* buffer, unsigned length, unsigned* done);

  // Closes the descriptor, removes the socket file that this socket's own
  // bind made (when that file is still the one at its path: never a file
  // another socket made there) and sets the key to 0.
  int destroy();
  int close();

  int getDescriptor() const { return m_descriptor; }
  // The key of its own path (listening) or of its listener (connecting).
  u32 getKey() const { return m_key; }
  const CIPCSocketUnixAddress& getAddress() const { return m_address; }
  int isBlocking() const { return m_blocking; }

 private:
  // The file that bind made, known by device and inode.
  struct tBoundFile {
    dev_t device = 0;
    ino_t inode = 0;
    bool made = false;
  };

  int connectOnce(const CIPCSocketUnixAddress& address, bool* retryAtOnce);
  int acceptOnce(CIPCSocket* connection, bool* retryAtOnce);
  // Unlinks the bound file when the path still names it; forgets it.
  void removeBoundFile();

  int m_descriptor = -1;
  u32 m_key = 0;
  CIPCSocketUnixAddress m_address;
  int m_blocking = 1;
  tBoundFile m_boundFile;
};

#endif  // C_IPC_SOCKET_H

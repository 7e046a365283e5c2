// CTCP_Socket: a counted handle on one of the process's sockets, blocking,
// IPv4 only. Copies share the socket's record {descriptor, state}; the last
// handle removes the record, but only close() closes the socket, once: a
// closed record is never reopened. close() shuts the socket down at once and
// the last handle gives its descriptor back, so that no handle of a closed
// socket ever reaches another socket that was given the same number. Every record lives in one process-wide
// list under one mutex, so that the state of a descriptor can be asked by
// its number (noSocketError).
//
// The descriptor of a handle is read without the mutex: a record's
// descriptor never changes, and its state is atomic, so that the sends and
// receives of different sockets never wait on each other.
//
// Operations answer 1 for success and 0 for failure. Creation and accept
// record error 24 with the system's error number; the other calls leave the
// error to their callers and keep a socket error in the record's state
// (getSocketError). A socket may have any descriptor the process may
// open: the transport waits on its sockets with poll, which has no ceiling
// of its own.

#ifndef TCP_SOCKET_H
#define TCP_SOCKET_H

#include <netinet/in.h>
#include <sys/uio.h>

#include "OrvanTypes.h"

// The IPv4 socket address of the system; it never travels.
typedef sockaddr_in tSocketAddress;

struct tSocketRecord;

class CTCP_Socket {
 public:
  // The largest datagram the transport sends or accepts.
  static constexpr u32 kMaxMessageSize = 16384;

  CTCP_Socket() = default;
  CTCP_Socket(const CTCP_Socket& other);
  CTCP_Socket& operator=(const CTCP_Socket& other);
  ~CTCP_Socket();

  // A TCP socket: no send delay, the send and receive buffers of the
  // preferences, addresses reusable. The handle must be empty.
  int create();
  // A UDP socket. The handle must be empty.
  int createDatagram();
  // Takes the open socket `descriptor` into a new record of this (empty)
  // handle, which closes it from then on; else closes it and records error
  // 24. Any connected stream or record socket will do, so that a test can
  // watch a channel through one that keeps each send a record of its own.
  int adopt(int descriptor);
  // Shuts the socket down both ways and closes it, once (its descriptor
  // goes with the last handle); an empty handle succeeds.
  int close();
  // Whether the handle has a record; whether that record is open.
  int isValid() const { return m_record != nullptr; }
  int isOpen() const;

  int connect(const tSocketAddress& address);
  int bind(const tSocketAddress& address);
  int listen();
  // Calls on the socket no longer wait: an accept with no connection
  // waiting fails at once (EAGAIN), for a listening socket that several
  // threads may accept from.
  int makeNonBlocking();
  // The next connection, as a new socket in *accepted (no send delay), and
  // its peer's address.
  int accept(tSocketAddress* peer, CTCP_Socket* accepted);
  // Broadcast on or off; *flag is what the system answers afterwards.
  int enableBroadcast(int* flag);
  // Whether a listening socket has a connection waiting (0 or 1 in *count).
  int countPendingConnections(u32* count);
  // Bytes the socket can deliver now.
  int getDataPending(u32* count);

  // All `length` bytes, or failure.
  int send(const void* bytes, u32 length);
  // As many bytes of the pieces, in order, as the socket takes without
  // waiting (one system call): *sent is their count, 0 when it takes none.
  // A failed socket fails.
  int sendWithoutWaiting(const iovec* pieces, int count, u32* sent);
  // At most `capacity` bytes that the socket holds now, without waiting:
  // *got is their count, 0 when it holds none; *ended set when the peer
  // has closed its end. A failed socket fails.
  int receiveWithoutWaiting(void* buffer, u32 capacity, u32* got, bool* ended);
  // Waits at most `ms` until the socket can take bytes (`forWriting`) or
  // holds some (or has failed or ended); whether it can.
  int waitUntilReady(bool forWriting, u32 ms);
  // One datagram.
  int sendTo(const void* bytes, u32 length, const tSocketAddress& destination);
  // One receive of at most *length bytes, topped up once when the rest is
  // already readable; *length is what arrived. The peer's end (0 bytes) and
  // errors fail.
  int receive(void* buffer, u32* length);
  // One datagram of at most *length bytes and its sender.
  int receiveFrom(void* buffer, u32* length, tSocketAddress* sender);

  // Whether the socket has an error: *error is it (EINVAL for an empty
  // handle or one already failed, ENOTCONN for a closed one); a new error
  // marks an open record failed.
  int getSocketError(int* error);
  // 1 when the socket of descriptor `socketNumber` has no error (or is not
  // one of the process's); 0, marking it failed, when it has.
  static int noSocketError(int socketNumber);
  // The descriptor; -1 for an empty or closed handle.
  int getUnixOrWinSocket() const;

  bool operator==(const CTCP_Socket& other) const { return m_record == other.m_record; }

 private:
  int descriptor() const;
  // Makes the handle one on `record` (or empty), counting it up and the
  // previous record down, which goes when no handle is left.
  void share(tSocketRecord* record);

  tSocketRecord* m_record = nullptr;
};

#endif  // TCP_SOCKET_H

// CFrameBody: the body of the frame a channel is receiving, kept in the pack
// it becomes, so that the received (or expanded) bytes are written once,
// where they stay, rather than gathered in a buffer and copied into a pack
// at the end. The room grows when the owner asks (which counts it in its
// budget first); growing keeps the bytes and, for large bodies, rarely
// moves them. The bytes in the room past the body are for the next bytes
// that arrive.

#ifndef FRAME_BODY_H
#define FRAME_BODY_H

#include "CInterfacePtr.h"
#include "IPack.h"

class CFrameBody {
 public:
  CFrameBody() = default;
  ~CFrameBody();
  CFrameBody(const CFrameBody&) = delete;
  CFrameBody& operator=(const CFrameBody&) = delete;

  // Room for `room` bytes in all (never less than the body): 1, or 0 with
  // error 1000 and the body let go.
  int reserve(u32 room);
  // Where the next bytes go: capacity() - size() of them.
  unsigned char* end() const { return m_bytes + m_size; }
  u32 size() const { return m_size; }
  u32 capacity() const { return m_capacity; }
  // `count` bytes written at end(). REQUIRES: size() + count <= capacity().
  void grew(u32 count);
  // The body as a pack in host order: its bytes must be one whole pack in
  // either byte order (as a pack read from a buffer) and convertible from
  // the wire's; 1 with *pack (one reference for the caller), or 0 after
  // error 26. The body is empty afterwards either way.
  int finish(IPack** pack);
  // Lets the bytes and the room go.
  void clear();

 private:
  CInterfacePtr<IPack> m_pack;   // null while there is no room
  unsigned char* m_bytes = nullptr;  // lent by m_pack while it exists
  u32 m_size = 0;
  u32 m_capacity = 0;
};

#endif  // FRAME_BODY_H

// CPackFrameReader: turns the bytes a stream channel receives into packs,
// whatever pieces they arrive in. The first four bytes a channel ever
// receives decide for its life: the start of an HTTP method ("GET ",
// "HEAD", "POST", "PUT ", "PATC", "DELE", "OPTI") makes it an HTTP
// channel, which delivers each request as a record pack {'cMID' 'HTRQ',
// 'HTxt' its head (up to and including its empty line) and body, 'HCon' the
// reader's connection number, 'HSeq' the request's place among the
// connection's requests, from 1}; anything else makes it a channel of
// frames (FrameFormat.h), each delivering its pack in host order. (Those
// four bytes read as a frame header would announce more than a gigabyte,
// which no first frame of a peer is.)
//
// A request's body is as long as its head's Content-Length says
// (HTTPRequestHead.h), at most CHTTPRequestHead::kLongestBody. A request
// whose body cannot be framed so (a Transfer-Encoding, a longer or
// malformed Content-Length, a head that is none) is delivered with its head
// alone, for an answer that refuses it, and everything the peer sends
// after it is dropped unread: the connection closes with that answer.
//
// The reader keeps everything between calls and takes from its source only
// the bytes it is told are there, and of those only up to the end of the
// pack it completes. Lengths from the wire are checked before memory is
// taken: the buffers grow with the bytes that arrive (by half at a time; a
// body received into its own buffer, bodyRoom, from the room asked for
// ahead of them);
// a frame longer than the largest pack the process accepts, a compressed
// chunk longer than zlib's bound for the bytes still missing, or a request
// head of more than 64 KiB fails the read (error 25), as does a body that
// does not expand to its frame's length or is no pack (error 26). After a
// failure the reader is spent: the channel is dropped.
//
// A reader that counts in a budget (FrameBudget.h) reserves every growth
// of its buffers there before making it; a growth the budget refuses fails
// the read (error 92). What it holds goes back to the budget when a frame
// is complete and when the reader goes.

#ifndef PACK_FRAME_READER_H
#define PACK_FRAME_READER_H

#include <functional>
#include <vector>

#include "CInterfacePtr.h"
#include "ICodec.h"
#include "IPack.h"
#include "transport/FrameBody.h"

class CFrameBudget;

class CPackFrameReader {
 public:
  static constexpr u32 kLargestRequestHead = 64 * 1024;

  // Where the bytes come from: exactly `length` bytes into `buffer`, which
  // the reader knows to be there; 1, or 0 after recording an error.
  typedef std::function<int(unsigned char* buffer, u32 length)> tSource;
  // The zlib codec that expands compressed frames, made on first need and
  // shared with the channel's writing; null after recording an error.
  typedef std::function<ICodec*()> tCodecSource;

  CPackFrameReader(u32 largestPack, tCodecSource codec);
  ~CPackFrameReader();
  CPackFrameReader(const CPackFrameReader&) = delete;
  CPackFrameReader& operator=(const CPackFrameReader&) = delete;

  // The largest frame accepted from the next frame header on.
  void setLargestPack(u32 largestPack) { m_largestPack = largestPack; }
  // Counts the reader's buffers in `budget`, which may hold at most `limit`
  // bytes for all its readers. REQUIRES: nothing read yet.
  void countIn(CFrameBudget* budget, u64 limit);

  // Consumes at most `available` bytes of `source`: 1 with *pack the pack
  // they complete (one reference for the caller) or null; 0 after recording
  // an error.
  int readPack(const tSource& source, u32 available, IPack** pack);

  bool isHttp() const { return m_mode == kHttp || m_mode == kHttpDropping; }

  // Where the next bytes of the plain frame under way go, so that a
  // channel can receive them into the frame's own buffer: 1 with *room
  // bytes of room at *into, at most `most` (made now, counted in the
  // budget: the buffer grows from `most` ahead of what arrived), or
  // with *into null when the next bytes are not such a frame's body; 0
  // after recording an error (the reader is spent).
  int bodyRoom(u32 most, unsigned char** into, u32* room);
  // `count` bytes written at what bodyRoom gave last: 1 with *pack the pack
  // they complete or null, or 0 after recording an error as readPack.
  // REQUIRES: count is at most the room given.
  int bodyReceived(u32 count, IPack** pack);

 private:
  enum tMode { kUndecided, kFrames, kHttp, kHttpDropping };

  int readFrameBytes(const tSource& source, u32* available, IPack** pack);
  int readRequestBytes(const tSource& source, u32* available, IPack** pack);
  // Takes all `available` bytes and keeps none.
  static int dropAll(const tSource& source, u32 available);
  int readChunkBytes(const tSource& source, u32* available);
  int startFrame(u32 header);
  int startChunk(u32 header);
  int expandChunk(ICodec* codec);
  // Whether the expansion stream has ended.
  int decodeEnded(bool* ended);
  int finishFrame(IPack** pack);
  // The head is complete: reads its body's length, then the body, or
  // delivers the head alone.
  int headEnded(IPack** pack);
  int finishRequest(IPack** pack);
  // Whether the next bytes belong to the body of a plain frame.
  bool inPlainBody() const;
  // Takes up to `wanted` bytes (at most *available) into `buffer` behind
  // what it holds; 1, or 0 after the source failed.
  int take(const tSource& source, u32* available, std::vector<unsigned char>* buffer, u32 wanted, u32 ceiling);
  // Makes room for `size` bytes in `buffer`, which never needs more than
  // `ceiling`: reserved in the budget first, when the reader counts in
  // one, then made by grow(room). 1, or 0 with error 92 (or 1000).
  template <class Buffer, class Grow>
  int makeRoom(const Buffer& buffer, size_t size, size_t ceiling, Grow grow);
  int makeRoom(std::vector<unsigned char>* buffer, size_t size, size_t ceiling);
  int makeBodyRoom(size_t size, size_t ceiling);
  // Gives the budget back what the buffers no longer hold.
  void recount();

  u32 m_largestPack;
  const tCodecSource m_codec;
  tMode m_mode = kUndecided;
  bool m_spent = false;

  // The frame under way: its header seen, its length, whether compressed.
  bool m_inFrame = false;
  u32 m_length = 0;
  bool m_compressed = false;
  CFrameBody m_body;
  // The compressed chunk under way: its header seen, its length, whether it
  // is the frame's last.
  bool m_inChunk = false;
  u32 m_chunkLength = 0;
  bool m_lastChunk = true;
  std::vector<unsigned char> m_chunk;
  // The request under way: its head and what came of its body, and the
  // body's bytes still to come once the head is complete.
  std::vector<unsigned char> m_request;
  bool m_inBody = false;
  u64 m_bodyLeft = 0;
  // The connection's number (different for every reader of the process)
  // and the requests it delivered.
  const u32 m_connection;
  u32 m_requests = 0;
  CInterfacePtr<ICodec2> m_codecState;
  // The budget counted in, its limit, and the bytes reserved there now.
  CFrameBudget* m_budget = nullptr;
  u64 m_budgetLimit = 0;
  u64 m_reserved = 0;
};

#endif  // PACK_FRAME_READER_H

// CPackFrameReader: turns the bytes a stream channel receives into packs,
// whatever pieces they arrive in. The first four bytes a channel ever
// receives decide for its life: "GET " makes it an HTTP channel, which
// delivers each request head (up to and including its empty line) as a
// record pack {'cMID' 'HTRQ', 'HTxt' the bytes}; anything else makes it a
// channel of frames (FrameFormat.h), each delivering its pack in host order.
//
// The reader keeps everything between calls and takes from its source only
// the bytes it is told are there, and of those only up to the end of the
// pack it completes. Lengths from the wire are checked before memory is
// taken: the buffers grow with the bytes that arrive; a frame longer than
// the largest pack the process accepts, a compressed chunk longer than
// zlib's bound for the bytes still missing, or a request head of more than
// 64 KiB fails the read (error 25), as does a body that does not expand to
// its frame's length or is no pack (error 26). After a failure the reader
// is spent: the channel is dropped.

#ifndef PACK_FRAME_READER_H
#define PACK_FRAME_READER_H

#include <functional>
#include <vector>

#include "CInterfacePtr.h"
#include "ICodec.h"
#include "IPack.h"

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

  // Consumes at most `available` bytes of `source`: 1 with *pack the pack
  // they complete (one reference for the caller) or null; 0 after recording
  // an error.
  int readPack(const tSource& source, u32 available, IPack** pack);

  bool isHttp() const { return m_mode == kHttp; }

 private:
  enum tMode { kUndecided, kFrames, kHttp };

  int readFrameBytes(const tSource& source, u32* available, IPack** pack);
  int readRequestBytes(const tSource& source, u32* available, IPack** pack);
  int readChunkBytes(const tSource& source, u32* available);
  int startFrame(u32 header);
  int startChunk(u32 header);
  int expandChunk(ICodec* codec);
  // Whether the expansion stream has ended.
  int decodeEnded(bool* ended);
  int finishFrame(IPack** pack);
  int finishRequest(IPack** pack);
  // Takes up to `wanted` bytes (at most *available) into `buffer` behind
  // what it holds; 1, or 0 after the source failed.
  static int take(const tSource& source, u32* available, std::vector<unsigned char>* buffer, u32 wanted);

  const u32 m_largestPack;
  const tCodecSource m_codec;
  tMode m_mode = kUndecided;
  bool m_spent = false;

  // The frame under way: its header seen, its length, whether compressed.
  bool m_inFrame = false;
  u32 m_length = 0;
  bool m_compressed = false;
  std::vector<unsigned char> m_body;
  // The compressed chunk under way: its header seen, its length, whether it
  // is the frame's last.
  bool m_inChunk = false;
  u32 m_chunkLength = 0;
  bool m_lastChunk = true;
  std::vector<unsigned char> m_chunk;
  // The request head under way.
  std::vector<unsigned char> m_request;
  CInterfacePtr<ICodec2> m_codecState;
};

#endif  // PACK_FRAME_READER_H

// CMNGPixmap: the picture (IPixmap.h) of a JNG or MNG file, its first
// complete frame in 32-bit RGBA (8 bits each of red, green, blue and
// alpha). libmng decodes the file until a refresh covers the whole canvas;
// the canvas rows are spooled to a temporary file (made through the
// components factory's file reference), which disappears when the pixmap
// goes, so that only one row is held in memory.
//
// Every count comes from the file: a canvas whose spool would pass 4 GiB
// is refused before the file is sized, and an animation that never covers
// its canvas gives up after kMaxDisplayResumes resumes, once it has asked
// for more canvas rows than one walk through its chunks can draw (see
// MNGRowBudget.h), once it has allocated kMaxMNGBlocks blocks or
// kMaxMNGBlockBytes, or as soon as the calling thread is asked to stop.
// Every loop of the file runs once (MNGLoopPatches.h), so that a first
// frame that only a loop's later turns complete is not shown.
//
// A pixmap and its decoding belong to one thread; libmng is used
// synchronously and its timers are never armed.

#ifndef MNG_PIXMAP_H
#define MNG_PIXMAP_H

#include <memory>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MNGLoopPatches.h"

// The resumes of libmng's display before a decode that never shows a whole
// frame fails.
constexpr unsigned kMaxDisplayResumes = 1000;
// The most blocks libmng may allocate for one decode.
constexpr unsigned long long kMaxMNGBlocks = 1 << 18;
// The most bytes those blocks may take together, freed ones included.
constexpr unsigned long long kMaxMNGBlockBytes = 4ull << 30;
// The largest spool of canvas rows accepted.
constexpr unsigned long long kMaxSpoolBytes = 4ull << 30;

class CMNGPixmap;

// The state of one decode, handed to libmng as its user data.
struct CMNGUserData {
  CMNGUserData(CMNGPixmap* pixmap, IDataStream* source, u64 size) : pixmap(pixmap), source(source), size(size) {}

  CMNGPixmap* pixmap;
  CInterfacePtr<IDataStream> source;
  u64 position = 0;
  u64 size;
  std::vector<u8> row;
  // One bit per canvas row, set once the row is in the spool.
  std::vector<u8> written;
  bool noRowPending = true;
  u32 currentRow = 0;
  // Set by a refresh that covers the whole canvas.
  bool firstFrame = false;
  // Canvas rows handed out, the most the first frame may need
  // (MNGRowBudget.h), and whether the display was stopped for their number
  // or for the thread's stop request.
  u64 lineRequests = 0;
  u64 rowBudget = 0;
  // The bytes that make each loop of the file run once (MNGLoopPatches.h).
  std::vector<tMngPatch> loopPatches;
  bool frozen = false;
};

class CMNGPixmap : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new pixmap decoded from `stream` in *out with one reference, and 1;
  // 0 with *out null when the data do not decode (error 1000 when no
  // object can be made).
  static int newObject(IDataStream* stream, IPixmap** out);

  // Decodes the stream up to its first complete frame; 1 on success.
  int initialize(IDataStream* stream);
  // Keeps the canvas size and makes the spool of its rows; 0 when the
  // spool would pass kMaxSpoolBytes or the file cannot be made.
  int initializeImageData(u32 width, u32 height);
  // Writes the pending row of `data`, then makes `line` the pending row,
  // read back from the spool when it was written before. Null when the
  // spool fails.
  u8* getCanvasLine(CMNGUserData* data, u32 line);
  // Writes the row of `data` still pending; 1 when there was none or it
  // was written.
  int flushRow(CMNGUserData* data);

  void OnFinalRelease() override;

  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)
  // 32, width and height; 0x80000008 before a successful initialisation.
  tResultCode getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) override;
  // Rows top to bottom - 1, columns left to right - 1, each packed to
  // (right - left) x 4 bytes; 0x80000008 for a rectangle outside the
  // picture, a buffer of `bufferSize` bytes too small for it, or a spool
  // that cannot be read.
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override;
  tResultCode getQuality(int* quality) override;
  tResultCode setQuality(int quality) override;
  ORVAN_END_INTERFACE_PART(IPixmap)

  u32 width() const { return m_width; }
  u32 height() const { return m_height; }
  u32 rowBytes() const { return m_rowBytes; }

 private:
  CMNGPixmap();
  ~CMNGPixmap() override;

  // Runs libmng over the stream; 1 when the display reached a whole frame.
  int decode(CMNGUserData* data);

  u32 m_bitsPerPixel = 32;
  u32 m_width = 0;
  u32 m_height = 0;
  int m_quality = 1;
  bool m_initialized = false;
  u32 m_rowBytes = 0;
  CInterfacePtr<IDataStream> m_spool;
};

#endif  // MNG_PIXMAP_H

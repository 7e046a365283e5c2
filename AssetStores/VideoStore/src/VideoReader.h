// CVideoReader: the video store's reader of the formats it leaves to the
// platform movie layer (CQuickTimeMovie.h) or handles without decoding. It
// holds the format tests the store's quick test runs on a file's first
// bytes (QuickTime and MPEG-4 atoms, 3GP brands, DV DIF blocks, Flash
// signatures, the ASF header object), opens an asset's movie (through an
// extracted MXF essence or a decompressed Flash copy when the movie layer
// cannot open the asset itself), reads the header of Flash (SWF) files,
// and makes placeholder previews.
//
// SWF header (all after the 3-byte signature FWS, or CWS for a body that
// is a zlib stream from offset 8): version (1 byte), file length (u32
// little-endian, the uncompressed length), then a bit-packed rectangle in
// twips (5 bits n, four signed n-bit values), the frame rate (8.8 fixed
// point, fraction byte first), the frame count (u16 little-endian) and the
// tags (u16 little-endian: code << 6 | length, length 0x3F followed by a
// u32 length).
//
// The format tests never fail loudly: a read that fails makes them false.
// Big-endian atoms are read through the bounded reader. A reader serves
// one asset; not shared between threads.

#ifndef VIDEO_STORE_VIDEO_READER_H
#define VIDEO_STORE_VIDEO_READER_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "ICodec.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IQuickTimeMovie.h"
#include "OrvanTypes.h"
#include "TempFileInfo.h"
#include "osFileSpec.h"

// The ASF Header Object GUID as stored.
extern const u8 g_ASF_Header_Object_GUID[16];

class CVideoReader {
 public:
  // The largest decompressed Flash copy made, whatever its header
  // declares.
  static constexpr u64 kMaxInflatedFlash = u64(1) << 30;

  // Keeps one reference to `stream` (which may be null).
  explicit CVideoReader(IDataStream* stream);
  virtual ~CVideoReader() = default;
  CVideoReader(const CVideoReader&) = delete;
  CVideoReader& operator=(const CVideoReader&) = delete;

  // ---- Format tests (false for no stream)
  // A movie whose media data atom comes first and whose movie atom ends
  // the file.
  static int isQT(IDataStream* stream);
  // A QuickTime movie by its first two atoms; never an MPEG-4 file.
  static int isMOV(IDataStream* stream);
  // An 'ftyp' whose major brand, repeated as the first compatible one, is
  // 'M4A ', 'M4V ', 'mqt ' or 'mp42'.
  static int isMPEGQT(IDataStream* stream);
  // With `flag` 0: the brands '3gp4', '3gp5', 'kddi', and '3g2a' without
  // 'mdat' at offset 24; otherwise only '3g2a' with 'mdat' there.
  static int is3GP(IDataStream* stream, int flag);
  // Eight DIF blocks of 80 bytes at the start (their arbitrary bits
  // ignored).
  static int isDV(IDataStream* stream);
  // More than 3 bytes beginning FWS or CWS.
  static int isSWF(IDataStream* stream);
  // The asset's data is at least 17 bytes and begins with the ASF header
  // object GUID; of a stream already open, the same of its bytes.
  static int isWMV(IAssetAccess* access);
  static int isWMVStream(IDataStream* stream);

  // ---- Movies through the platform movie layer
  // Opens the asset's movie into the reader, in place of any earlier one.
  // When the movie layer cannot open the asset, a temporary copy it can
  // open is made and tried: the essence of an MXF file (`isMXF`; `isDV`,
  // `essenceOffset` and `essenceKey` as CMXFReader::extractFile takes
  // them), else the decompressed copy of a compressed Flash file; `info`
  // and `settings` describe that file. Always 0: whether a movie is held
  // shows in the previews.
  tResultCode getQuickTimeInfo(IAssetAccess* access, IAssetStoreMgr* mgr, int isMXF, int isDV, u64 essenceOffset,
                               const u8 essenceKey[16], CTempFileInfo* info, tTmpFileSettings* settings);
  int hasMovie() const { return static_cast<IQuickTimeMovie*>(m_movie) != nullptr; }
  // The movie's frame `seconds` into it, with one reference for the
  // caller; 0 without a movie or a frame.
  int getQuickTimePreview(IPixmap** pixmap, unsigned seconds);

  // ---- Flash files
  // The SWF header of the reader's stream: its duration in seconds, frame
  // rate, and size in whole pixels; each output may be null. Also takes
  // the background colour of the first SetBackgroundColor tag among the
  // first bytes (white when there is none). Fails for a stream of 26 bytes
  // or less, a signature other than FWS or CWS, a compressed body whose
  // first 26 bytes cannot be inflated, and a rectangle of 0 bits, of fields
  // over 30 bits or of no extent.
  int getSWFInfo(double* duration, double* frameRate, u32* width, u32* height);
  // A picture of `width` x `height` in the background colour; false
  // without a stream, and when memory runs out (error 1000).
  int getSWFPreview(IPixmap** pixmap, u32 width, u32 height);
  // An uncompressed copy ("FWS", its length field its size) of a CWS file
  // as a cached temporary "swf" file described by `info`; `decompressed`
  // tells whether the asset was such a file. The copy fails once it grows
  // past the length the CWS header declares or kMaxInflatedFlash, and when
  // the body does not inflate; no temporary file is then left. 0 or
  // 0x80000008.
  static tResultCode decompressIfCompressedFlash(IAssetAccess* access, IAssetStoreMgr* mgr, int* decompressed,
                                                 CTempFileInfo* info);
  // The inflated copy itself: `source`'s CWS file written to `out` as
  // "FWS", its length field rewritten to the copy's size; the inflated
  // bytes are folded into `*hash`, the whole copy counted in `*length`.
  static int inflateFlash(IDataStream* source, IDataStream* out, u32* hash, u64* length);

  // A zlib codec of the framework's that expands streams with their zlib
  // header and trailer; null when it cannot be made.
  static CInterfacePtr<ICodec> newZlibCodec();

  // ---- Placeholders and files
  // A black picture of `width` x `height`; false when memory runs out
  // (error 1000).
  static int getEmptyPreview(IPixmap** pixmap, u32 width, u32 height);
  // A local file for the asset: its original (IMultiTypeAsset), the file
  // of a native file (INativeFileAssetAccess), or the asset itself when it
  // has a POSIX path; else, with a manager, a temporary copy, handed out in
  // a wrapper that deletes it when released. `fileSpec` (the POSIX path on this
  // platform), `path` and `fileAccess` (one reference) as asked. 0 or
  // 0x80000008.
  static tResultCode getAssetAsFile(IAssetAccess* access, IAssetStoreMgr* mgr, osFileSpec* fileSpec, CXString* path,
                                    IAssetAccess** fileAccess);

 private:
  CInterfacePtr<IDataStream> m_stream;
  CInterfacePtr<IQuickTimeMovie> m_movie;
  u8 m_red = 255;
  u8 m_green = 255;
  u8 m_blue = 255;
};

#endif  // VIDEO_STORE_VIDEO_READER_H

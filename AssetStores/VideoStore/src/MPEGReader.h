// CMPEGReader: the video store's own decoder of MPEG material. Over one
// data stream it classifies the stream, gathers its information
// (tMPEGInfo) and decodes one intra-coded key frame into three planes of
// signed 16-bit samples at full resolution, which a video pixmap turns
// into RGB. It also holds the probes the store's quick test and the MXF
// reader call without a reader.
//
// A reader lives for one request: construct it over a stream, call one
// reading operation, fetch the information and the preview, delete it.
// The planes keep the last picture until then; a pixmap made of them holds
// its own RGB copy. Not shared between threads, not reused for a second
// stream. Every operation answers 1 or 0 and none throws.
//
// The planes' row stride is the coded width (macroblock columns x 16), so
// that blocks at the right edge of a picture whose width is no multiple of
// 16 stay in their row; the preview shows the display area.
//
// The video sequence and key-frame choice live in MPEGSequence.h and the
// audio header in MPEGAudio.h, the H.263 layers in H263Decoder.h and the
// system streams' operations in MPEGSystem.cpp.

#ifndef VIDEO_STORE_MPEG_READER_H
#define VIDEO_STORE_MPEG_READER_H

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MPEGBits.h"
#include "MPEGInfo.h"
#include "MPEGMacroblock.h"
#include "OrvanTypes.h"
#include "TempFileInfo.h"

class CUserData;
class IAssetAccess;
class IAssetStoreMgr;

class CMPEGReader {
 public:
  // How far the first sequence header may lie for a stream to be taken as
  // MPEG.
  static constexpr u64 kClassificationWindow = 1000000;

  // Takes a reference to `stream` (which may be null: every read then
  // fails), with both information blocks cleared and empty planes.
  explicit CMPEGReader(IDataStream* stream);
  CMPEGReader(const CMPEGReader&) = delete;
  CMPEGReader& operator=(const CMPEGReader&) = delete;
  virtual ~CMPEGReader();

  // Seeks to 0 and takes the stream's size as the file size, then clears
  // the information to its starting values (chroma 4:2:0, audio present,
  // colour descriptions 1, duration unknown). A stream that cannot seek or
  // tell its size leaves the block as it was. Answers 1.
  int resetMPEGInfo();
  // Reads the stream (a PVA or GXF file, or any other MPEG stream) and
  // decodes the key frame nearest `requestedSeconds`; user data go to
  // `userData`, which is required.
  int readMPEGStream(int isPVA, int isGXF, unsigned requestedSeconds, CUserData* userData, int isMPEG2);
  int getMPEGInfo(tMPEGInfo* info) const;
  // The picture in the planes, its display area, as a new pixmap (one
  // reference); 0 with error 1000 when it cannot be made, 0 without a
  // picture size.
  int getMPEGPreview(IPixmap** pixmap);
  int getH263Info(tH263Info* info) const;
  int getH263Preview(IPixmap** pixmap);
  int readSorensonH263Frame(unsigned long long position, IPixmap** pixmap);
  int findH263IFrame(unsigned seconds, unsigned long long start);

  // ---- Probes: they position the stream they are given.
  // 0x47 at 0, 188, 376, 564, 752 and 940 of the first 1024 bytes.
  static int isTransportStream(IDataStream* stream);
  // 192-byte packets with a 4-byte prefix: more than 1024 bytes, with 0x47
  // at 4, 196, 388, 580, 772 and 964 (or at 4 and 196 behind two zero
  // bytes).
  static int isMTS(IDataStream* stream);
  // A GXF map packet at the start; `isMPEG2` whether it lists an MPEG-2
  // video track.
  static int isGXF(IDataStream* stream, int* isMPEG2);
  // Whether the first start code behind `start` (with `search`, behind the
  // first sequence header from `start`) up to `end` is an extension
  // (0x1B5), which makes the stream MPEG-2.
  static int isMPEG2(int search, unsigned long long start, IDataStream* stream, unsigned long long end);
  // The GXF map packet at 0 whose 16-byte header is `header`: its length,
  // its video track (type and number, and whether it is MPEG-2) and its
  // audio (the last track's number and type, 1 PCM or 2 AC-3, and the
  // number of audio tracks). Refused for a map listing a track the reader
  // cannot take (types 3, 4, 13, 16), a malformed track list, or a map
  // over kMaxMapLength bytes. The stream then stands behind the map. Every
  // output may be null. A map lists a handful of tracks; a larger one is
  // no map.
  static constexpr u64 kMaxMapLength = 1 << 20;
  static int checkIfMapHeader(IDataStream* stream, unsigned long long* packetLength, unsigned char* header,
                              unsigned char* videoType, unsigned char* videoTrack, int* isMPEG2,
                              unsigned char* audioTrack, unsigned char* audioType, unsigned char* audioCount);

  // ---- Transport streams. The table readers read the section behind the
  // pointer field at the stream position, inside a packet of which `used`
  // bytes are consumed; the stream then stands at the packet's end and
  // `used` is 188. A section that leaves its packet is refused.
  // The PMT PID: that of the last program other than 0.
  static int readProgramAssociationSectionShort(IDataStream* stream, unsigned char* used, unsigned short* pmtPID);
  // The first video (stream type 1 or 2) and audio (3) PIDs, 0 for none.
  static int readProgramMapSectionShort(IDataStream* stream, unsigned char* used, unsigned short* videoPID,
                                        unsigned short* audioPID);
  // Scans from 0 for the association table and then the map it names:
  // the video PID and the position behind the map's packet. A stream
  // without a map (or one that loses the sync byte) answers 1 and leaves
  // both outputs.
  static int getVideoStreamPID(IDataStream* stream, unsigned* position, unsigned short* videoPID);

  // ---- Elementary-stream files. The video elementary stream of a
  // transport stream, PVA or GXF asset, as the demultiplexing stream
  // presents it, in a cached temporary ".mpg" file (TmpFileHandling.h); a
  // file already there for `info` or the asset is taken as it is. PVA and
  // GXF assets must be named so (".pva", ".gxf", in either case). 0, or
  // 0x80000008.
  static int getMPEGElementaryStreamFileFromMPEGTransportStreamFile(IAssetAccess* asset, IAssetStoreMgr* mgr,
                                                                    CTempFileInfo* info, tTmpFileSettings* settings);
  static int getMPEGElementaryStreamFileFromPVAFile(IAssetAccess* asset, IAssetStoreMgr* mgr, CTempFileInfo* info,
                                                    tTmpFileSettings* settings);
  static int getMPEGElementaryStreamFileFromGXFFile(IAssetAccess* asset, IAssetStoreMgr* mgr, CTempFileInfo* info,
                                                    tTmpFileSettings* settings);
  // Writes the video of `container` into `out`, folding it into `*hash`
  // and adding its length to `*length`.
  static int copyElementaryStream(IDataStream* container, IDataStream* out, u32* hash, u64* length);

  // ---- The first step of every MPEG read: finds and reads the sequence
  // header within the first kClassificationWindow bytes, tells MPEG-1 from
  // MPEG-2 by the start code behind it and sorts the stream by its first 4
  // bytes (elementary, program or transport stream).
  // `isMPEG2` is handed on to the reader of an MPEG-1 system stream.
  int checkIfMPEGFile(int isMPEG2);
  // The sequence header, the stream standing behind its start code;
  // afterwards the stream stands at the next start code.
  int readVideoHeaderInformation();
  // The default matrices: intra and chroma intra the standard's default,
  // the non-intra ones all 16.
  void resetMatrices();
  // The duration from the file size and the program stream's mux rate,
  // else the video bit rate; unknown without either.
  void setDurationFromRates();
  // Frames per second of frame_rate_code 1 to 8; 0 for another code.
  int setFrameRate(u16 code);
  // The sequence-extension values MPEG-1 implies, and its picture coding
  // values.
  int setVideoHeaderExtensionForMPEG1();
  int setPictureCodingExtensionForMPEG1();
  // Sizes the planes for the macroblock counts and sets the estimated
  // picture size, the frame duration and the row offsets. Fails for a
  // chroma format other than 1 to 3 and for pictures larger than
  // kMaxCodedSize in either direction.
  int getHelpInformation();
  static constexpr u32 kMaxCodedSize = 4096;

  // The planes (sized by getHelpInformation) and the decoder of their
  // macroblocks.
  tMPEGPlanes planes() const;
  CMPEGMacroblock macroblocks() { return CMPEGMacroblock(m_info, m_bits, planes()); }
  CMPEGBits& bits() { return m_bits; }
  tMPEGInfo& info() { return m_info; }
  tH263Info& h263() { return m_h263; }
  // Whether the video is read from a stream demultiplexed out of the file.
  bool readsDemultiplexedStream() const { return static_cast<IDataStream*>(m_videoStream) != nullptr; }

 private:
  int makePreview(u32 width, u32 height, IPixmap** pixmap);
  int readVideoSequence(CUserData* userData, int isMPEG2);
  int findAudioHeader();
  int readAudioHeaderInformation();
  // In a PVA file, the frame sync in the first audio packet (within 100
  // bytes); the stream then stands behind it.
  int findPVAAudioHeader();
  // The demultiplexers: the source's video through a demultiplexing
  // stream, which becomes the stream read.
  int useDemultiplexer(u64 capacity, int setMPEG2, int isMPEG2);
  // The bytes of the requested time plus one second at `secondsFactor`
  // (55: 110 %) of the bit rate, cut to the file size; the file size
  // without a known rate.
  u64 programBytes(u64 secondsFactor) const;
  int readMPEG1SystemDataStream(int isMPEG2);
  int readMPEG2SystemDataStream();
  int readMPEG2TransportStream();
  int readPVADataStream();
  int readGXFDataStream();

  CInterfacePtr<IDataStream> m_source;
  CInterfacePtr<IDataStream> m_videoStream;
  tMPEGInfo m_info;
  u8** m_luminance = nullptr;
  u8** m_blue = nullptr;
  u8** m_red = nullptr;
  CMPEGBits m_bits;
  tH263Info m_h263;
};

#endif  // VIDEO_STORE_MPEG_READER_H

// CMPEGSequence: the upper layers of an MPEG-1 or MPEG-2 video stream
// (ISO/IEC 11172-2, 13818-2) over a classified MPEG reader: the sequence
// extension, the other extensions and user data, group-of-pictures and
// picture headers, slices, and the choice of the intra picture to decode
// for a requested time. Only intra pictures are ever decoded.
//
// The search skips forward by the estimated size of a picture (and by 100
// or 1000 bytes behind a non-intra picture header) instead of parsing
// every picture, and remembers positions only within the first half of
// the stream, so a long file is read about once. Every operation answers 1
// or 0; a header that fails fails the read, a picture that fails moves the
// search on by a second.
//
// One sequence reads for one reader and request; it keeps references to
// the reader's information, bit readers and planes.

#ifndef VIDEO_STORE_MPEG_SEQUENCE_H
#define VIDEO_STORE_MPEG_SEQUENCE_H

#include "MPEGBits.h"
#include "MPEGInfo.h"
#include "OrvanTypes.h"

class CMPEGReader;
class CUserData;

class CMPEGSequence {
 public:
  // Where extensions and user data stand: behind a sequence header, a
  // group of pictures or a picture header.
  enum : u8 { kAfterSequence = 0, kAfterGroup = 1, kAfterPicture = 2 };

  explicit CMPEGSequence(CMPEGReader& reader);
  CMPEGSequence(const CMPEGSequence&) = delete;
  CMPEGSequence& operator=(const CMPEGSequence&) = delete;

  // Classifies the reader's stream, reads its sequence and decodes the
  // intra picture chosen for info.requestedSeconds; 1 when one was
  // decoded. User data go to `userData`.
  int readVideoSequence(CUserData* userData, int isMPEG2);

  // ---- The layers; each stands at the start code of what it reads and
  // leaves the stream at the next start code.
  int readVideoHeaderExtensionInformation();
  int readExtAndUserData(u8 where, CUserData* userData);
  int readExtensionData(u8 where);
  int readSequenceDisplayExtension();
  int readSequenceScalableExtension();
  int readQuantMatrixExtension();
  int readUserData(CUserData* userData);
  int readGroupOfPictureHeaderData();
  // The key-frame search from the picture start code at the stream
  // position; with the target reached the stream stands at the chosen
  // picture's header, which it then reads. `atEnd` becomes 1 when the
  // stream ended first.
  int readPictureHeaderData(int* atEnd);
  int readPictureCodingExtension();
  int readPictureDisplayExtension();
  int readPictureSpatialScalableExtension();
  int readPictureTemporalScalableExtension();
  // The slices of the picture; a picture of which only the upper half of
  // the rows was coded (a field) is line-doubled to full height.
  int readPictureData();
  // One slice; `more` whether another slice follows.
  int readSliceData(int* more);
  // Doubles every line of the upper half of the three planes.
  void stretchPicture();
  // Counts the pictures of a variable-rate stream for its duration and
  // estimates its bit rate.
  int getMetadataVariableBitrate();

 private:
  // The next `n` header bits; a failed read marks the header failed.
  u32 take(unsigned n);
  int endHeader();
  u64 position();
  int seek(u64 position);
  u32 nextCode();
  // The sequence header at the stream (and its extension, when one
  // follows), its positions remembered.
  int readSequenceHeaders(CUserData* userData);
  // Groups, pictures and sequence headers until a picture is decoded or
  // the stream or sequence ends; fails when a header does.
  int searchPictures(CUserData* userData);
  // The intra picture behind the remembered positions.
  int rereadRememberedPicture(CUserData* userData);
  // The coding extension, extensions and user data and slices of the
  // picture whose header was read.
  int readChosenPicture(CUserData* userData);
  // Moves to the header of the first intra picture from the stream
  // position and reads it.
  int readIntraPictureHeader();
  int noIntraFrom(u64 start);
  int reachTarget(u64 picture, int* atEnd);
  // picture_coding_type of the picture header behind `behindCode`.
  int pictureType(u64 behindCode, u8* type);
  // Remembers the picture at `picture` (within the limit) with the
  // headers it stands behind.
  void remember(u64 picture);

  CMPEGReader& m_reader;
  tMPEGInfo& m_info;
  CMPEGBits& m_bits;
  bool m_ok = true;
  // The first position from which a search for an intra picture ran to the
  // end of the stream without one: no later one need be read again.
  u64 m_noIntraFrom = ~u64(0);
  u32 m_lastSliceRow = 0;
  u64 m_picturesSeen = 0;
  // A group header set the time of the picture behind it.
  bool m_timeFromGroup = false;
  u64 m_lastSequence = 0;
  u64 m_lastExtension = 0;
  u64 m_lastGroup = 0;
};

#endif  // VIDEO_STORE_MPEG_SEQUENCE_H

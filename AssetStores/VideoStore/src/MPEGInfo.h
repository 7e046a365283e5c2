// tMPEGInfo and tH263Info: what the MPEG reader (MPEGReader.h) learns of a
// stream and the working state of its layers. The information block is
// plain data, copied whole to callers; the macroblock layer's working
// fields (tMPEGMacroblockState) sit inside it because every layer of one
// picture reads and writes them.

#ifndef VIDEO_STORE_MPEG_INFO_H
#define VIDEO_STORE_MPEG_INFO_H

#include "OrvanTypes.h"

// The stream kinds of tMPEGInfo::streamKind.
constexpr u32 kMPEGElementaryStream = 0x1B3;
constexpr u32 kMPEGProgramStream = 0x1BA;
constexpr u32 kMPEGTransportStream = 71;

// The bit_rate of a stream coded at a variable rate.
constexpr u32 kMPEGVariableBitRate = 0x3FFFF;

// The duration of a stream whose length is not known.
constexpr double kMPEGUnknownDuration = 4294967295.0;

// The flags of a macroblock_type.
enum : u8 {
  kMacroblockQuant = 1,
  kMacroblockMotionForward = 2,
  kMacroblockMotionBackward = 4,
  kMacroblockPattern = 8,
  kMacroblockIntra = 16,
  // spatial_temporal_weight_code_flag: the macroblock's weight class
  // follows from a spatial_temporal_weight_code.
  kMacroblockWeightCode = 32,
};

// The macroblock layer's working fields for the macroblock being decoded.
struct tMPEGMacroblockState {
  u32 address;
  u32 previousAddress;
  u32 column;
  u32 row;
  u8 firstInSlice;
  u64 planeOffset;  // sample offset of the macroblock's top left corner
  u8 type;          // kMacroblock* flags
  u8 weightClass;
  u8 motionType;
  u8 dualPrime;
  u8 motionVectorCount;
  u8 fieldFormat;  // the motion vectors are field vectors
  u8 dctType;      // 1: field DCT
  u8 quantiserScaleCode;
  u16 quantiserScale;
  int16_t dcPredictor[3];  // Y, Cb, Cr
  u32 codedBlockPattern;
  u8 blockCoded[12];
  int16_t motionCode[2][2][2];
  u16 motionResidual[2][2][2];
  int16_t dmVector[2];
  u8 fieldSelect[2][2];
  int16_t scanned[64];    // the coefficients in scan order
  int16_t raster[64];     // the same in raster order
  int16_t weights[64];    // the block's weighting matrix in raster order
  u8 weightsFrom[64];     // the matrix (scan order) that weights were made from
  int16_t dequantised[64];
  int16_t samples[64];    // the inverse transform's output
};

struct tMPEGInfo {
  u8 version;  // 1 MPEG-1, 2 MPEG-2
  u16 width;
  u16 height;
  u8 aspectCode;
  double frameRate;
  u32 bitRate;  // units of 400 bit/s
  u64 vbvBufferSize;  // bits

  u8 constrainedParameters;
  u8 escape;
  u8 progressiveSequence;
  u8 lowDelay;
  u8 profile;
  u8 level;
  u8 chromaFormat;  // 1 4:2:0, 2 4:2:2, 3 4:4:4
  u32 macroblockColumns;
  u32 macroblockRows;

  // Sequence display extension
  u8 hasDisplayExtension;
  u8 videoFormat;
  u8 colourPrimaries;
  u8 transferCharacteristics;
  u8 matrixCoefficients;
  u16 displayWidth;
  u16 displayHeight;

  // Sequence scalable extension and the picture scalable extensions
  u8 hasScalableExtension;
  u8 scalableMode;  // 0 data partitioning, 1 spatial, 2 SNR, 3 temporal
  u8 layerId;
  u16 lowerLayerWidth;
  u16 lowerLayerHeight;
  u8 horizontalFactorM, horizontalFactorN, verticalFactorM, verticalFactorN;
  u8 pictureMuxEnable, muxToProgressive, pictureMuxOrder, pictureMuxFactor;
  u8 hasSpatialScalablePicture;
  u8 weightTableIndex;
  u8 hasTemporalScalablePicture;

  // Quantiser matrices, each in zigzag order: intra, non-intra, chroma
  // intra, chroma non-intra.
  u8 loadMatrix[4];
  u8 matrices[4][64];

  // Picture coding
  u8 fCode[2][2];  // [forward, backward][horizontal, vertical]
  u8 intraDCPrecision;
  u8 intraDCMultiplier;
  u8 pictureStructure;  // 1 top field, 2 bottom field, 3 frame
  u8 topFieldFirst;
  u8 framePredFrameDCT;
  u8 concealmentMotionVectors;
  u8 qScaleType;
  u8 intraVLCFormat;
  u8 alternateScan;
  u8 repeatFirstField;
  u8 chroma420Type;
  u8 progressiveFrame;
  u8 compositeDisplay;
  u8 vAxis, fieldSequence, subCarrier, burstAmplitude;
  double subCarrierPhase;  // degrees

  // Picture header
  u16 temporalReference;
  u8 pictureCodingType;  // 1 I, 2 P, 3 B
  u16 vbvDelay;
  u8 fullPelForward, forwardFCode, fullPelBackward, backwardFCode;

  // Group of pictures
  u8 dropFrame;
  u8 hours, minutes, seconds, pictures;
  u8 closedGOP, brokenLink;

  tMPEGMacroblockState macroblock;

  u32 streamKind;  // kMPEG*Stream

  // First audio frame
  u8 audioBitRateIndex;
  u8 audioVersion;
  u8 audioLayer;
  u8 audioSamplingIndex;
  u8 audioMode;
  u8 audioPresent;

  u64 fileSize;
  u64 scanEnd;  // end of the stream for scans
  u64 rememberLimit;  // positions beyond it are not remembered

  u32 requestedSeconds;
  double duration;  // seconds
  double currentTime;
  double frameDuration;

  // Key-frame search
  u8 pictureDecoded;
  u8 targetReached;
  u8 gopSeen;
  u8 atStreamEnd;
  u64 sequenceHeaderPosition;
  u64 sequenceExtensionPosition;
  u64 gopPosition;
  u64 picturePosition;
  u8 pictureRemembered;
  u64 estimatedPictureSize;
  u32 skipAfterNonIntra;

  u32 rowOffsets[7];
  double programMuxRate;  // units of 50 bytes/s
  u8 gxfAudioType;        // 1 PCM, 2 AC-3, 0 none
};

// The optional coding modes of an H.263 picture (tH263Info::options).
enum : u32 {
  kH263SplitScreen = 1 << 0,
  kH263DocumentCamera = 1 << 1,
  kH263FreezeRelease = 1 << 2,
  kH263UnrestrictedVectors = 1 << 3,
  kH263ArithmeticCoding = 1 << 4,
  kH263AdvancedPrediction = 1 << 5,
  kH263PBFrames = 1 << 6,
  kH263CustomClock = 1 << 7,
  kH263AdvancedIntra = 1 << 8,
  kH263Deblocking = 1 << 9,
  kH263SliceStructured = 1 << 10,
  kH263ReferenceSelection = 1 << 11,
  kH263IndependentSegments = 1 << 12,
  kH263AlternativeInterVLC = 1 << 13,
  kH263ModifiedQuantization = 1 << 14,
  kH263ReferenceResampling = 1 << 15,
  kH263ReducedResolution = 1 << 16,
  kH263RoundingType = 1 << 17,
};

// What the H.263 layers (H263Decoder.h) read of one picture and their
// working fields.
struct tH263Info {
  u8 sorensonVersion;  // 0 or 1
  u16 temporalReference;
  u8 sourceFormat;  // 1 to 5 standard, 6 custom, 7 PLUSPTYPE
  u8 pictureType;   // 0 intra
  u8 hasPlusType;
  u8 ufep;  // 1: the picture's OPPTYPE sets the modes
  u8 customFormat;
  u32 options;  // kH263* flags
  u8 cpm;
  u8 psbi;
  u8 pixelAspectRatio;
  u16 widthIndication;
  u16 heightIndication;
  u8 extendedWidth;
  u8 extendedHeight;
  u8 clockConversion;
  u8 clockDivisor;
  u8 extendedTemporalReference;
  u8 uui;
  u8 sss;
  u8 enhancementLayer;
  u8 referenceLayer;
  u16 temporalReferenceForPrediction;
  u32 backChannelMessages;
  u8 fillMode;
  u8 fill[3];  // Y, Cb, Cr with fill mode 0
  u8 trb;
  u8 dbquant;
  u8 bQuantiser;
  u8 quantiser;  // 1 to 31
  u16 displayWidth;
  u16 displayHeight;
  u16 codedWidth;  // multiples of 16
  u16 codedHeight;
  u32 macroblockColumns;
  u32 macroblockRows;
  u32 gobsPerPicture;
  u32 macroblocksPerGOB;
  u8 macroblockStep;  // 16, or 32 with reduced-resolution update
  u32 macroblockColumn;
  u32 macroblockRow;
  u64 sampleOffset;
  u8 macroblockType;  // 0 to 5 as MCBPC gives it
  u8 cbpc;
  u8 cbpy;
  u8 modb;
  u8 cbpb;
  u64 picturePosition;  // where the decoded picture's start code lies
  int16_t coefficients[6][64];  // each block's levels in scan order
};

#endif  // VIDEO_STORE_MPEG_INFO_H

// The drawing of metafiles into pixmaps: the records checked first
// (MetafileRecords.h), then plain and placeable metafiles converted to SVG
// by libwmf's SVG device and enhanced metafiles by libemf2svg, and the SVG
// drawn by the base library (upmPictureDrawing.h) into a CCGContextPixmap
// of the picture's aspect ratio that fits the box asked.
//
// Bounds: the records (at most the count asked), the metafile's bytes (at
// most kLargestDrawnMetafile), libwmf's memory (at most
// kLargestConverterMemory) and the pixmap (the box asked). One metafile is
// drawn at a time in the process: neither converter is known to be safe
// on several threads.

#ifndef METAFILE_RENDERER_H
#define METAFILE_RENDERER_H

#include <string>

#include "IUnknown.h"
#include "OrvanTypes.h"
#include "render/MetafileRecords.h"

class IPixmap;

enum tMetafileKind : int { kMetafilePlain, kMetafileEnhanced };

inline constexpr u64 kLargestDrawnMetafile = 64u << 20;
inline constexpr u64 kLargestConverterMemory = 512u << 20;

// Why a metafile was not drawn: a problem of its records, or of the
// drawing itself.
enum tMetafileDrawingProblem : int {
  kMetafileDrawn = 0,
  kMetafileTooLargeToDraw = 100,  // more bytes than kLargestDrawnMetafile
  kMetafileNotConverted,          // the converter refused the records
  kMetafileNotDrawn,              // the SVG did not draw, or no memory
};

// Draws the metafile `bytes` (a plain one with or without its placeable
// header, or an enhanced one) into a new pixmap, one reference the
// caller's, as large as fits `width` x `height` at the picture's aspect
// ratio, where `aspect` (width / height) is the caller's when positive and
// else the converter's. Answers kMetafileDrawn, or a tMetafileProblem or
// tMetafileDrawingProblem, with *out null.
int drawMetafile(const std::string& bytes, tMetafileKind kind, double aspect, u32 width, u32 height, u32 mostRecords,
                 IPixmap** out);

// The box of `width` x `height` that a picture of `aspect` fills, each
// side at least 1.
void fitAspect(double aspect, u32 width, u32 height, u32* fittedWidth, u32* fittedHeight);

#endif  // METAFILE_RENDERER_H

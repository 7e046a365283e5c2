// The canvas rows that decoding a JNG or MNG file up to its first frame may
// ask for, from one walk through its chunks: what bounds the work of a file
// whose frames never cover the canvas (MNGPixmap.h), by what the file
// draws rather than by the canvas size it declares.

#ifndef MNG_ROW_BUDGET_H
#define MNG_ROW_BUDGET_H

#include "OrvanTypes.h"

class IDataStream;

// The requests of one canvas row that a row the file draws may cause
// (interlace passes, blending, progressive scans).
constexpr unsigned kRowRequestsPerDrawnRow = 8;

// kRowRequestsPerDrawnRow for each row that one walk through the chunks of
// `stream` draws: the whole canvas once for the first background and once
// for each chunk that can clear or show it (FRAM, BACK, SHOW, PAST, CLON,
// MAGN), and each image's rows (IHDR, JHDR, BASI) up to the canvas height.
// The canvas height is the first header chunk's (MHDR, IHDR or JHDR). A
// loop's later turns draw what its first did, so they add nothing: a first
// frame that only they would complete is not reached. 0 when the chunks do
// not start with a header chunk; the sum saturates.
u64 mngRowBudget(IDataStream* stream);

#endif  // MNG_ROW_BUDGET_H

// g_extMatCoeff: the colour matrix (CVideoPixmap::initialize) with which
// the video readers turn decoded BT.601 samples (Y 16 to 235, Cb and Cr 16
// to 240) into RGB: the MPEG reader's planes and raw YUV frames.

#ifndef VIDEO_STORE_EXT_MAT_COEFF_H
#define VIDEO_STORE_EXT_MAT_COEFF_H

extern const double g_extMatCoeff[12];

#endif  // VIDEO_STORE_EXT_MAT_COEFF_H

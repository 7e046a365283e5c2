// Conversion of one CMYK or Lab pixel to RGB through 17 x 17 x 17 lookup
// tables with trilinear interpolation, used wherever the system shows a CMYK
// or Lab image without colour management.
//
// Node n of a table axis stands for the input value 16 n (node 16 for 256,
// the end of the scale); an input byte c falls between nodes c / 16 and
// c / 16 + 1 with the fraction c mod 16. The tables are constant.

#ifndef UPM_COLOR_CONVERSION_H
#define UPM_COLOR_CONVERSION_H

#include "OrvanTypes.h"

// Colour models of colorConvertPixelToRGB.
constexpr int kupmModelCMYK = 4;
constexpr int kupmModelLab = 5;

// scale_Map[w][v] = floor(v x w / 16): a byte weighted by w sixteenths.
extern const unsigned char (&scale_Map)[17][256];
// [cyan / 16][magenta / 16][yellow / 16] -> red, green, blue (ink 0 = none).
extern const unsigned char cmy_Map[17][17][17][3];
// [L / 16][a / 16][b / 16] -> red, green, blue; a and b are offset by 128.
extern const unsigned char lab_Map[17][17][17][3];
// Multiplier of the RGB of CMY for the black ink K: 255 without black, 0 at
// full black.
extern const unsigned char k_Map[256];

extern "C" {

// Interpolates `table` at the three input bytes, one axis after the other
// (third, second, first), each step flooring through `scale`; the result is
// at most a few levels below the exact interpolation.
void convertPixel3D(const unsigned char in[3], const unsigned char table[17][17][17][3],
                    const unsigned char scale[17][256], unsigned char out[3]);

// Model 4 converts a CMYK pixel (4 bytes, 255 = full ink), model 5 a Lab
// pixel (3 bytes, a and b offset by 128), into red, green, blue (3 bytes).
// `in` and `out` may be the same buffer. Any other model leaves `out`
// untouched. Returns 0.
int colorConvertPixelToRGB(int model, const char* in, char* out);

}  // extern "C"

#endif  // UPM_COLOR_CONVERSION_H

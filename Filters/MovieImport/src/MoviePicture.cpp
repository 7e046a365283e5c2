// Frames into thumbnails and previews (MoviePicture.h).

#include "MoviePicture.h"

#include <algorithm>
#include <cmath>

unsigned quarterTurnsOfDisplayMatrix(const tMovieCalls& ff, const int32_t* matrix) {
  if (!matrix) return 0;
  // The matrix turns counter-clockwise; showing it upright turns back.
  double degrees = -std::round(ff.av_display_rotation_get(matrix));
  if (std::isnan(degrees)) return 0;
  degrees -= 360 * std::floor(degrees / 360 + 0.9 / 360);
  return unsigned(std::lround(degrees / 90)) % 4;
}

void fittedSize(double width, double height, unsigned quarterTurns, u32 longest, u32* outWidth, u32* outHeight) {
  if (quarterTurns % 2) std::swap(width, height);
  const double longer = std::max(width, height);
  const double scale = longest && longer > longest ? longest / longer : 1.0;
  *outWidth = u32(std::max(1.0, std::round(width * scale)));
  *outHeight = u32(std::max(1.0, std::round(height * scale)));
}

bool pictureOfFrame(const tMovieCalls& ff, const AVFrame& frame, AVRational pixelAspect, unsigned quarterTurns,
                    u32 longest, tMoviePicture* picture) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  double displayWidth = frame.width;
  if (pixelAspect.num > 0 && pixelAspect.den > 0) displayWidth = displayWidth * pixelAspect.num / pixelAspect.den;
  u32 width = 0, height = 0;
  fittedSize(displayWidth, frame.height, quarterTurns, longest, &width, &height);
  // Scaled as the frame lies, turned after.
  if (quarterTurns % 2) std::swap(width, height);
  SwsContext* scaler = ff.sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), int(width),
                                         int(height), AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  tMoviePicture scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.rgb.resize(size_t(width) * height * 3);
  u8* const planes[4] = {scaled.rgb.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {int(width * 3), 0, 0, 0};
  const int rows = ff.sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
  ff.sws_freeContext(scaler);
  if (rows <= 0) return false;
  *picture = quarterTurns ? turnedPicture(scaled, quarterTurns) : std::move(scaled);
  return true;
}

tMoviePicture turnedPicture(const tMoviePicture& picture, unsigned quarterTurns) {
  quarterTurns %= 4;
  const u32 width = picture.width, height = picture.height;
  tMoviePicture turned;
  turned.width = quarterTurns % 2 ? height : width;
  turned.height = quarterTurns % 2 ? width : height;
  turned.rgb.resize(picture.rgb.size());
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Where the source pixel (x, y) lands after the turns clockwise.
      u32 tx = x, ty = y;
      switch (quarterTurns) {
        case 1:
          tx = height - 1 - y;
          ty = x;
          break;
        case 2:
          tx = width - 1 - x;
          ty = height - 1 - y;
          break;
        case 3:
          tx = y;
          ty = width - 1 - x;
          break;
        default:
          break;
      }
      const u8* from = &picture.rgb[(size_t(y) * width + x) * 3];
      std::copy(from, from + 3, &turned.rgb[(size_t(ty) * turned.width + tx) * 3]);
    }
  }
  return turned;
}

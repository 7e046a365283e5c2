// What both sides of a remote pixmap share (PixmapClient.h on the side
// that reads, PixmapServerMessageSink.h on the side that holds the
// pixels): the message codes and items, the transfer compressions, and
// the bounds every rectangle request is checked against.
//
// A rectangle request ('GPix') names its rectangle by edges (left < right
// <= width, top < bottom <= height) and the size and depth the rectangle
// is resized to before it travels; the server refuses, with error 6, any
// rectangle outside the pixmap and any requested map of kpxMaxMapBytes
// bytes or more, so that no request makes it read past its pixels or
// allocate what a client asks for.

#ifndef ASSET_STORE_MGR_PIXMAP_REMOTE_H
#define ASSET_STORE_MGR_PIXMAP_REMOTE_H

#include "FourCharCode.h"
#include "IPixmap.h"

// Client to server: the description, a rectangle, the ICC profile, the
// quality flag and a new one.
inline constexpr u32 kpxGetInfoCode = "GInf"_4cc;
inline constexpr u32 kpxGetPixelsCode = "GPix"_4cc;
inline constexpr u32 kpxGetProfileCode = "GPrf"_4cc;
inline constexpr u32 kpxGetQualityCode = "GQlt"_4cc;
inline constexpr u32 kpxSetQualityCode = "SQlt"_4cc;

// The description: depth, width, height, colour space (only for an
// IICCPixmap), quality, and the compressions the server offers.
inline constexpr u32 kpxDepthKey = "Dept"_4cc;
inline constexpr u32 kpxWidthKey = "Widt"_4cc;
inline constexpr u32 kpxHeightKey = "Heig"_4cc;
inline constexpr u32 kpxColorSpaceKey = "ClSp"_4cc;
inline constexpr u32 kpxQualityKey = "Qual"_4cc;
inline constexpr u32 kpxCompressionKey = "Comp"_4cc;
// A rectangle request: its edges and rotation (with the size, depth and
// compression keys above); the answer's pixels; the profile's bytes.
inline constexpr u32 kpxLeftKey = "SLft"_4cc;
inline constexpr u32 kpxTopKey = "STop"_4cc;
inline constexpr u32 kpxRightKey = "SRgt"_4cc;
inline constexpr u32 kpxBottomKey = "SBtm"_4cc;
inline constexpr u32 kpxRotationKey = "DRot"_4cc;
inline constexpr u32 kpxPixelsKey = "PixD"_4cc;
inline constexpr u32 kpxProfileKey = "PrfD"_4cc;

// How a rectangle's pixels travel; the description's 'Comp' offers them
// as bits (kpxOfferZlib | kpxOfferJPEG, or kpxOfferJPEG alone).
enum tPixmapTransfer : unsigned {
  kpxTransferNone = 0,
  kpxTransferZlib = 1,
  kpxTransferJPEG = 2,
};
inline constexpr unsigned kpxOfferZlib = 1;
inline constexpr unsigned kpxOfferJPEG = 2;

// The JPEG quality of a rectangle sent as JPEG, and the zlib level of the
// server's codec.
inline constexpr int kpxJPEGQuality = 83;
inline constexpr int kpxZlibLevel = 9;

// The largest map a rectangle request may ask for, in bytes (exclusive).
inline constexpr u64 kpxMaxMapBytes = 64ull << 20;

// Whether `bits` is a depth of the pixel map (CPixelMap.h).
bool pxIsPixelMapDepth(unsigned bits);

// Whether rows of `bits` bits may travel as JPEG: 8-bit gray and 24-bit
// colour, the maps a JPEG stream gives back as they were sent. Every
// other depth travels through zlib or plain.
bool pxTravelsAsJPEG(unsigned bits);

// Whether a pixmap of `colorSpace` refuses the interface `iid`: one with a
// colour space is only an IICCPixmap, one without only an IPixmap.
bool pxRefusesInterface(const _GUID& iid, tICCColorSpace colorSpace);

#endif  // ASSET_STORE_MGR_PIXMAP_REMOTE_H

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

#include "COrvanTarget.h"
#include "FourCharCode.h"
#include "IPixmap.h"
#include "common/ComponentCalls.h"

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

// The IPixmap and IICCPixmap parts that both pixmap objects (PixmapServer.h
// and PixmapClient.h) have, declared in the class body and defined in its
// source. They forward to the outer object's getInfo(depth, width, height,
// colour space or null), getPixelsInRect, getQuality, setQuality and the
// profile operations of the same names; releaseProfileDataPtr does
// nothing, the profile being held until the object goes.
#define PX_DECLARE_PIXMAP_PARTS()                                                                                \
  ORVAN_BEGIN_INTERFACE_PART(IPixmap, IPixmap)                                                                   \
  tResultCode getInfo(unsigned* depth, unsigned* width, unsigned* height) override;                              \
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, \
                              void* buffer) override;                                                            \
  tResultCode getQuality(int* quality) override;                                                                 \
  tResultCode setQuality(int quality) override;                                                                  \
  ORVAN_END_INTERFACE_PART(IPixmap)                                                                              \
  ORVAN_BEGIN_INTERFACE_PART(IICCPixmap, IICCPixmap)                                                             \
  tResultCode getProfileSize(unsigned* size) override;                                                           \
  tResultCode getProfileData(void* buffer, unsigned size) override;                                              \
  tResultCode getProfileDataPtr(const unsigned char** data) override;                                            \
  tResultCode releaseProfileDataPtr() override;                                                                  \
  tResultCode getInfo(unsigned* depth, unsigned* width, unsigned* height, tICCColorSpace* colorSpace) override;  \
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, \
                              void* buffer) override;                                                            \
  ORVAN_END_INTERFACE_PART(IICCPixmap)

#define PX_IMPLEMENT_PIXMAP_PARTS(Class)                                                                          \
  tResultCode Class::XIPixmap::getInfo(unsigned* depth, unsigned* width, unsigned* height) {                      \
    ORVAN_METHOD_PROLOGUE(Class, IPixmap);                                                                        \
    return comResultOf(pThis->getInfo(depth, width, height, nullptr));                                            \
  }                                                                                                               \
  GDB_FORWARD_PART(Class, IPixmap, getPixelsInRect,                                                               \
                   (unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, void* buffer), \
                   (left, top, right, bottom, bufferSize, buffer))                                                \
  GDB_FORWARD_PART(Class, IPixmap, getQuality, (int* quality), (quality))                                         \
  GDB_FORWARD_PART(Class, IPixmap, setQuality, (int quality), (quality))                                          \
  GDB_FORWARD_PART(Class, IICCPixmap, getProfileSize, (unsigned* size), (size))                                   \
  GDB_FORWARD_PART(Class, IICCPixmap, getProfileData, (void* buffer, unsigned size), (buffer, size))              \
  GDB_FORWARD_PART(Class, IICCPixmap, getProfileDataPtr, (const unsigned char** data), (data))                    \
  tResultCode Class::XIICCPixmap::releaseProfileDataPtr() { return kcomSuccess; }                                 \
  GDB_FORWARD_PART(Class, IICCPixmap, getInfo,                                                                    \
                   (unsigned* depth, unsigned* width, unsigned* height, tICCColorSpace* colorSpace),              \
                   (depth, width, height, colorSpace))                                                            \
  GDB_FORWARD_PART(Class, IICCPixmap, getPixelsInRect,                                                            \
                   (unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize, void* buffer), \
                   (left, top, right, bottom, bufferSize, buffer))

#endif  // ASSET_STORE_MGR_PIXMAP_REMOTE_H

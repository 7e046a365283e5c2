// The watermark processor's parameter object: whether and where an image
// and a text watermark are stamped, the text's font and the process
// identifier the text may quote. It has three forms: a parameter string
// (Key=value items separated by blanks or tabs, keys ignoring case, as the
// pixel converter's; here a value may be quoted to hold blanks), an options
// pack (the preferences and IAssetProcessor::processAsset), and the object.
//
// The class has the pixel converter's class name; it lives in a namespace
// of its own, since the module links the converter's units for the shared
// readers of parameter values.
//
// Strings and packs come from users and stored preferences: any text gives
// parsed settings or a refusal (error 51012 naming the key), never a crash.

#ifndef WATERMARKSTAMPER_WATERMARK_PARAMETERS_H
#define WATERMARKSTAMPER_WATERMARK_PARAMETERS_H

#include <string>
#include <string_view>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IPixmap.h"
#include "OrvanTypes.h"
#include "TextFont.h"

// Error of the module for an unusable parameter, source format or pixel
// depth; the message parameter names the key or the cause.
constexpr int kWatermarkError = 51012;

namespace watermark {

// Scale flags of the image watermark.
enum : u32 { kScaleImage = 1, kScaleEnlargeOnly = 2, kScaleShortEdge = 4 };

class CParameters {
 public:
  explicit CParameters(IAssetStoreMgr* manager);
  // reset, then initFromIPackSDK(pack).
  CParameters(IAssetStoreMgr* manager, IPackSDK* pack);
  CParameters(const CParameters&) = default;
  CParameters& operator=(const CParameters&) = default;
  virtual ~CParameters() = default;

  // Every setting back to its default; the manager stays.
  virtual void reset();
  // The enabled parts' items in their fixed order, then ProcessID when set;
  // texts in double quotes. Returns 1.
  virtual int getAsString(CXString* out) const;
  // The same as a new NUL-terminated UTF-16 copy for the caller to free
  // with uStringDispose: 1, or 0 (error 1000).
  virtual int getAsUString(unsigned short** out) const;
  // Resets, then reads every item of `text`. 1, or 0 when an item was
  // refused (error 51012 naming its key, one per item); the other items
  // still apply, but the positions, colour and style then keep their
  // defaults.
  virtual int initFromString(const CXString& text);
  // Resets, then reads the pack's keys that are present. Always 1; a null
  // pack leaves the defaults.
  virtual int initFromIPackSDK(IPackSDK* pack);
  // Writes the settings into `pack`; 0 at the first failing put. With
  // `embedImage` the image file's pixels go in as 'WImg' in place of its
  // path.
  virtual int saveToIPackSDK(int embedImage, IPackSDK* pack) const;
  // Column 0 left, 1 centre, 2 right and row 0 top, 1 middle, 2 bottom of
  // the grid positions; a position outside the grid is the centre for the
  // image and the bottom right for the text.
  virtual u32 getTextHPos() const;
  virtual u32 getTextVPos() const;
  virtual u32 getImageHPos() const;
  virtual u32 getImageVPos() const;
  // The embedded image ('WImg') as a pixmap with one reference; 0 without
  // one or when its pack is incomplete.
  virtual int getImagePixmap(IPixmap** out) const;

  // The image of the 'WImg' pack for `path`'s pixels; 0 when the file
  // cannot be read as a pixmap.
  int saveImageToIPackSDK(IPack* pack) const;

  int m_imageEnabled;
  CXString m_imagePath;
  CInterfacePtr<IPack> m_imagePack;
  u32 m_imageOpacity;  // percent
  u32 m_scaleFlags;
  u32 m_imagePosition;  // grid position, row by row from the top left
  int m_textEnabled;
  CXString m_textContent;
  u32 m_textOpacity;
  tTextPosition m_textPosition;
  CTextFont m_font;
  int m_fitImageSize;
  CXString m_processID;
  CInterfacePtr<IAssetStoreMgr> m_manager;

 private:
  struct tReading;
  // Applies one item of a parameter string; false when its value is
  // refused.
  bool applyItem(int key, std::string_view value, tReading* reading);
  void readFontPack(IPack* fontPack);
  void readFontData(IPack* pack);
};

}  // namespace watermark

#endif  // WATERMARKSTAMPER_WATERMARK_PARAMETERS_H

// COpenXMLPresentationProcParams: the settings of one run of the Office
// Open XML presentation processor (which presentation to build, which
// sources it takes, where linked media go, how pictures sit on their
// slides and which masters slides take), read from and written to a
// parameter string and a parameter pack ('Parm' for the string, 'PixC' for
// the pixel converter's own pack).
//
// The string form: items "Key=value" or bare flag keys separated by
// blanks; keys ignore case; a key ends at "=" or a blank; text values may
// be quoted; the pixel-conversion text is carried in braces.

#ifndef OOXML_STORE_OPEN_XML_PRESENTATION_PROCESSOR_PARAMS_H
#define OOXML_STORE_OPEN_XML_PRESENTATION_PROCESSOR_PARAMS_H

#include <cstdint>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "OrvanTypes.h"

// The base library's default multibyte encoding of entry names.
constexpr u32 kDefaultZipNameEncoding = 20200;

class COpenXMLPresentationProcParams {
 public:
  // Units of the margins.
  enum : u8 { kUnitFraction = 0, kUnitCentimetre = 1, kUnitInch = 3 };
  // Bits of the output flags.
  enum : u8 { kOutputSlideShow = 0x1, kOutputRelativePaths = 0x8, kOutputZip = 0x80 };
  // Bits of Layout.
  enum : u8 { kLayoutImageMaster = 0x1, kLayoutLastSlide = 0x8, kLayoutSlideMaster = 0x10 };

  COpenXMLPresentationProcParams() { reset(); }
  // Copies every field; the pixel converter's pack is shared.
  COpenXMLPresentationProcParams(const COpenXMLPresentationProcParams&) = default;
  COpenXMLPresentationProcParams& operator=(const COpenXMLPresentationProcParams&) = default;
  virtual ~COpenXMLPresentationProcParams() = default;

  // Texts empty, flags off but scale down on, numbers 0, the default name
  // encoding, no pack.
  void reset();
  // Resets, turns scale down off (a string that does not name it means
  // off), then reads every item. With `validate`, the use of a media
  // folder is dropped when there is no folder name to use. 1, or 0 when a
  // number item held no number (the items read before it stay).
  int initFromString(const CXString& text, int validate);
  // Empties `out` and writes the encoding, then every item that differs
  // from "off", in a fixed order. 1, or 0 for a null out.
  int getAsString(CXString* out) const;
  // The same as a new UTF-16 copy that the caller frees with
  // uStringDispose: 1, or 0.
  int getAsUString(unsigned short** out) const;
  // Resets, then reads 'Parm' (the string) and 'PixC' (the converter's
  // pack) where the pack has them. A null pack gives 1 with the defaults;
  // 0 when a present item cannot be read.
  int initFromPack(IPack* pack, int validate);
  int initFromPackSDK(IPackSDK* pack, int validate);
  // The string into 'Parm', a held converter pack into 'PixC'. A null pack
  // gives 1; 0 when a step fails.
  int saveToPack(IPack* pack) const;
  int saveToPackSDK(IPackSDK* pack) const;

  // A number with an optional unit suffix: "%" (a fraction, exact),
  // "in" (inch) or "cm" (centimetre), ignoring case. `unit` may be null.
  // 1, or 0 when the rest is no number or `value` is null.
  static int extractSizeFromString(const CXString& text, double* value, u8* unit);

  // The output flags in force: the ZIP and relative-path bits only when
  // ZIP output is possible (ZIP, RelPaths and a linking insert mode).
  u8 effectiveOutput() const;
  bool zipOutput() const { return (effectiveOutput() & kOutputZip) != 0; }
  // The media folder name, empty when there is none: MediaDir (with
  // FileName behind when MDirAndName is set) while linking into a folder.
  CXString mediaFolderName() const;

  CXString m_fileName;
  u32 m_presentations;
  u32 m_firstPage;
  CXString m_mediaDir;
  u32 m_mediaDirAndName;
  u8 m_insertMode;
  u32 m_scaleDown;
  u32 m_scaleUp;
  u32 m_preprocess;
  CXString m_pixelConversion;
  CInterfacePtr<IPackSDK> m_converterPack;
  int8_t m_horizontal;
  int8_t m_vertical;
  double m_left;
  double m_right;
  double m_top;
  double m_bottom;
  u8 m_marginUnit;
  u8 m_output;
  u8 m_layout;
  CXString m_imageMaster;
  CXString m_slideMaster;
  int32 m_useMediaDir;
  u32 m_zipEncoding;

 private:
  int readItem(const CXString& text, u32* at);
};

#endif  // OOXML_STORE_OPEN_XML_PRESENTATION_PROCESSOR_PARAMS_H

// CFontImport: the filter plug-in of font files (FontImport): TrueType
// (.ttf), OpenType (.otf), Windows bitmap fonts (.fon) and PostScript
// Type 1 fonts (.pfb). It sets the font's names, copyright, maker,
// designer, description and licence texts, and a thumbnail of a sample
// text drawn in the font (CTextPixmap.h); the preview is the same sample at
// the configured size. Its settings (CFontImportParameters.h) are one
// record pack in its options. It never writes into files.

#ifndef FONT_IMPORT_H
#define FONT_IMPORT_H

#include <memory>

#include "COrvanObjectFactory.h"
#include "FilterModule.h"

class CFontFormatParameters;
class CFontImportParameters;
struct CFontProperties;
class CFontReader;
class IAssetAccess;
class IAssetInformation;
class IPixmap;

// The key of the settings' option value.
// {FA6699E8-C25B-4FC8-A089-EF73A10889CD}
inline constexpr _GUID OID_FONT_IMPORT_SETTINGS = {
    0xFA6699E8, 0xC25B, 0x4FC8, {0xA0, 0x89, 0xEF, 0x73, 0xA1, 0x08, 0x89, 0xCD}};

class CFontImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CFontImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {BA393770-8A24-48E1-9596-3DEDCD369219}
  static constexpr _GUID guid = {0xBA393770, 0x8A24, 0x48E1, {0x95, 0x96, 0x3D, 0xED, 0xCD, 0x36, 0x92, 0x19}};

  // The formats, by their row in the format table.
  enum tFormat : unsigned { kTrueType = 0, kOpenType = 1, kWindowsFont = 2, kType1 = 3, kFontMetrics = 4 };

  CFontImport();

  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // 1: no setup, as no user interface can be shown here.
  tResultCode hasSetup(unsigned formatIndex) override;
  // kcomFailure: there is no setup dialog.
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  // 1 for every format.
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;
  // The file format, and when the font opens its texts and thumbnail: 0,
  // also for a font that does not open; kcomFailure without an asset or
  // information, or for a file that is not of the format.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // The sample at the configured size, whatever `width` and `height` ask:
  // 0, kcomNotImplemented for a type other than IID_IPixmap (the file is
  // not read), kcomFailure when the font cannot be read or drawn.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Whether the asset is a font of the format.
  static bool quickTest(IAssetAccess* asset, unsigned formatIndex);
  // The reader of the format, initialised on the asset; null when the font
  // does not open.
  static std::unique_ptr<CFontReader> openReader(IAssetAccess* asset, unsigned formatIndex);
  // The format's sample drawn in the reader's font: at `size` > 0 a
  // thumbnail `size` pixels wide, otherwise at the configured font size in
  // the size it needs. 1 with one reference in *out, or 0.
  int getPixmap(CFontReader* reader, unsigned formatIndex, int size, IPixmap** out);

  // The settings stored in the options, into `parameters` (kept as they
  // were when none are stored or they cannot be read); false only without
  // `parameters`.
  bool loadSettings(CFontImportParameters* parameters);
  // The format's settings, the defaults when none are stored.
  void loadFormatSettings(unsigned formatIndex, CFontFormatParameters* out);
  // Stores the settings in the options; whether they were stored.
  bool saveSettings(const CFontImportParameters& parameters);

 protected:
  ~CFontImport() override = default;

 private:
  // The font's texts, but its format name, into their fields.
  void setProperties(const CFontProperties& font, IAssetInformation* info);
  // The drawn sample as the thumbnail, when the information takes one:
  // false when the font cannot be drawn.
  bool setThumbnail(CFontReader* reader, unsigned formatIndex, IAssetInformation* info);
};

#endif  // FONT_IMPORT_H

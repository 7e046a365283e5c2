// What the served tests read of VelmoraSearch's output: its lines, and the
// thumbnails a contact sheet shows, each with whether its picture is more
// than one colour.

#ifndef VELMORA_TOOL_TESTS_SERVED_SHEET_H
#define VELMORA_TOOL_TESTS_SERVED_SHEET_H

#include <string>
#include <vector>

#include "OrvanTypes.h"
#include "ProgramRuns.h"

class ServedInstance;

// A thumbnail file's pixels: RGB for a JPEG file, RGBA for a PNG file.
struct tDecodedImage {
  unsigned width = 0, height = 0, channels = 0;
  std::vector<u8> pixels;
};

// The JPEG file, or the PNG file when `path` ends in ".png", decoded
// (libjpeg-turbo, libpng); empty when it does not decode.
tDecodedImage decodedImage(const std::string& path);

// The lines of `text`.
std::vector<std::string> textLines(const std::string& text);

// One image of a contact sheet: the record's name as the image's text,
// and whether its thumbnail decodes into pixels that are not all the same.
struct tSheetPicture {
  std::string name;
  bool varies = false;
  std::string file;  // the thumbnail's path
};

// The images of the sheet `sheet`, whose thumbnails' paths are relative
// to `root`, in the sheet's order.
std::vector<tSheetPicture> sheetPictures(const std::string& sheet, const std::string& root);

// VelmoraSearch's thumbnails (in "<root>/thumbnails") and contact sheet
// ("<root>/sheet.html", sheetOf) of the records `query` finds in the
// instance's catalog.
tToolRun writeSheet(const ServedInstance& instance, const std::string& query);
std::string sheetOf(const ServedInstance& instance);

// What headless Chromium makes of a sheet: whether it started (skipped
// where it is not installed or cannot start), whether every image of the
// sheet decoded, and its page as it dumped it or why it did not start.
struct tSheetInBrowser {
  bool opened = false;
  bool loaded = false;
  std::string output;
};

// Opens a copy of `sheet` beside it, in a profile folder in `root`, that
// reports once loaded whether every image decoded.
tSheetInBrowser openSheetInChromium(const std::string& sheet, const std::string& root);

#endif  // VELMORA_TOOL_TESTS_SERVED_SHEET_H

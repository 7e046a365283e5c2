// What the served tests read of VelmoraSearch's output: its lines, and the
// thumbnails a contact sheet shows, each with whether its picture is more
// than one colour.

#ifndef VELMORA_TOOL_TESTS_SERVED_SHEET_H
#define VELMORA_TOOL_TESTS_SERVED_SHEET_H

#include <string>
#include <vector>

// The lines of `text`.
std::vector<std::string> textLines(const std::string& text);

// One image of a contact sheet: the record's name as the image's text,
// and whether its JPEG thumbnail decodes into pixels that are not all the
// same.
struct tSheetPicture {
  std::string name;
  bool varies = false;
};

// The images of the sheet `sheet`, whose thumbnails' paths are relative
// to `root`, in the sheet's order.
std::vector<tSheetPicture> sheetPictures(const std::string& sheet, const std::string& root);

#endif  // VELMORA_TOOL_TESTS_SERVED_SHEET_H

// What VelmoraSearch shows of the records a search found: each record's
// folder path with its name, or the values of fields the user names as a
// tab-separated table, and the records' stored thumbnails as image files
// with a contact sheet page over them.

#ifndef VELMORA_COMPONENTS_TOOLS_SEARCH_OUTPUT_H
#define VELMORA_COMPONENTS_TOOLS_SEARCH_OUTPUT_H

#include <string>
#include <vector>

class CRecordItemCollection;

struct tSearchOutput {
  // Field names as the user's language names them (letter case ignored);
  // none prints the records' paths.
  std::vector<std::string> fields;
  // The folder of the thumbnails, or empty; with a sheet and no folder,
  // "<sheet name without .html>_thumbnails" beside the sheet.
  std::string thumbnails;
  // The contact sheet's file, or empty.
  std::string sheet;
};

// Splits "a,b,c" into the field names (blanks around a name dropped).
std::vector<std::string> searchFieldNames(const std::string& list);

// Prints the found records of `records` in the order of their paths: by
// default "<count> found" and one path a line; with fields a first line
// naming the columns and one line of values per record (tab-separated;
// a tab, line break or backslash inside a value written as \t, \n, \r or
// \\; empty where a record has no value; dates as YYYY-MM-DDTHH:MM:SS in
// local time). Writes each record's thumbnail as "<record ID>.jpg", or
// ".png" when it holds transparency, and the sheet, when asked. The
// records are read a run at a time, in frames of the collection, with the
// fields the output needs; only what each one prints is kept until all are
// in order, and a record deleted since the search is not listed. 1, or 0
// with a message on standard error.
int printFoundRecords(CRecordItemCollection* records, const tSearchOutput& output);

#endif  // VELMORA_COMPONENTS_TOOLS_SEARCH_OUTPUT_H

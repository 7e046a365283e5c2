// exiftool, the independent reader the XMP filter's tests compare with:
// what other software sees in a packet or side-car.

#ifndef XMP_IMPORT_TESTS_XMP_EXIFTOOL_H
#define XMP_IMPORT_TESTS_XMP_EXIFTOOL_H

#include <map>
#include <string>

// Per file name, the tags exiftool reads ("XMP-dc:Title", group 1) with
// their values, numbers as numbers and lists joined by CR, from the file
// or the side-cars (extension xmp) of the folder `target`.
typedef std::map<std::string, std::map<std::string, std::string>> tExiftoolValues;
tExiftoolValues exiftoolValues(const std::string& target);

// The values of the one file `path`.
std::map<std::string, std::string> exiftoolValuesOf(const std::string& path);

// Runs exiftool with the arguments in `argumentFile` (one a line).
void exiftoolRun(const std::string& argumentFile);

#endif  // XMP_IMPORT_TESTS_XMP_EXIFTOOL_H

// Setting and reading the text fields of an asset's information the way
// stores and filters do: an empty text is no value, and a field the
// information does not take is passed over, so neither counts as a
// failure. A text that stands for a list (keywords, owners) holds one item
// a line.

#ifndef ASSET_INFORMATION_TEXT_H
#define ASSET_INFORMATION_TEXT_H

#include <vector>

#include "IUnknown.h"

class CXString;
class IAssetInformation;

// Sets `field` to `text` when the text is not empty and canSetFieldValue
// allows it. 1 when nothing was to be set, else whether setting succeeded
// (a failing canSetFieldValue is a failure).
int setFieldStringValue(IAssetInformation* information, const _GUID& field, const CXString& text);

// The field's text (empty for a null one); 0 when the information fails.
int getFieldStringValue(IAssetInformation* information, const _GUID& field, CXString* text);

// The items of a list text: the pieces between CR and LF characters,
// without empty ones.
std::vector<CXString> listItemsOfText(const CXString& text);

// Tells the cataloger what went wrong reading a file that the reader
// recognised as its kind ("PDF: the cross-reference table is damaged at
// byte 18,233"): the record is still made, the problem is kept in its
// Read problems field and the tool reports it as a warning of the file.
// Each call adds one problem. 1 when the information took it.
int reportReadProblem(IAssetInformation* information, const CXString& problem);

#endif  // ASSET_INFORMATION_TEXT_H

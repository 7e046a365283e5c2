// The document properties of a compound file as field values: the summary
// information, the document summary information and the user-defined
// properties (CompDocReader.h) set through the filter's setFieldString,
// which sets no empty text and no field the information refuses; dates,
// counts and flags only where the file holds them.
//
// Texts of the module's string resources: 400 and 401 yes and no, 402 a
// number of minutes (one "%s" argument) and 403 one minute, 404 to 408 the
// security levels 0, 1, 2, 4 and 8.

#ifndef DOCUMENT_PROPERTIES_H
#define DOCUMENT_PROPERTIES_H

#include "CListOf.h"
#include "CXString.h"
#include "CompDocReader.h"

class CFilterModule;
class IAssetInformation;
class IOptions;

void setSummaryInfo(CFilterModule& filter, const tSummaryInfo& values, IAssetInformation* info);
void setDocSummaryInfo(CFilterModule& filter, const tDocSummaryInfo& values, IAssetInformation* info);
// One text, a line "name : value" a property joined by "\r", into `field`.
void setUserDefinedInfo(CFilterModule& filter, CListOf<CUserProperty>& list, const _GUID& field,
                        IAssetInformation* info);
// The summary information's thumbnail into `field`, unless the options'
// thumbnail size is negative: 1 when one was handed to the information.
int setThumbnail(IOptions* options, CCompDocReader& reader, const _GUID& field, IAssetInformation* info);

// Every comma becomes "\r" and the blanks, commas, tabs and line ends
// after it go: "a, b,,c" gives the lines a, b and c. Returns 1.
int commaToLinebreaks(const CXString& in, CXString* out);
// The text of a security level; 0 for a level without one.
int getSecurityString(int value, CXString* text);

#endif  // DOCUMENT_PROPERTIES_H

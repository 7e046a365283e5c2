// The plug-in's texts (OoxmlModuleStrings.h), from the module's resources.

#include "OoxmlModuleStrings.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kWordProcessingString = 212;
constexpr unsigned kSpreadsheetString = 213;
constexpr unsigned kPresentationString = 214;
constexpr unsigned kXPSString = 210;
constexpr unsigned kOtherKindString = 160;
constexpr unsigned kImageString = 151;
constexpr unsigned kVideoString = 153;
constexpr unsigned kAudioString = 154;
constexpr unsigned kOtherMediaString = 155;
constexpr int kOutOfMemory = 1000;

unsigned kindString(int kind) {
  switch (kind) {
    case kOXMLKindWordDocument:
    case kOXMLKindWordTemplate:
      return kWordProcessingString;
    case kOXMLKindWorkbook:
    case kOXMLKindWorkbookTemplate:
    case kOXMLKindSheet:
      return kSpreadsheetString;
    case kOXMLKindPresentation:
    case kOXMLKindPresentationTemplate:
    case kOXMLKindSlideShow:
    case kOXMLKindSlide:
      return kPresentationString;
    case kOXMLKindXPSDocument:
    case kOXMLKindXPSPage:
      return kXPSString;
    default:
      return kOtherKindString;
  }
}

}  // namespace

CXString ooxmlModuleString(unsigned id) {
  return getModuleString(id, getModuleDefaultLanguage());
}

CXString ooxmlKindName(int kind) { return ooxmlModuleString(kindString(kind)); }

CXString ooxmlMediaWord(tOXMLMediaType type) {
  switch (type) {
    case kOXMLMediaImage:
      return ooxmlModuleString(kImageString);
    case kOXMLMediaVideo:
      return ooxmlModuleString(kVideoString);
    case kOXMLMediaAudio:
      return ooxmlModuleString(kAudioString);
    default:
      return ooxmlModuleString(kOtherMediaString);
  }
}

tResultCode ooxmlOutOfMemory() {
  uerNoError(kOutOfMemory);
  return kcomFailure;
}

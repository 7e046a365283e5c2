// The server address setting (QuarkDDSSettings.h).

#include "QuarkDDSSettings.h"

#include "CXString.h"
#include "InterfaceQueries.h"
#include "intf_IOptions.h"

// Asks for the option's presence before its text; `address` is emptied first, so on each early
// return the caller holds an empty address, not an old one.
void loadSettings(IOptions* options, CXString* address) {
  *address = CXString();
  int has = 0;
  if (!options || options->optionHasValue(OID_QUARK_DDS_ADDRESS, &has) != kcomSuccess || !has) return;
  CXString text;
  if (takeText([&](unsigned short** units) { return options->getOptionStringValue(OID_QUARK_DDS_ADDRESS, units); },
               &text)) {
    *address = text;
  }
}

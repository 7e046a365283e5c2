// The document server's address as the plug-in's components read it from
// the options the managers give them: a host, optionally ":" and a port.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_SETTINGS_H
#define QUARK_SERVER_STORE_QUARK_DDS_SETTINGS_H

#include "OrvanGUID.h"

class CXString;
class IOptions;

// {DA1F0269-5614-4D18-AEC9-67F1A1EE5513}
inline constexpr _GUID OID_QUARK_DDS_ADDRESS = {
    0xDA1F0269, 0x5614, 0x4D18, {0xAE, 0xC9, 0x67, 0xF1, 0xA1, 0xEE, 0x55, 0x13}};

// The text option OID_QUARK_DDS_ADDRESS of `options`; empty when there are
// no options, the option has no value or cannot be read.
void loadSettings(IOptions* options, CXString* address);

#endif  // QUARK_SERVER_STORE_QUARK_DDS_SETTINGS_H

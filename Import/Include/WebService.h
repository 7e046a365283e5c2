// The web service of a catalog server (Core/VelmoraWeb): the module of
// lib/ServerModules whose object serves the server port's HTTPS requests
// (IHTTPService.h), the web page and the JSON API of the served catalogs.
// The server host creates it by class ID and registers it with its
// connection manager (IHTTPServices); a host without the module serves no
// web page.

#ifndef WEB_SERVICE_H
#define WEB_SERVICE_H

#include "OrvanGUID.h"

// {A2B05C89-26D0-458E-83E6-254B4D20CA7C}
inline constexpr _GUID CLSID_CWebService = {
    0xA2B05C89, 0x26D0, 0x458E, {0x83, 0xE6, 0x25, 0x4B, 0x4D, 0x20, 0xCA, 0x7C}};

#endif  // WEB_SERVICE_H

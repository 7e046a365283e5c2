// Product information: which program the process is, recorded once by each
// executable early in its start-up and read by error reporting, the
// application folders, the preferences, the configuration files and the
// component framework. A process may run before it records it; every
// question about the product then answers 0.
//
// Each thread may also say for itself whether it may show user interface.

#ifndef UPD_PRODUCT_INFO_H
#define UPD_PRODUCT_INFO_H

#include "OrvanTypes.h"

class CXString;

// Product kinds (tProductInfo::productKind).
constexpr u16 kupdKindTarnisServer = 2132;
constexpr u16 kupdKindDesktopClient = 2133;
constexpr u16 kupdKindPellarClient = 2134;

struct tProductInfo {
  char productName[256];  // NUL-terminated, e.g. "VelmoraTool"
  u16 productKind;        // kupdKind...
  u8 spareFlagA;          // read by no deliverable
  u8 engineOpenFlag;      // read by the catalog engine when it opens catalogs
  u8 isServer;
  u8 isAnyClient;
  u8 spareFlagB;  // read by no deliverable
  u8 hasUI;       // the product may show user interface
  u8 isServerSide;
  u8 isMultiThreaded;  // chooses the component framework's threading model
};

extern "C" {

// Records a copy of `info` as the process's product information; returns 1.
int updSetInfo(const tProductInfo* info);
// Gives the process's record and whether it has been set; either pointer
// may be null. Returns 1.
int updGetInfo(tProductInfo** out, int* isSet);

// Each is 1 only when the record is set and says so: kind 2133, 2132, 2134,
// the server flag, the any-client flag, the name exactly "VelmoraTool".
int updProductIsClient();
int updProductIsTarnis();
int updProductIsPellar();
int updProductIsServer();
int updProductIsAnyClient();
int updProductIsVelmoraTool();
// Whether the process works on a server's behalf: the record is set and has
// the server or the server-side flag.
int updProductIsServerSide();
// The record's product kind, which peers are told of; 0 while none is set.
int updGetProductKind();

// Whether the calling thread may show user interface: the record's hasUI
// until some thread has chosen for itself (updSetThreadHasUI); from then on
// the calling thread's choice, or for threads without one the product's
// answer at the time of that first choice.
int updGetProductHasUI();
// Chooses whether the calling thread may show user interface; returns the
// thread's previous answer of updGetProductHasUI.
int updSetThreadHasUI(int hasUI);
// Gives the calling thread the product's current answer again, when threads
// choose for themselves; returns 1.
int updResetThreadHasUI();
// Forgets every thread's choice; answers come from the record again.
void updExit();

// The product version: "8.5.2" with dots, "852" without. Returns 1.
int updGetProductVersionString(int withDots, CXString* out);
// No registry path is available from this library: records error 2 and
// returns 0.
int updGetRegistryPath();

}  // extern "C"

#endif  // UPD_PRODUCT_INFO_H

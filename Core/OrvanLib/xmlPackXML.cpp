// The XML form of packs. Not provided yet: every call fails, recording
// "not implemented", and hands nothing out.

#include "xmlPackXML.h"

#include "uerErrors.h"

namespace {

int notImplemented() { return uerNoError(int(kcomNotImplemented)); }

}  // namespace

int xmlPackToXMLDataStream(unsigned char**, int, int, IDataStream*) { return notImplemented(); }
int xmlIPackToXMLDataStream(IPack*, int, int, IDataStream*) { return notImplemented(); }
int xmlPackToNode(unsigned char**, IDOMDocument*, IDOMNode**) { return notImplemented(); }
int xmlBufferToPack(const char*, int, unsigned char***) { return notImplemented(); }
int xmlDataStreamToPack(IDataStream*, unsigned char***) { return notImplemented(); }
int xmlNodeToPack(IDOMNode*, unsigned char***) { return notImplemented(); }

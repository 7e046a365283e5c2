// Plain functions that create the core objects of OrvanComponents (packs,
// records, ID lists, streams, queries, file references, memory pixmaps)
// through its components factory (IComponentsFactory.h).
//
// The factory is created by class ID on the first call and held until the
// process ends, so OrvanComponents must be registered with the component
// registry before the first object is made. While it cannot be created,
// every call records error 2009 with the parameter "OrvanComponents" and
// returns kcomFailure; the next call tries again. Otherwise each returns
// the result of the factory operation of the same name, and the new object
// arrives with one reference that the caller releases.

#ifndef COMS_COMPONENTS_FACTORY_H
#define COMS_COMPONENTS_FACTORY_H

#include "IComponentsFactory.h"

extern "C" {

// Makes sure that the factory is held: 0, or kcomFailure after recording
// error 2009. Calls on several threads at once create one factory.
tResultCode loadComponentsFactory();

tResultCode createPackInstance(IPack** out);
tResultCode createRecPackInstance(IPack** out);
tResultCode createListPackInstance(IPack** out);
tResultCode createPackInstanceByPointer(unsigned type, const unsigned char* data, int size, IPack** out);
// A record pack with one item per part of the template, the values
// following in the order of the parts (IComponentsFactory::createRecPackInstance).
tResultCode comsCreatePack(IPack** out, const tPackPart* parts, ...);
tResultCode createRecordInstance(IRecord** out);
tResultCode createFileRefInstance(IFileRef** out);
tResultCode createMemIDListInstance(IIDList** out);
tResultCode createMemIDListInstanceFromIDs(int* ids, unsigned count, IIDList** out);
tResultCode createUnsortedMemIDListInstance(IUnsortedIDList** out);
tResultCode createMemoryStreamInstance(IDataStream** out);
tResultCode createQueryInstance(IQuery** out);
tResultCode createComplexQueryInstance(IComplexQuery** out);
tResultCode createQueryInstanceFromPack(IPack* pack, IQuery** out);
tResultCode createFileStreamInstance(osFileSpec* path, int unused, int writable, IDataStream** out);
// A stream, for reading and writing, over a new temporary file of the
// process's own, which goes with the stream's last release; a file that
// cannot be opened is removed again.
tResultCode createTempFileStreamInstance(IDataStream** out);
tResultCode createSubStreamInstance(IDataStream* stream, unsigned long long offset, unsigned long long length,
                                    IDataStream** out);
tResultCode createMemoryPixmapInstance(IPixmap** out);
tResultCode createMemoryPixmapFromPackInstance(IPack* pack, unsigned maxWidth, unsigned maxHeight, int withAlpha,
                                               IPixmap** out);
tResultCode createMemoryPixmapInstanceFromJPEG(void* data, unsigned size, unsigned maxWidth, unsigned maxHeight,
                                               IPixmap** out);

}  // extern "C"

#endif  // COMS_COMPONENTS_FACTORY_H

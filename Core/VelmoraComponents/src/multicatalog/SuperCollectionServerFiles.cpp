// The saved lists and the server-side collection files of the
// multi-catalog collection's server sink (SuperCollectionServer.h). The
// files lie in the collections folder of the server or of the calling
// user; a name from the client that is no plain file name is refused
// before anything is deleted or written (CSuperCollectionLocal::
// collectionFileOf).

#include "IFileRef.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SinkRequestItems.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionServer.h"

namespace {

// Deletes the collection file `name` when it is there.
int deleteIfThere(int shared, const CXString& name) {
  CInterfacePtr<IFileRef> file;
  int exists = 0;
  return CSuperCollectionLocal::collectionFileOf(shared, 1, name, &file) && succeeded(file->fileExists(&exists)) &&
         (!exists || succeeded(file->deleteFile()));
}

}  // namespace

// ---- Saved lists

int CSuperCollectionServer::serveSave(const tMessage& message) {
  CXString name;
  int shared = 0, flags = 0;
  CInterfacePtr<IPack> set;
  return scStringOf(message.request, kscSetNameKey, &name) && scBoolOf(message.request, kscSharedKey, &shared) &&
         scLongOf(message.request, kscFlagKey, &flags) && save(name, shared, unsigned(flags), &set) &&
         scNewReply(message.reply) && succeeded((*message.reply)->putPack(kscSetPackKey, set));
}

int CSuperCollectionServer::serveLoad(const tMessage& message) {
  CXString name;
  return scStringOf(message.request, kscSetNameKey, &name) && load(name) && replyCount(message.reply);
}

int CSuperCollectionServer::serveLoadForServer(const tMessage& message) {
  CXString name;
  return scStringOf(message.request, kscSetNameKey, &name) && load(name) && scNewReply(message.reply);
}

// ---- Collection files

int CSuperCollectionServer::serveWriteCollectionFile(const tMessage& message) {
  CXString replaced, name;
  int shared = 0;
  if (!scStringOf(message.request, kscReplacedFileKey, &replaced) ||
      !scBoolOf(message.request, kscSharedKey, &shared)) {
    return 0;
  }
  if (!replaced.isEmpty() && !isPlainFileName(replaced)) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IFileRef> file;
  CInterfacePtr<IPack> settings;
  if (!createUniqueCollectionFile(shared, &file, &name)) return 0;
  if (!succeeded(createRecPackInstance(&settings)) || !saveRecordListToFile(file, settings)) {
    const CuerSilentScope silent;
    file->deleteFile();
    return 0;
  }
  // The file it replaces goes only once the new one is written, so that a
  // failed write loses nothing.
  if (!replaced.isEmpty()) {
    const CuerSilentScope silent;
    deleteIfThere(shared, replaced);
  }
  return scNewReply(message.reply) && succeeded((*message.reply)->putString(kscFileNameKey, name));
}

int CSuperCollectionServer::serveDeleteCollectionFile(const tMessage& message) {
  CXString name;
  int shared = 0;
  return scStringOf(message.request, kscFileNameKey, &name) && scBoolOf(message.request, kscSharedKey, &shared) &&
         deleteIfThere(shared, name);
}

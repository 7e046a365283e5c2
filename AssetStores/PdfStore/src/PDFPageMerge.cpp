// CPDFPageMerge (PDFPageMerge.h): registration, the single-asset step with
// its conversion and in-place extension, the collection run and the
// plug-in answers.

#include "PDFPageMerge.h"

#include <new>

#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixelAssetConvert.h"
#include "IProgressSDK.h"
#include "ModuleIdentity.h"
#include "PDFWriter.h"
#include "StreamDataHandles.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// Resource number of the display name that getUIName looks up in the language asked for.
constexpr unsigned kNameString = 106;
constexpr int kOutOfMemory = 1000;

const _GUID kProcessorCategories[] = {CATID_AssetStoreModule};

// Two result conventions meet in this code: interface calls return result codes and are tested
// with failed(), while int helpers such as copyStream, isPDFData and those below return nonzero
// for success. Mixing them up inverts a check.
bool failed(tResultCode result) { return comFailed(result); }


// A null `out` counts as success, so a caller of destinationInfo may leave out the texts it does
// not want.
int newText(const CXString& text, unsigned short** out) { return !out || text.getNewUString(out); }

// Clean-up whose failure is not the caller's error.
void deleteQuietly(IAssetAccess* asset) {
  // Null is accepted because callers pass pointers that may never have been filled, such as
  // `converted` for a source that was a PDF already.
  if (!asset) return;
  CuerSilentScope silent;
  asset->deleteAsset();
}

// The PDF file `name` of `container`; null when there is none or it is no
// PDF.
CInterfacePtr<IAssetAccess> findOutput(IAssetAccess* container, const CXString& name) {
  CInterfacePtr<IAssetAccess> found;
  unsigned short* units = nullptr;
  {
    // Not finding the name is the ordinary case for the first asset of a run, so the lookup is
    // kept silent. The scope ends before the PDF check.
    CuerSilentScope silent;
    if (name.getNewUString(&units) &&
        failed(container->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &found)))
      found = nullptr;
  }
  // Reached whether or not the lookup worked, so the name's copy is given back on both paths.
  uStringDispose(units);
  // A file of that name that is no PDF is reported like a missing one, which sends mergeAsset down
  // the creating path instead of the extending one.
  if (found && !CPDFDoc::isPDFData(found)) found = nullptr;
  return found;
}

// A document reader over an asset, released with its holder.
class CWriterHold {
 public:
  // A failed allocation leaves m_writer null instead of throwing. The error is recorded here, and
  // open() then returns 0.
  CWriterHold() : m_writer(new (std::nothrow) CPDFWriter) {
    if (!m_writer) uerNoError(kOutOfMemory);
  }
  ~CWriterHold() {
    // The writer is given up through its own release call, not with delete, so it must not be
    // deleted elsewhere either.
    if (m_writer) m_writer->ExternalRelease();
  }
  // A copy would hold the same writer and release it a second time.
  CWriterHold(const CWriterHold&) = delete;
  CWriterHold& operator=(const CWriterHold&) = delete;

  // Opens `asset` for reading; fails for an encrypted document, which the
  // writer cannot merge.
  int open(IAssetAccess* asset) { return m_writer && m_writer->initialize(asset, 0) && !m_writer->isCrypted(); }
  // There is no null check here, so use it only after open() has succeeded. The callers ensure
  // this by putting open() first in an && chain or returning when it fails.
  CPDFWriter* operator->() const { return m_writer; }

 private:
  CPDFWriter* const m_writer;
};

// The one-page document of page 1 of `source`: the content of a new file.
int writeFirstPage(IAssetAccess* source, IDataStream* out) {
  CWriterHold document;
  unsigned long long page = 0;
  // The order matters: open() makes the writer usable, getPageObjectID fills `page`, and only then
  // can writePage use it. The flush belongs to the result, so a page that cannot be flushed counts
  // as not written.
  return document.open(source) && document->getPageObjectID(1, &page) && document->writePage(page, out) &&
         !failed(out->flush());
}

// Replaces the bytes of `target` with those of `merged`. The old bytes are
// set aside first and written back when the copy fails half-way, so that
// a failure leaves the file as it was.
int replaceContents(IDataStream* target, IDataStream* merged) {
  // All that can fail without harm comes first: both sizes are read and the old bytes copied to
  // `saved` before `target` is written at all. A failure up to there returns with nothing to
  // restore.
  CInterfacePtr<IDataStream> saved;
  u64 oldSize = 0, newSize = 0;
  if (failed(target->getSize(&oldSize)) || failed(merged->getSize(&newSize)) ||
      failed(createTempFileStreamInstance(&saved)) || !saved || !copyStream(target, saved))
    return 0;
  // The copy runs over the old bytes from the start, and setSize then fixes the end. With 1200 old
  // and 900 new bytes, the 300 left behind the copy are cut off; without that cut they would trail
  // the new document.
  if (!failed(target->setPos(0)) && copyStream(merged, target) && !failed(target->setSize(newSize)) &&
      !failed(target->flush()))
    return 1;
  // The restoring runs silently, as the failure to report is the one that led here. If 900 old
  // bytes were partly replaced by a 1200-byte document, the 900 are copied back and the file is
  // cut at 900 again.
  CuerSilentScope silent;
  if (!failed(target->setPos(0)) && copyStream(saved, target)) target->setSize(oldSize);
  target->flush();
  return 0;
}

// Appends page 1 of `source` to the PDF file `existing`.
int extendOutput(IAssetAccess* existing, IAssetAccess* source) {
  // Both streams are declared outside the inner block because `merged` has to outlive the reader
  // that fills it.
  CInterfacePtr<IDataStream> merged, target;
  {
    CWriterHold document;
    // appendPages writes the complete new document to the temporary stream, so a failure here
    // returns before `existing` is opened for replacement.
    if (!document.open(existing) || failed(createTempFileStreamInstance(&merged)) || !merged ||
        !document->appendPages(source, 1, 1, merged))
      return 0;
  }
  // The reader is closed before the file is rewritten.
  return !failed(existing->getDataStream(1, &target)) && target && replaceContents(target, merged);
}

// Asks the progress whether the user cancelled; a failing answer is no.
bool cancelled(IProgressSDK* progress) {
  int answer = 0;
  return !failed(progress->getCanceled(&answer)) && answer;
}

}  // namespace

// Each interface part declared in the header needs its entry here and its ORVAN_IMPLEMENT_IUNKNOWN
// line further down. Adding or removing an interface means changing all three places together.
ORVAN_BEGIN_INTERFACE_MAP(CPDFPageMerge, COrvanTarget)
ORVAN_INTERFACE_PART(CPDFPageMerge, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CPDFPageMerge, IID_IAssetConvert2, IAssetConvert2)
ORVAN_INTERFACE_PART(CPDFPageMerge, IID_IAssetConvert3, IAssetConvert3)
ORVAN_INTERFACE_PART(CPDFPageMerge, IID_IAssetConvert4, IAssetConvert4)
ORVAN_INTERFACE_PART(CPDFPageMerge, IID_IAssetPackaging, IAssetPackaging)
ORVAN_INTERFACE_PART(CPDFPageMerge, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CPDFPageMerge, IID_IAssetProcessor, IAssetProcessor)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CPDFPageMerge, CLSID_PDFPageMerge, "Orvan.PageMergeProcessor.PDF.1",
                          "Orvan PDF Page Merge AssetProcessor", 1, kProcessorCategories)

CPDFPageMerge::CPDFPageMerge() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the constructor's increase, so that the module's usage count goes up and down once for
// each object.
CPDFPageMerge::~CPDFPageMerge() { decreaseModuleUsage(__FILE__, __LINE__); }

void CPDFPageMerge::OnFinalRelease() {
  // The store manager is let go before the base class runs its own final release, so no member is
  // touched after that call.
  m_storeMgr = nullptr;
  COrvanTarget::OnFinalRelease();
}

// The step runs in a fixed order: settle the name, get a PDF of the source, look for the output,
// create or extend it, delete the temporary PDF, and only then fill the outputs. A collection run
// needs no other link between its steps, since each call finds by name the file an earlier one
// made.
tResultCode CPDFPageMerge::mergeAsset(IAssetAccess* source, const CPDFPageMergeParams& params,
                                      IAssetAccess* container, int interactive, int* created,
                                      IAssetAccess** result) {
  // Cleared before any check, so every failing return leaves 0 and null behind.
  if (created) *created = 0;
  if (result) *result = nullptr;
  CXString name;
  if (!params.outputName(&name)) {
    // Only an empty file name records the error; a name that outputName refuses for another reason
    // fails without one from here.
    if (params.fileName().isEmpty() && !interactive) uerNoError(kpdfErrNoFileName);
    return kcomFailure;
  }
  if (!source || !container) return kcomFailure;
  // Stays null when the source is a PDF already, in which case `document` below is the source
  // itself and the later deletion has nothing to delete.
  CInterfacePtr<IAssetAccess> converted;
  if (!CPDFDoc::isPDFData(source) && !convertToTempPDFAsset(source, &converted)) return kcomFailure;
  IAssetAccess* const document = converted ? static_cast<IAssetAccess*>(converted) : source;
  CInterfacePtr<IAssetAccess> output = findOutput(container, name);
  // Must be taken before createOutput fills `output`, since afterwards a new file could not be
  // told from one that was found.
  const bool making = !output;
  int merged;
  if (making) {
    CInterfacePtr<IDataStream> stream;
    merged = createOutput(container, name, &output) && !failed(output->getDataStream(1, &stream)) && stream &&
             writeFirstPage(document, stream);
    // The stream is let go first, so that the file is not deleted while this step still holds its
    // data open.
    stream = nullptr;
    // Only a file made by this step is deleted. A file that was found is left to replaceContents,
    // which restores its bytes.
    if (!merged && output) deleteQuietly(output);
  } else {
    merged = extendOutput(output, document);
  }
  // The converter's PDF has served once its page is in, or the step failed.
  deleteQuietly(converted);
  if (!merged) return kcomFailure;
  if (created) *created = making;
  // The reference passes to the caller, who has to release it. Without `result`, `output` releases
  // it on return.
  if (result) *result = output.detach();
  return kcomSuccess;
}

// Two files are tracked: `last` is the result, and `firstCreated` is what a failed run has to
// delete. If the second of three assets cannot be merged, the first still creates the file, the
// third extends it, and the run succeeds with two pages added.
tResultCode CPDFPageMerge::mergeCollection(IAssetAccessCollection2* assets, const CPDFPageMergeParams& params,
                                           IAssetAccess* container, int interactive, IProgressSDK* progress,
                                           IAssetAccess** result) {
  if (result) *result = nullptr;
  int count = 0;
  CXString name;
  if (!params.outputName(&name)) {
    // Recorded whatever `interactive` says, unlike in mergeAsset.
    if (params.fileName().isEmpty()) uerNoError(kpdfErrNoFileName);
    return kcomFailure;
  }
  if (!assets || failed(assets->getCount(&count)) || count <= 0) return kcomFailure;
  if (progress && !failed(progress->setMaxValue(unsigned(count)))) progress->setValue(0);
  CInterfacePtr<IAssetAccess> last, firstCreated;
  bool runFailed = false;
  for (int index = 0; index < count && !runFailed; ++index) {
    CInterfacePtr<IAssetAccess> asset, merged;
    int created = 0;
    // An asset that cannot be got ends the run, whereas one that was got but cannot be merged is
    // passed over below.
    if (failed(assets->get(index, &asset)) || !asset) {
      runFailed = true;
      break;
    }
    if (!failed(mergeAsset(asset, params, container, interactive, &created, &merged))) {
      // Set only when a step reports that it created the file, so the clean-up at the end cannot
      // delete a file that existed before the run.
      if (created && !firstCreated) firstCreated = merged;
      last = merged;
    }
    if (!progress) continue;
    // Asked after each asset, the last one included: with three assets, a cancel seen after the
    // third still fails the run and deletes a file the run created.
    if (cancelled(progress)) {
      uerNoError(kpdfErrMergeCancelled);
      runFailed = true;
    } else {
      progress->addValue(1);
    }
  }
  if (progress && !runFailed) progress->setValue(unsigned(count));
  // `last` is null when every asset was passed over; the run then fails although nothing set
  // runFailed.
  if (!runFailed && last) {
    if (result) *result = last.detach();
    return kcomSuccess;
  }
  deleteQuietly(firstCreated);
  return kcomFailure;
}

tResultCode CPDFPageMerge::destinationInfo(const CPDFPageMergeParams& params, unsigned short** name,
                                           unsigned short** extension, unsigned short** type,
                                           unsigned short** creator) {
  CXString output;
  // An empty file name is no failure here and yields an empty output name, while a name that is
  // given but refused by outputName fails.
  if (!params.fileName().isEmpty() && !params.outputName(&output)) return kcomFailure;
  // The type keeps its trailing space, which makes it four characters long like the creator.
  // createOutput describes the new file with the same three texts, so change them in both places.
  return newText(output, name) && newText(CXString("pdf"), extension) && newText(CXString("PDF "), type) &&
                 newText(CXString("CARO"), creator)
             ? kcomSuccess
             : kcomFailure;
}

// Needs the store manager that initialize() obtains; without one it fails, and so does the merge
// of any source that is no PDF.
int CPDFPageMerge::convertToTempPDFAsset(IAssetAccess* source, IAssetAccess** pdf) {
  *pdf = nullptr;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetConvert2> converter;
  CXString folderPath;
  if (!m_storeMgr || failed(m_storeMgr->getModule(CLSID_PixelRecast, &module)) || !module ||
      failed(module->QueryInterface(IID_IAssetConvert2, reinterpret_cast<void**>(&converter))) || !converter ||
      !ospGetTempDir(0, &folderPath))
    return 0;
  osFileSpec path(folderPath);
  CInterfacePtr<IAssetAccess> folder;
  unsigned short* parameters = nullptr;
  int made = !failed(m_storeMgr->createNativeFileAssetAccess(&path, &folder)) && folder &&
             CXString("Format=PDF").getNewUString(&parameters) &&
             !failed(converter->convertAssetInContainer(source, nullptr, parameters, folder, pdf)) && *pdf;
  uStringDispose(parameters);
  // The converter's success is not taken as proof: its result is checked, and one that is no PDF
  // is deleted and turned into a failure.
  if (made && !CPDFDoc::isPDFData(*pdf)) {
    deleteQuietly(*pdf);
    made = 0;
  }
  // Also covers a converter that filled *pdf but reported failure, so a return of 0 goes with a
  // null *pdf.
  if (!made && *pdf) {
    (*pdf)->Release();
    *pdf = nullptr;
  }
  return made;
}

// The file is made in two stages: a temporary asset carries the name, type, creator and extension,
// and the container then creates its own asset from that model.
int CPDFPageMerge::createOutput(IAssetAccess* container, const CXString& name, IAssetAccess** made) {
  *made = nullptr;
  CInterfacePtr<IAssetAccess> model;
  // Starting as nulls lets one loop dispose of all four. If the second text fails, `described`
  // becomes 0, the && skips the remaining two, and they stay null.
  unsigned short* texts[4] = {};
  // The order is name, type, creator, extension, and the call below picks the texts by index, so
  // the two must change together.
  const CXString values[4] = {name, CXString("PDF "), CXString("CARO"), CXString("pdf")};
  int described = m_storeMgr != nullptr;
  for (int index = 0; index < 4; ++index) described = described && values[index].getNewUString(&texts[index]);
  described = described && !failed(m_storeMgr->createTempAssetAccessFromData(
                               &texts[0], nullptr, nullptr, &texts[1], &texts[2], &texts[3], nullptr, nullptr,
                               &model)) &&
              model;
  for (unsigned short* text : texts) uStringDispose(text);
  if (!described) return 0;
  const int created = !failed(container->createRelatedAsset(ID_AssetRelationContains, 0, model, made)) && *made;
  // The model has served once the container has answered, so it is deleted whether or not the
  // creation worked.
  deleteQuietly(model);
  return created;
}

// Expands to two statements, the first of which provides pThis, the CPDFPageMerge around the
// interface part. It therefore has to stand as a method's whole body, not behind an unbraced if.
#define PDF_PAGE_MERGE_CALL(Part, call)       \
  ORVAN_METHOD_PROLOGUE(CPDFPageMerge, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CPDFPageMerge, IPlugInModule)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFPageMerge, IAssetConvert2)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFPageMerge, IAssetConvert3)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFPageMerge, IAssetConvert4)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFPageMerge, IAssetPackaging)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFPageMerge, IParametersDialog)
ORVAN_IMPLEMENT_IUNKNOWN(CPDFPageMerge, IAssetProcessor)

tResultCode CPDFPageMerge::XIPlugInModule::initialize(IUnknown* host, IOptions*) {
  ORVAN_METHOD_PROLOGUE(CPDFPageMerge, IPlugInModule);
  // Dropped first, so a null host leaves the object without a manager. Adding a PDF to an existing
  // PDF still works then, but creating a file and converting a source do not.
  pThis->m_storeMgr = nullptr;
  if (!host) return kcomFailure;
  return host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&pThis->m_storeMgr));
}
tResultCode CPDFPageMerge::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  // A missing name shows as an empty text and is answered with failure, not with an empty name.
  CXString text = getModuleString(kNameString, language);
  return !text.isEmpty() && text.getNewUString(name) ? kcomSuccess : kcomFailure;
}
tResultCode CPDFPageMerge::XIPlugInModule::getVersion(unsigned int* version) {
  *version = 1;
  return kcomSuccess;
}
tResultCode CPDFPageMerge::XIPlugInModule::showAboutDialog() { return kcomSuccess; }
// No setup: the answer "no".
tResultCode CPDFPageMerge::XIPlugInModule::hasSetup() { return 1; }
tResultCode CPDFPageMerge::XIPlugInModule::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomSuccess;
}

tResultCode CPDFPageMerge::XIAssetConvert2::convertAssetInContainer(IAssetAccess* asset, IAssetInformation*,
                                                                    unsigned short* parameters,
                                                                    IAssetAccess* container,
                                                                    IAssetAccess** converted) {
  // This interface has no interactive flag, so the product's having a user interface stands in for
  // it, and no place to report a creation, hence the null.
  PDF_PAGE_MERGE_CALL(IAssetConvert2, mergeAsset(asset, CPDFPageMergeParams(parameters), container,
                                                 updGetProductHasUI(), nullptr, converted));
}

// No parameters are handed out.
tResultCode CPDFPageMerge::XIAssetConvert3::getParameters(unsigned short**) { return kcomFailure; }

tResultCode CPDFPageMerge::XIAssetConvert4::getDestinationInfo(IAssetAccess*, unsigned short* parameters,
                                                               unsigned short** name, unsigned short** extension,
                                                               unsigned short** type, unsigned short** creator) {
  return CPDFPageMerge::destinationInfo(CPDFPageMergeParams(parameters), name, extension, type, creator);
}
// The asset's name plays no part: the answer rests on the parameters alone, as in
// getDestinationInfo.
tResultCode CPDFPageMerge::XIAssetConvert4::getDestinationInfoByName(unsigned short*, unsigned short* parameters,
                                                                     unsigned short** name,
                                                                     unsigned short** extension,
                                                                     unsigned short** type,
                                                                     unsigned short** creator) {
  return CPDFPageMerge::destinationInfo(CPDFPageMergeParams(parameters), name, extension, type, creator);
}

// The count output is not written.
tResultCode CPDFPageMerge::XIAssetPackaging::packageAssets(IAssetAccessCollection2* assets, IPackSDK* options,
                                                           IAssetAccess* container, int interactive,
                                                           IProgressSDK* progress, int*, IAssetAccess** result) {
  // The caller's flag counts only when the product has a user interface; processAsset passes its
  // flag on unchanged.
  PDF_PAGE_MERGE_CALL(IAssetPackaging, mergeCollection(assets, CPDFPageMergeParams(options), container,
                                                       interactive && updGetProductHasUI(), progress, result));
}

tResultCode CPDFPageMerge::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode CPDFPageMerge::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) { return kcomFailure; }

tResultCode CPDFPageMerge::XIAssetProcessor::processAsset(IAssetAccess* source, IAssetInformation*,
                                                          IPackSDK* options, int, IAssetAccess* container,
                                                          int interactive, int* created, IAssetAccess** result) {
  PDF_PAGE_MERGE_CALL(IAssetProcessor,
                      mergeAsset(source, CPDFPageMergeParams(options), container, interactive, created, result));
}
tResultCode CPDFPageMerge::XIAssetProcessor::needsAssetAccess(int* needs) {
  *needs = 1;
  return kcomSuccess;
}

#undef PDF_PAGE_MERGE_CALL

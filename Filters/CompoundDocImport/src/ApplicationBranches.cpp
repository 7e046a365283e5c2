// The text branches of the compound-document filter (CompoundDocImport.h):
// Outlook messages, Excel workbooks, Visio drawings, PowerPoint
// presentations and Word documents, each read by its application's reader
// that the compound reader hands out.

#include <memory>

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "CompDocReader.h"
#include "CompoundDocFields.h"
#include "CompoundDocImport.h"
#include "CompoundDocSettings.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IReferencedAssets.h"
#include "LinkedFiles.h"
#include "MSExcelReader.h"
#include "MSOutlookMsgReader.h"
#include "MSPowerPointReader.h"
#include "MSVisioReader.h"
#include "MSWordReader.h"

namespace {

// The limit the readers take as none.
constexpr unsigned kNoLimit = 0xFFFFFFFF;

unsigned limitOf(int limitText, int maxText, unsigned none) { return limitText ? unsigned(maxText) : none; }

// Whether `info` could be asked about `field`; *canSet its answer.
bool askCanSet(IAssetInformation* info, const _GUID& field, bool* canSet) {
  int answer = 0;
  if (info->canSetFieldValue(field, &answer) != kcomSuccess) return false;
  *canSet = answer != 0;
  return true;
}

}  // namespace

int CCompoundDocImport::setOutlookMsgInfo(IAssetAccess* asset, CCompDocReader* reader, IAssetInformation* info) {
  CMSOutlookMsgReader* made = nullptr;
  if ((!reader || !reader->getOutlookMsgReader(&made)) && !CMSOutlookMsgReader::createInstance(asset, &made)) {
    return 0;
  }
  const std::unique_ptr<CMSOutlookMsgReader> message(made);
  const struct {
    int (CMSOutlookMsgReader::*read)(CXString*);
    const _GUID& field;
  } parts[] = {
      {&CMSOutlookMsgReader::getMessageText, g_fidDocumentText},
      {&CMSOutlookMsgReader::getSubject, g_fidSubject},
      {&CMSOutlookMsgReader::getSenderEMail, g_fidEmailFrom},
      {&CMSOutlookMsgReader::getAddressesTo, g_fidEmailTo},
      {&CMSOutlookMsgReader::getAddressesCC, g_fidEmailCC},
  };
  for (const auto& part : parts) {
    CXString text;
    if ((message.get()->*part.read)(&text)) setFieldString(info, part.field, text);
  }
  return 1;
}

int CCompoundDocImport::setExcelInfo(CCompDocReader& reader, const tCompDocSetupValues& settings,
                                     IAssetInformation* info) {
  if (!settings.excelAddText || !canSetField(info, g_fidDocumentText)) return 1;
  const unsigned limit = limitOf(settings.excelLimitText, settings.excelMaxText, kNoLimit);
  if (limit == 0) return 1;
  CMSExcelReader* made = nullptr;
  if (!reader.getExcelReader(&made)) return 0;
  const std::unique_ptr<CMSExcelReader> workbook(made);
  CXString text;
  if (workbook->getDocumentText(limit, &text)) setFieldString(info, g_fidDocumentText, text);
  return 1;
}

int CCompoundDocImport::setVisioInfo(IAssetAccess*, CCompDocReader& reader, const tCompDocSetupValues& settings,
                                     IAssetInformation* info) {
  if (!settings.visioAddText || !canSetField(info, g_fidDocumentText)) return 1;
  CMSVisioReader* made = nullptr;
  if (!reader.getVisioReader(&made)) return 0;
  const std::unique_ptr<CMSVisioReader> drawing(made);
  CXString text;
  // 0 is no limit for the drawing reader.
  if (drawing->getDocumentText(limitOf(settings.visioLimitText, settings.visioMaxText, 0), &text)) {
    setFieldString(info, g_fidDocumentText, text);
  }
  return 1;
}

int CCompoundDocImport::setPowerPointInfo(IAssetAccess* asset, CCompDocReader& reader,
                                          const tCompDocSetupValues& settings, IAssetInformation* info) {
  bool slideText = false, notes = false, fonts = false, assets = false;
  if (!askCanSet(info, g_fidPPSlideText, &slideText) || !askCanSet(info, g_fidPPSlideNotes, &notes) ||
      !askCanSet(info, g_fidFontNames, &fonts) || !askCanSet(info, g_fidContainedAssets, &assets)) {
    return 0;
  }
  const bool texts = settings.powerPointAddText && (slideText || notes);
  if (!texts && !fonts && !assets) return 1;
  CMSPowerPointReader* made = nullptr;
  if (!reader.getPowerPointReader(&made)) return 0;
  const std::unique_ptr<CMSPowerPointReader> presentation(made);
  if (settings.powerPointAddText) {
    const unsigned limit = limitOf(settings.powerPointLimitText, settings.powerPointMaxText, kNoLimit);
    CXString text, notesText;
    if (presentation->getSlideText(limit, &text)) {
      setFieldString(info, g_fidPPSlideText, text);
      if (presentation->getSlideNotes(limit, &notesText)) setFieldString(info, g_fidPPSlideNotes, notesText);
    }
  }
  CXString fontNames;
  if (fonts && presentation->getFontNames(&fontNames)) setFieldString(info, g_fidFontNames, fontNames);
  CListOf<CXString> linked;
  if (assets && presentation->getLinkedFiles(&linked)) addLinkedFiles(asset, info, &linked);
  return 1;
}

int CCompoundDocImport::setWordInfo(IAssetAccess* asset, CCompDocReader& reader, const tCompDocSetupValues& settings,
                                    IAssetInformation* info) {
  const bool assets = canSetField(info, g_fidContainedAssets);
  if (!settings.wordAddText && !assets) return 1;
  CMSWordReader* made = nullptr;
  if (!reader.getWordReader(&made)) return 1;
  const std::unique_ptr<CMSWordReader> document(made);
  if (settings.wordAddText) {
    const unsigned limit = limitOf(settings.wordLimitText, settings.wordMaxText, kNoLimit);
    const struct {
      int (CMSWordReader::*read)(unsigned, CXString*);
      const _GUID& field;
    } parts[] = {
        {&CMSWordReader::getDocumentText, g_fidDocumentText},
        {&CMSWordReader::getDocumentEndnotes, g_fidDocumentEndNotes},
        {&CMSWordReader::getDocumentFootnotes, g_fidDocumentFootNotes},
        {&CMSWordReader::getTextAnnotations, g_fidTextAnnotations},
    };
    for (const auto& part : parts) {
      CXString text;
      if (canSetField(info, part.field) && (document.get()->*part.read)(limit, &text)) {
        setFieldString(info, part.field, text);
      }
    }
    if (canSetField(info, g_fidDocumentTextBoxes)) {
      // The header text boxes share the main text boxes' limit.
      CXString boxes, headerBoxes;
      document->getTextBoxes(limit, &boxes);
      if (boxes.length() < limit) document->getHeaderTextBoxes(limit - boxes.length(), &headerBoxes);
      setFieldString(info, g_fidDocumentTextBoxes, boxes + headerBoxes);
    }
  }
  if (assets) {
    CListOf<CXString> linked, subDocuments;
    const bool added = !document->getLinkedFiles(&linked) || addLinkedFiles(asset, info, &linked);
    if (added && document->getSubDocuments(&subDocuments)) addLinkedFiles(asset, info, &subDocuments);
  }
  return 1;
}

bool CCompoundDocImport::getLinkedAsset(IAssetStoreMgr* manager, IAssetAccess* document, const CXString& path,
                                        IAssetAccess** asset) {
  return resolveLinkedPath(manager, document, path, asset);
}

bool CCompoundDocImport::addContainedAssets(IAssetStoreMgr* manager, IAssetAccess* document, IReferencedAssets* sink,
                                            CListOf<CXString>* paths) {
  return addResolvedAssets(manager, document, sink, paths);
}

bool CCompoundDocImport::addLinkedFiles(IAssetAccess* document, IAssetInformation* info, CListOf<CXString>* paths) {
  CInterfacePtr<IReferencedAssets> sink;
  CInterfacePtr<IAssetStoreMgr> manager;
  if (info->QueryInterface(IID_IReferencedAssets, reinterpret_cast<void**>(&sink)) != kcomSuccess || !sink ||
      !host() || host()->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
      !manager) {
    return false;
  }
  return addContainedAssets(manager, document, sink, paths);
}

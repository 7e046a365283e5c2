// The local conversion (LocalConversion.h).

#include "LocalConversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "CInterfacePtr.h"
#include "HeliosTools.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "OutputCleanup.h"
#include "XPVReader.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "ospAppFolders.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr time_t kSecondsPerDay = 86400;
constexpr u32 kFormatTiff = 0;
constexpr u32 kFormatJpeg = 1;

std::string logFilePath() { return std::string(ospGetLogsDir()) + "/ImageServerProcessor.log"; }

bool newTempFile(IFileRef** file) {
  return createFileRefInstance(file) == kcomSuccess && *file && (*file)->createAsTempFile(nullptr) == kcomSuccess;
}

// Deletes a temporary copy of the source when the conversion ends, with
// whatever went wrong before kept as the thread's error.
class CTemporarySource {
 public:
  CTemporarySource() = default;
  ~CTemporarySource() {
    if (!isTemporary || !file) return;
    CuerSilentScope silent;
    file->deleteAsset();
  }
  CTemporarySource(const CTemporarySource&) = delete;
  CTemporarySource& operator=(const CTemporarySource&) = delete;

  int isTemporary = 0;
  CXString path;
  CInterfacePtr<IAssetAccess> file;
};

// The file the tool reads: the source itself, or the XPV preview of a
// page-layout document.
bool inputOf(IAssetAccess* source, IAssetAccess** input) {
  if (CXPVReader::isQXPAsset(source) || CXPVReader::isInDesignAsset(source)) {
    return CXPVReader::getXPVAssetAccess(source, input);
  }
  source->AddRef();
  *input = source;
  return true;
}

// Cleans the tool's output and sets it to its start; false when it is
// empty. The cleaning never fails the conversion.
bool isCleanResult(IDataStream* stream, u32 format) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || size == 0) return false;
  if (format == kFormatTiff) removeTiffImageID(stream);
  if (format == kFormatJpeg) removeHeliosJpegSegments(stream);
  return stream->setPos(0) == kcomSuccess;
}

bool runLayout(const CXString& sourcePath, const tParameters& parameters, IFileRef* output, IFileRef* errors,
               std::chrono::milliseconds timeLimit) {
  osFileSpec outputPath;
  osFileSpec errorPath;
  if (output->resolveNativeFileSpec(&outputPath) != kcomSuccess) return false;
  const bool hasErrors = errors && errors->resolveNativeFileSpec(&errorPath) == kcomSuccess;
  const CXString errorFile(errorPath.getUTF8String().c_str());
  const CXString logFile(logFilePath().c_str());
  const tImageInfo request = layoutRequestOf(parameters);
  return callHeliosLayout(osFileSpec(sourcePath), &request, parameters.additionalLayoutParameters, 0, outputPath,
                          &logFile, hasErrors ? &errorFile : nullptr, timeLimit);
}

}  // namespace

tImageInfo layoutRequestOf(const tParameters& p) {
  tImageInfo request;
  request.columns = p.width;
  request.rows = p.height;
  request.xResolution = p.xResolution;
  request.yResolution = p.yResolution;
  request.colorSpace = p.colorSpace;
  request.compression = p.compression;
  request.imageType = p.format;
  request.useProfile = p.useProfile;
  request.includeProfile = p.includeProfile;
  request.flipHorizontal = p.flipHorizontal;
  request.flipVertical = p.flipVertical;
  request.rotate = p.rotate;
  request.pageNumber = p.pageNumber;
  request.quality = p.compressQuality;
  request.cropLeft = p.cropLeft;
  request.cropTop = p.cropTop;
  request.cropRight = p.cropRight;
  request.cropBottom = p.cropBottom;
  request.usePixelSize = p.sizeGiven;
  const std::string profile = p.profilePath.getUTF8String();
  std::strncpy(request.profilePath, profile.c_str(), sizeof request.profilePath - 1);
  return request;
}

// Emptied by the log opener (ofiOpenLogDescriptor), which never follows a
// link planted at the path to the file it names and refuses a file that is
// not the user's private log.
void upkeepLogFile(const std::string& path, time_t now) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || status.st_mtime / kSecondsPerDay == now / kSecondsPerDay) return;
  const int log = ofiOpenLogDescriptor(path.c_str(), 1, 1);
  if (log >= 0) close(log);
}

int convertLocalAsset(IAssetAccess* source, const CXString& parameters, IAssetStoreMgr* manager,
                      std::chrono::milliseconds timeLimit, IDataStream** result) {
  *result = nullptr;
  upkeepLogFile(logFilePath(), time(nullptr));
  tParameters parsed;
  CInterfacePtr<IAssetAccess> input;
  CTemporarySource file;
  CInterfacePtr<IFileRef> output;
  if (!parseParameterString(parameters, &parsed) || !source || !inputOf(source, &input) ||
      !getAssetAsFile(input, manager, &file.isTemporary, &file.path, &file.file) || !newTempFile(&output)) {
    return 0;
  }
  CInterfacePtr<IFileRef> errors;
  if (!newTempFile(&errors)) errors = nullptr;
  CInterfacePtr<IDataStream> stream;
  if (!runLayout(file.path, parsed, output, errors, timeLimit) ||
      output->openFile(kFileAccessWrite, &stream) != kcomSuccess || !stream) {
    stream = nullptr;
    output->deleteFile();
  } else if (isCleanResult(stream, parsed.format)) {
    if (errors) errors->deleteFile();
    *result = stream.detach();
    return 1;
  }
  // The tool's message becomes the caller's error text.
  if (errors && (errors->openFile(kFileAccessWrite, result) != kcomSuccess || !*result)) {
    *result = nullptr;
    errors->deleteFile();
  }
  return 0;
}

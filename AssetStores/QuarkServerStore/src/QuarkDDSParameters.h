// CQuarkDDSParameters: the settings of one output request of the
// QuarkXPress processor: the document server, the output format and the
// PDF settings. They travel as a parameter text of Key=value items
// (DDSServer, Format, Params; keys ignore case, values may be quoted), as
// a record pack ("SvrA", "Frmt", "PDF ") and as the stored option
// OID_LAST_DDS_PARAMETERS holding that pack in stream byte order.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_PARAMETERS_H
#define QUARK_SERVER_STORE_QUARK_DDS_PARAMETERS_H

#include "CXString.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"
#include "PDFParameters.h"
#include "QuarkDDSOutputFormat.h"

class IOptions;
class IPack;
class IPackSDK;

// {8936E180-B92D-4D29-9B21-87AE635F6F01}
inline constexpr _GUID OID_LAST_DDS_PARAMETERS = {
    0x8936E180, 0xB92D, 0x4D29, {0x9B, 0x21, 0x87, 0xAE, 0x63, 0x5F, 0x6F, 0x01}};

// Raised for an unusable parameter set.
constexpr int kQuarkDDSInvalidArgument = 51012;

class CQuarkDDSParameters {
 public:
  CQuarkDDSParameters() { reset(); }
  CQuarkDDSParameters(const CQuarkDDSParameters&) = default;
  CQuarkDDSParameters& operator=(const CQuarkDDSParameters&) = default;
  virtual ~CQuarkDDSParameters() = default;

  // No server, PDF output, the default PDF settings.
  virtual void reset();
  // DDSServer="..." and, for PDF, Format=PDF and Params="..." when the
  // HTML parameters are not empty. Always true.
  virtual bool getAsString(CXString* text) const;
  // The same as a new UTF-16 string the caller frees.
  virtual bool getAsUString(unsigned short** text) const;
  // The pack forms; a null pack is true and writes or reads nothing (the
  // readers reset first). The SDK forms fail for an object without IPack.
  virtual bool saveToPackSDK(IPackSDK* pack) const;
  virtual bool saveToPack(IPack* pack) const;
  // Resets, then reads the items; an unterminated quoted value raises
  // 51012 and fails, keeping the items read so far.
  virtual bool initFromString(const CXString& text);
  virtual bool initFromPackSDK(IPackSDK* pack);
  virtual bool initFromPack(IPack* pack);
  // The stored option, read with the thread's errors silenced; an absent
  // or empty option leaves the defaults and succeeds.
  virtual bool loadFromOptions(IOptions* options);
  virtual bool saveToOptions(IOptions* options) const;
  // Servers ignoring case, formats and PDF settings.
  virtual bool equals(const CQuarkDDSParameters& other) const;
  // The PDF settings' HTML parameters; any format but PDF raises 51012.
  virtual bool getHTMLFormatParameters(CXString* text) const;

  CXString m_server;
  int32 m_format;
  CPDFParameters m_pdf;
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_PARAMETERS_H

// ICC profiles the image pixmap's tests and benchmark make with Little
// CMS: a CMYK output profile whose tables for the three intents map ink to
// Lab differently (so that the intent chosen shows in the colours), and
// the bytes of any profile.

#ifndef PDF_STORE_TESTS_ICC_TEST_PROFILES_H
#define PDF_STORE_TESTS_ICC_TEST_PROFILES_H

#include <lcms2.h>

#include <algorithm>
#include <string>

// The bytes of `profile`, which is closed.
inline std::string savedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// CMYK to Lab, shifted in a and b by the intent's number.
inline cmsInt32Number cmykTestSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const int variant = *static_cast<int*>(cargo);
  out[0] = cmsUInt16Number(65535 - (in[0] / 2 + in[3] / 2));
  out[1] = cmsUInt16Number(std::clamp(0x8080 - in[0] / 4 + in[1] / 4 + variant * 6000, 0, 65535));
  out[2] = cmsUInt16Number(std::clamp(0x8080 + in[1] / 8 - in[2] / 4 - variant * 5000, 0, 65535));
  return 1;
}

// A CMYK profile with A-to-B tables for intents 0, 1 and 2.
inline std::string cmykTestProfile() {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  const cmsTagSignature tags[] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag};
  for (int variant = 0; variant < 3; ++variant) {
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 5, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, cmykTestSampler, &variant, 0);
    // A to B tables need curves on both sides of the grid.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, tags[variant], pipeline);
    cmsPipelineFree(pipeline);
  }
  return savedProfile(profile);
}

#endif  // PDF_STORE_TESTS_ICC_TEST_PROFILES_H

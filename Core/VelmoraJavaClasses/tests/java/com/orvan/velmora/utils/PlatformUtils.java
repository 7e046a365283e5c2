package com.orvan.velmora.utils;

import com.orvan.velmora.MultiItemCollection;
import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's platform facts. */
public final class PlatformUtils {
  private PlatformUtils() {}

  public static native String[] getFontFamilyNames1() throws VelmoraException;

  public static native String getDefaultSystemFontName1() throws VelmoraException;

  public static native int getDefaultSystemFontSize1();

  public static native int getVerticalScreenResolution1();

  public static native boolean supportsColorMatching1();

  public static native String[] getPrinterProfileNames1() throws VelmoraException;

  public static native boolean isQuickTimeAvailable1() throws VelmoraException;

  public static native JPack showAudioSettingsDialog1(JPack settings);

  public static native String showRemoteFileDialog1(
      String title, int kind, String server, String user, String password, String folder);

  public static native String getPOSIXPath1(String path);

  public static native String convertQuickSearchToComplexQuery1(String words, MultiItemCollection collection)
      throws VelmoraException;

  public static native String convertQuickSearchToComplexQuery2(
      String words, String[] fields, MultiItemCollection collection) throws VelmoraException;

  public static native String getFormatLocale1() throws VelmoraException;
}

package com.orvan.velmora.utils;

import com.orvan.velmora.MultiItemCollection;
import com.orvan.velmora.VelmoraException;

/** Facts of the platform, and the conversion of quick-search words into query texts. */
public final class PlatformUtils {
  private PlatformUtils() {}

  /**
   * The font families; none on this platform.
   *
   * @return an empty array
   * @throws VelmoraException when the array cannot be made
   */
  public static native String[] getFontFamilyNames1() throws VelmoraException;

  /**
   * The default system font's name.
   *
   * @return "Helvetica"
   * @throws VelmoraException when the text cannot be made
   */
  public static native String getDefaultSystemFontName1() throws VelmoraException;

  /**
   * The default system font's size.
   *
   * @return 9
   */
  public static native int getDefaultSystemFontSize1();

  /**
   * The screen's vertical resolution.
   *
   * @return 72
   */
  public static native int getVerticalScreenResolution1();

  /**
   * Whether the platform matches colours for display.
   *
   * @return false
   */
  public static native boolean supportsColorMatching1();

  /**
   * The printers' colour profiles; none on this platform.
   *
   * @return an empty array
   * @throws VelmoraException when the array cannot be made
   */
  public static native String[] getPrinterProfileNames1() throws VelmoraException;

  /**
   * Whether the movie services can be started.
   *
   * @return whether they can
   * @throws VelmoraException when the answer cannot be had
   */
  public static native boolean isQuickTimeAvailable1() throws VelmoraException;

  /**
   * No dialog on this platform.
   *
   * @param settings the settings
   * @return null
   */
  public static native JPack showAudioSettingsDialog1(JPack settings);

  /**
   * No dialog on this platform.
   *
   * @param title the dialog's title
   * @param kind its kind
   * @param server the server
   * @param user the user
   * @param password the password
   * @param folder the first folder
   * @return null
   */
  public static native String showRemoteFileDialog1(
      String title, int kind, String server, String user, String password, String folder);

  /**
   * No conversion on this platform.
   *
   * @param path the path
   * @return null
   */
  public static native String getPOSIXPath1(String path);

  /**
   * A query text of quick-search words.
   *
   * @param words the quick-search words
   * @param collection the collection whose catalogs are searched
   * @return the query text
   * @throws VelmoraException when the words cannot be converted
   */
  public static native String convertQuickSearchToComplexQuery1(String words, MultiItemCollection collection)
      throws VelmoraException;

  /**
   * A query text of quick-search words that searches some fields.
   *
   * @param words the quick-search words
   * @param fields the names of the fields to search
   * @param collection the collection whose catalogs are searched
   * @return the query text
   * @throws VelmoraException when the words cannot be converted
   */
  public static native String convertQuickSearchToComplexQuery2(
      String words, String[] fields, MultiItemCollection collection) throws VelmoraException;

  /**
   * The locale of number and date formats.
   *
   * @return the locale's text
   * @throws VelmoraException when it cannot be had
   */
  public static native String getFormatLocale1() throws VelmoraException;
}

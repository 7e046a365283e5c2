package com.orvan.velmora.utils;

import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's user-interface languages. */
public final class LanguageManager {
  private LanguageManager() {}

  /** What the constructor was given. */
  public static final class LanguageDescriptor {
    public final int languageID;
    public final String locale;
    public final String displayName;
    public final boolean fullySupported;

    public LanguageDescriptor(int languageID, String locale, String displayName, boolean fullySupported) {
      this.languageID = languageID;
      this.locale = locale;
      this.displayName = displayName;
      this.fullySupported = fullySupported;
    }
  }

  public static native int[] getAvailableLanguageIDs1() throws VelmoraException;

  public static native LanguageDescriptor getLocaleDescriptorLanguageID1(int language) throws VelmoraException;

  public static native String[] getLocaleDisplayLanguageCountry1(int language, String locale)
      throws VelmoraException;
}

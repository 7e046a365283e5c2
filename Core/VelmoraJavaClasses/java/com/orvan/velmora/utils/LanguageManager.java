package com.orvan.velmora.utils;

import com.orvan.velmora.VelmoraException;

/** The installed user-interface languages and the names of locales. */
public final class LanguageManager {
  private LanguageManager() {}

  /** One language: its identifier, locale, display name and whether the system fully supports it. */
  public static final class LanguageDescriptor {
    private final int languageID;
    private final String locale;
    private final String displayName;
    private final boolean fullySupported;

    /**
     * The language as the system describes it.
     *
     * @param languageID the language identifier
     * @param locale its locale text
     * @param displayName its name
     * @param fullySupported whether the system fully supports it
     */
    public LanguageDescriptor(int languageID, String locale, String displayName, boolean fullySupported) {
      this.languageID = languageID;
      this.locale = locale;
      this.displayName = displayName;
      this.fullySupported = fullySupported;
    }

    /**
     * The language identifier.
     *
     * @return the identifier
     */
    public int getLanguageID() {
      return languageID;
    }

    /**
     * The locale text.
     *
     * @return the locale
     */
    public String getLocale() {
      return locale;
    }

    /**
     * The language's name.
     *
     * @return the name
     */
    public String getDisplayName() {
      return displayName;
    }

    /**
     * Whether the system fully supports the language.
     *
     * @return whether it does
     */
    public boolean isFullySupported() {
      return fullySupported;
    }
  }

  /**
   * The identifiers of the installed user-interface languages.
   *
   * @return the identifiers
   * @throws VelmoraException when they cannot be had
   */
  public static native int[] getAvailableLanguageIDs1() throws VelmoraException;

  /**
   * The description of a language.
   *
   * @param language the language identifier
   * @return the description
   * @throws VelmoraException when there is no such language
   */
  public static native LanguageDescriptor getLocaleDescriptorLanguageID1(int language) throws VelmoraException;

  /**
   * The names of a locale's language and, where it has one, country.
   *
   * @param language the language the names are written in
   * @param locale the locale
   * @return one or two names
   * @throws VelmoraException when they cannot be had
   */
  public static native String[] getLocaleDisplayLanguageCountry1(int language, String locale) throws VelmoraException;
}

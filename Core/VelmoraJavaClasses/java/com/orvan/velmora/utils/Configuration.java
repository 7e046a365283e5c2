package com.orvan.velmora.utils;

import com.orvan.velmora.VelmoraException;

/** The settings of the installation's registry file, by name. */
public final class Configuration {
  private Configuration() {}

  /**
   * The text of a setting.
   *
   * @param name the setting's name
   * @return the text, null when it has none
   * @throws VelmoraException when the name cannot be converted
   */
  public static native String getStringValue1(String name) throws VelmoraException;

  /**
   * The integer of a setting.
   *
   * @param name the setting's name
   * @return the integer, -1 for a name that is neither known nor stored
   * @throws VelmoraException when the name cannot be converted
   */
  public static native int getIntegerValue1(String name) throws VelmoraException;

  /**
   * The boolean of a setting.
   *
   * @param name the setting's name
   * @return the boolean, false for a name that is neither known nor stored
   * @throws VelmoraException when the name cannot be converted
   */
  public static native boolean getBooleanValue1(String name) throws VelmoraException;
}

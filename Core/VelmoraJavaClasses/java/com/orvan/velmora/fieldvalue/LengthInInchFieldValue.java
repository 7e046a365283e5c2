package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.VelmoraSession;

/** A length in inches, shown in a unit, or no value. */
public final class LengthInInchFieldValue extends NativeObject {
  // Made by the bridge.
  private LengthInInchFieldValue(long address) {
    super(address, LengthInInchFieldValue::release);
  }

  private LengthInInchFieldValue() {
    super(0, LengthInInchFieldValue::release);
  }

  private LengthInInchFieldValue(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new LengthInInchFieldValue(twin, address).finalizeNative1();
  }

  /**
   * A new, empty length.
   *
   * @param session the session whose unit it shows in, null for none
   * @return the value
   * @throws VelmoraException when it cannot be made
   */
  public static LengthInInchFieldValue create(VelmoraSession session) throws VelmoraException {
    LengthInInchFieldValue value = new LengthInInchFieldValue();
    value.initNative1(session);
    value.bound();
    return value;
  }
  // Binds this object to a new, empty value.
  private native void initNative1(VelmoraSession session) throws VelmoraException;

  /**
   * Whether the value holds anything.
   *
   * @return whether it does
   * @throws VelmoraException when the value is gone
   */
  public native boolean hasValue1() throws VelmoraException;

  /**
   * Empties the value.
   *
   * @throws VelmoraException when the value is gone
   */
  public native void clearValue1() throws VelmoraException;

  /**
   * The value as the system shows it.
   *
   * @return the text
   * @throws VelmoraException when the value is gone
   */
  public native String getDisplayString1() throws VelmoraException;

  /**
   * The value as the system shows it in a locale.
   *
   * @param locale the locale, null for the default
   * @return the text
   * @throws VelmoraException when the value is gone
   */
  public native String getDisplayString2(String locale) throws VelmoraException;

  /**
   * The length as the system shows it in a unit.
   *
   * @param locale the locale, null for the default
   * @param unit the unit, its low 8 bits
   * @return the text
   * @throws VelmoraException when the value is gone
   */
  public native String getDisplayString3(String locale, int unit) throws VelmoraException;

  /**
   * Sets the value from the text the system shows.
   *
   * @param text the text, null for the empty text
   * @throws VelmoraException when the text cannot be read
   */
  public native void setFromDisplayString1(String text) throws VelmoraException;

  /**
   * Sets the value from the text the system shows in a locale.
   *
   * @param locale the locale, null for the default
   * @param text the text, null for the empty text
   * @throws VelmoraException when the text cannot be read
   */
  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  /**
   * The length in inches.
   *
   * @return the length
   * @throws VelmoraException when the value is empty
   */
  public native double getCoreValue1() throws VelmoraException;

  /**
   * Sets the length in inches.
   *
   * @param inches the length
   * @throws VelmoraException when the value is gone
   */
  public native void setCoreValue1(double inches) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

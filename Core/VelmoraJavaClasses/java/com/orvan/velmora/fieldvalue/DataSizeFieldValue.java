package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;

/** A data size: an unsigned 64-bit byte count, or no value. */
public final class DataSizeFieldValue extends NativeObject {
  private final boolean flag;

  // Made by the bridge, which gives false.
  private DataSizeFieldValue(long address, boolean flag) {
    super(address, DataSizeFieldValue::release);
    this.flag = flag;
  }

  private DataSizeFieldValue() {
    super(0, DataSizeFieldValue::release);
    flag = true;
  }

  private DataSizeFieldValue(Twin twin, long address) {
    super(twin, address);
    flag = false;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new DataSizeFieldValue(twin, address).finalizeNative1();
  }

  /**
   * A new, empty data size.
   *
   * @return the value
   * @throws VelmoraException when it cannot be made
   */
  public static DataSizeFieldValue create() throws VelmoraException {
    DataSizeFieldValue value = new DataSizeFieldValue();
    value.initNative1();
    value.bound();
    return value;
  }
  /**
   * Whether Java code made this value (else the system handed it out).
   *
   * @return whether it did
   */
  public boolean isMadeInJava() {
    return flag;
  }

  // Binds this object to a new, empty value.
  private native void initNative1() throws VelmoraException;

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
   * The size as the system shows it in a locale.
   *
   * @param locale the locale, null for the default
   * @param flag the system's data-size formatting flag
   * @return the text
   * @throws VelmoraException when the value is gone
   */
  public native String getDisplayString2(String locale, boolean flag) throws VelmoraException;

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
   * The byte count.
   *
   * @return the count
   * @throws VelmoraException when the value is empty
   */
  public native long getCoreValue1() throws VelmoraException;

  /**
   * Sets the byte count.
   *
   * @param bytes the count, read as unsigned
   * @throws VelmoraException when the value is gone
   */
  public native void setCoreValue1(long bytes) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.FieldDefinition;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;

/** A rating: a number of stars, stored as a value of its rating field, or no value. */
public final class RatingFieldValue extends NativeObject {
  // Made by the bridge.
  private RatingFieldValue(long address) {
    super(address, RatingFieldValue::release);
  }

  private RatingFieldValue() {
    super(0, RatingFieldValue::release);
  }

  private RatingFieldValue(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new RatingFieldValue(twin, address).finalizeNative1();
  }

  /**
   * A new, empty rating of a field.
   *
   * @param definition the rating field's definition
   * @return the value
   * @throws VelmoraException when it cannot be made
   */
  public static RatingFieldValue create(FieldDefinition definition) throws VelmoraException {
    RatingFieldValue value = new RatingFieldValue();
    value.initNative1(definition);
    value.bound();
    return value;
  }
  // Binds this object to a new, empty value of the field.
  private native void initNative1(FieldDefinition definition) throws VelmoraException;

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
   * The string-enumeration ID that stores the rating.
   *
   * @return the ID, -1 when the value is empty
   * @throws VelmoraException when the value is gone
   */
  public native int getCoreValue1() throws VelmoraException;

  /**
   * The number of stars.
   *
   * @return the number
   * @throws VelmoraException when the value is gone
   */
  public native int getRating1() throws VelmoraException;

  /**
   * Sets the number of stars.
   *
   * @param stars the number
   * @throws VelmoraException when the field cannot store it
   */
  public native void setRating1(int stars) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

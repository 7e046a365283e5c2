package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.FieldDefinition;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;

/** A selection of a string-enumeration field: one or more of its values by ID. */
public final class StringEnumFieldValue extends NativeObject {
  // Made by the bridge.
  private StringEnumFieldValue(long address) {
    super(address, StringEnumFieldValue::release);
  }

  private StringEnumFieldValue() {
    super(0, StringEnumFieldValue::release);
  }

  private StringEnumFieldValue(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new StringEnumFieldValue(twin, address).finalizeNative1();
  }

  /**
   * A new, empty selection of a field.
   *
   * @param definition the field's definition
   * @return the value
   * @throws VelmoraException when it cannot be made
   */
  public static StringEnumFieldValue create(FieldDefinition definition) throws VelmoraException {
    StringEnumFieldValue value = new StringEnumFieldValue();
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
   * Whether the field allows several values at once.
   *
   * @return whether it does
   * @throws VelmoraException when the value is gone
   */
  public native boolean supportsMultipleValues1() throws VelmoraException;

  /**
   * The selected value's ID.
   *
   * @return the ID
   * @throws VelmoraException when the value is gone
   */
  public native int getID1() throws VelmoraException;

  /**
   * Selects one value.
   *
   * @param id the ID
   * @throws VelmoraException when the field has no such value
   */
  public native void setID1(int id) throws VelmoraException;

  /**
   * The selected values' IDs, ascending.
   *
   * @return the IDs
   * @throws VelmoraException when the value is gone
   */
  public native int[] getIDs1() throws VelmoraException;

  /**
   * Selects values (several only where the field allows them).
   *
   * @param ids the IDs
   * @throws VelmoraException when the field cannot take them
   */
  public native void setIDs1(int[] ids) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

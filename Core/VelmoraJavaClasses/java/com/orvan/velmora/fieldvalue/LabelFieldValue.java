package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.FieldDefinition;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;

/** A colour label: one label of its field's list, by ID, with its colour. */
public final class LabelFieldValue extends NativeObject {
  // Made by the bridge.
  private LabelFieldValue(long address) {
    super(address, LabelFieldValue::release);
  }

  private LabelFieldValue() {
    super(0, LabelFieldValue::release);
  }

  private LabelFieldValue(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new LabelFieldValue(twin, address).finalizeNative1();
  }

  /**
   * A new, empty label of a field.
   *
   * @param definition the label field's definition
   * @return the value
   * @throws VelmoraException when it cannot be made
   */
  public static LabelFieldValue create(FieldDefinition definition) throws VelmoraException {
    LabelFieldValue value = new LabelFieldValue();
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
   * The label's colour.
   *
   * @return the colour
   * @throws VelmoraException when the value is gone
   */
  public native int getColor1() throws VelmoraException;

  /**
   * Selects the label by its colour.
   *
   * @param color the colour
   * @throws VelmoraException when no label has it
   */
  public native void setColor1(int color) throws VelmoraException;

  /**
   * The label's ID.
   *
   * @return the ID
   * @throws VelmoraException when the value is gone
   */
  public native int getID1() throws VelmoraException;

  /**
   * Selects the label by ID.
   *
   * @param id the ID
   * @throws VelmoraException when the field has no such label
   */
  public native void setID1(int id) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

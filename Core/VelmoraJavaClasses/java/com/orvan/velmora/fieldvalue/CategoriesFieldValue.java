package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;

/** The categories a record is assigned to ({@link com.orvan.velmora.RecordItem#getCategoriesValue1()}): a set of category IDs of its catalog. */
public final class CategoriesFieldValue extends NativeObject {
  // Made by the bridge.
  private CategoriesFieldValue(long address) {
    super(address, CategoriesFieldValue::release);
  }

  private CategoriesFieldValue() {
    super(0, CategoriesFieldValue::release);
  }

  private CategoriesFieldValue(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new CategoriesFieldValue(twin, address).finalizeNative1();
  }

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
   * The category IDs, ascending.
   *
   * @return the IDs
   * @throws VelmoraException when the value is gone
   */
  public native int[] getIDs1() throws VelmoraException;

  /**
   * The category IDs in the order the system shows them.
   *
   * @return the IDs
   * @throws VelmoraException when the value is gone
   */
  public native int[] getSortedIDs1() throws VelmoraException;

  /**
   * Replaces the IDs.
   *
   * @param ids the IDs
   * @throws VelmoraException when they cannot be set
   */
  public native void setIDs1(int[] ids) throws VelmoraException;

  /**
   * Adds IDs (a related category's ID acts on its original).
   *
   * @param ids the IDs
   * @throws VelmoraException when they cannot be added
   */
  public native void addIDs1(int[] ids) throws VelmoraException;

  /**
   * Removes IDs.
   *
   * @param ids the IDs
   * @throws VelmoraException when they cannot be removed
   */
  public native void removeIDs1(int[] ids) throws VelmoraException;

  /**
   * Adds one ID.
   *
   * @param id the ID
   * @throws VelmoraException when it cannot be added
   */
  public native void addID1(int id) throws VelmoraException;

  /**
   * Removes one ID.
   *
   * @param id the ID
   * @throws VelmoraException when it cannot be removed
   */
  public native void removeID1(int id) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

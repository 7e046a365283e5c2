package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.GUID;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.utils.JPack;

/** An asset cross-reference value: the items an item references, by relation, with their names. */
public final class AssetXRefFieldValue extends NativeObject {
  // Made by the bridge.
  private AssetXRefFieldValue(long address) {
    super(address, AssetXRefFieldValue::release);
  }

  private AssetXRefFieldValue() {
    super(0, AssetXRefFieldValue::release);
  }

  private AssetXRefFieldValue(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new AssetXRefFieldValue(twin, address).finalizeNative1();
  }

  /**
   * A value made from its stored bytes.
   *
   * @param stored the stored bytes, as a binary read of the field gives them
   * @return the value
   * @throws VelmoraException when the bytes are no value
   */
  public static AssetXRefFieldValue create(byte[] stored) throws VelmoraException {
    AssetXRefFieldValue value = new AssetXRefFieldValue();
    value.initNative1(stored);
    value.bound();
    return value;
  }
  // Binds this object to a new value made from stored bytes.
  private native void initNative1(byte[] stored) throws VelmoraException;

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
   * The relations of the references.
   *
   * @return the relations' GUIDs
   * @throws VelmoraException when the value is gone
   */
  public native GUID[] getRelations1() throws VelmoraException;

  /**
   * The items referenced in a relation, ascending.
   *
   * @param relation the relation
   * @return the item IDs
   * @throws VelmoraException when the value is gone
   */
  public native int[] getReferences1(GUID relation) throws VelmoraException;

  /**
   * Whether an item is referenced in a relation.
   *
   * @param relation the relation
   * @param item the item
   * @return whether it is
   * @throws VelmoraException when the value is gone
   */
  public native boolean containsReference1(GUID relation, int item) throws VelmoraException;

  /**
   * The names of referenced items.
   *
   * @param items the items
   * @return a record pack of the names by item ID
   * @throws VelmoraException when they cannot be had
   */
  public native JPack getReferencedItemNames1(int[] items) throws VelmoraException;

  /**
   * Adds a reference.
   *
   * @param relation the relation
   * @param item the item
   * @param name its name
   * @throws VelmoraException when it cannot be added
   */
  public native void addReference1(GUID relation, int item, String name) throws VelmoraException;

  /**
   * Removes a reference.
   *
   * @param relation the relation
   * @param item the item
   * @throws VelmoraException when it cannot be removed
   */
  public native void removeReference1(GUID relation, int item) throws VelmoraException;

  /**
   * Removes the references of a relation.
   *
   * @param relation the relation
   * @throws VelmoraException when they cannot be removed
   */
  public native void removeAllReferences1(GUID relation) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

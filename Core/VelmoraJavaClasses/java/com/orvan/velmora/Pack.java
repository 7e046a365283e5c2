package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/**
 * An editable pack, held on the native side: record packs ("reco") address items by 32-bit keys (four-character
 * codes, {@link JPack#code(String)}), list packs ("list") by position. Keyed puts take (key, value), indexed puts
 * (value, index). {@link JPack} is the form that other calls take and return.
 */
public final class Pack extends NativeObject {
  // Made by the bridge.
  private Pack(long address) {
    super(address, Pack::release);
  }

  private Pack(byte[] data) throws VelmoraException {
    super(0, Pack::release);
    initNativeFromData(data);
    bound();
  }

  private Pack(String xml) throws VelmoraException {
    super(0, Pack::release);
    initNativeFromString(xml);
    bound();
  }

  private Pack(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new Pack(twin, address).finalizeNative();
  }

  /**
   * A pack of bytes, in either byte order.
   *
   * @param data the bytes; null for an empty pack
   * @return the pack
   * @throws VelmoraException when the bytes are no pack
   */
  public static Pack fromData(byte[] data) throws VelmoraException {
    return new Pack(data);
  }

  /**
   * A pack of a {@link JPack}'s bytes.
   *
   * @param pack the pack by value
   * @return the pack
   * @throws VelmoraException when the bytes are no pack
   */
  public static Pack of(JPack pack) throws VelmoraException {
    return new Pack(pack.getBytes());
  }

  /**
   * A pack read from its XML form.
   *
   * @param xml the XML text
   * @return the pack
   * @throws VelmoraException when the text is no pack
   */
  public static Pack fromXML(String xml) throws VelmoraException {
    return new Pack(xml);
  }

  /**
   * A new, empty record pack.
   *
   * @return the pack
   * @throws VelmoraException when it cannot be made
   */
  public static Pack newRecord() throws VelmoraException {
    Pack pack = new Pack((byte[]) null);
    pack.initializeAsRecord();
    return pack;
  }

  /**
   * A new, empty list pack.
   *
   * @return the pack
   * @throws VelmoraException when it cannot be made
   */
  public static Pack newList() throws VelmoraException {
    Pack pack = new Pack((byte[]) null);
    pack.initializeAsList();
    return pack;
  }

  /**
   * The pack by value, in stream byte order.
   *
   * @return the pack
   * @throws VelmoraException when the pack is closed
   */
  public JPack toJPack() throws VelmoraException {
    byte[] bytes = getData(0);
    return new JPack(bytes == null ? new byte[0] : bytes);
  }

  private native void finalizeNative() throws VelmoraException;

  private native void initNativeFromData(byte[] data) throws VelmoraException;

  private native void initNativeFromString(String xml) throws VelmoraException;

  /**
   * Empties the pack to an empty record pack.
   *
   * @throws VelmoraException when the pack is closed
   */
  public native void initializeAsRecord() throws VelmoraException;

  /**
   * Empties the pack to an empty list pack.
   *
   * @throws VelmoraException when the pack is closed
   */
  public native void initializeAsList() throws VelmoraException;

  /**
   * Replaces the pack's content by a pack's bytes.
   *
   * @param data the bytes, in either byte order, null to change nothing
   * @throws VelmoraException when the bytes are no pack
   */
  public native void initializeFromData(byte[] data) throws VelmoraException;

  /**
   * The length of the whole pack in bytes, its type code included.
   *
   * @return the length
   * @throws VelmoraException when the pack is closed
   */
  public native int getDataSize() throws VelmoraException;

  /**
   * The whole pack's bytes.
   *
   * @param order 0 for stream byte order (big-endian), any other for the host's
   * @return the bytes, null for an empty pack
   * @throws VelmoraException when the pack is closed
   */
  public native byte[] getData(int order) throws VelmoraException;

  /**
   * The pack's type code ("reco", "list" or a single value's type).
   *
   * @return the code
   * @throws VelmoraException when the pack is closed
   */
  public native int getType() throws VelmoraException;

  /**
   * The length of the pack after its type code.
   *
   * @return the length
   * @throws VelmoraException when the pack is closed
   */
  public native int getSize() throws VelmoraException;

  /**
   * The number of items.
   *
   * @return the number
   * @throws VelmoraException when the pack is closed
   */
  public native int countItems() throws VelmoraException;

  /**
   * A list item's type code.
   *
   * @param index the position
   * @return the code
   * @throws VelmoraException when there is no such item
   */
  public native int getItemTypeAt(int index) throws VelmoraException;

  /**
   * A list item's size in bytes.
   *
   * @param index the position
   * @return the size
   * @throws VelmoraException when there is no such item
   */
  public native int getItemSizeAt(int index) throws VelmoraException;

  /**
   * A list item's data.
   *
   * @param index the position
   * @param type the type code expected
   * @return the data, null for an empty item
   * @throws VelmoraException when the item is missing or of another type
   */
  public native byte[] getItemDataAt(int index, int type) throws VelmoraException;

  /**
   * A list item as a pack of its own, a copy.
   *
   * @param index the position
   * @return the pack
   * @throws VelmoraException when the item is missing
   */
  public native Pack getPackageAt(int index) throws VelmoraException;

  /**
   * A list item's boolean.
   *
   * @param index the position
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native boolean getBooleanAt(int index) throws VelmoraException;

  /**
   * A list item's byte.
   *
   * @param index the position
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native byte getByteAt(int index) throws VelmoraException;

  /**
   * A list item's 16-bit value.
   *
   * @param index the position
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native short getShortAt(int index) throws VelmoraException;

  /**
   * A list item's 32-bit value.
   *
   * @param index the position
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native int getIntAt(int index) throws VelmoraException;

  /**
   * A list item's 64-bit value.
   *
   * @param index the position
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native long getLongAt(int index) throws VelmoraException;

  /**
   * A list item's GUID.
   *
   * @param index the position
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native GUID getGuidAt(int index) throws VelmoraException;

  /**
   * A list item's double.
   *
   * @param index the position
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native double getDoubleAt(int index) throws VelmoraException;

  /**
   * A list item's text.
   *
   * @param index the position
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native String getStringAt(int index) throws VelmoraException;

  /**
   * Removes a list item.
   *
   * @param index the position
   * @throws VelmoraException when there is no such item
   */
  public native void deleteItemAt(int index) throws VelmoraException;

  /**
   * Inserts a list item of raw data.
   *
   * @param type the type code
   * @param data the data, null changes nothing
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putItemDataAt(int type, byte[] data, int index) throws VelmoraException;

  /**
   * Inserts a copy of another pack as a list item.
   *
   * @param pack the pack
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putPackageAt(Pack pack, int index) throws VelmoraException;

  /**
   * Inserts a boolean list item.
   *
   * @param value the value
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putBooleanAt(boolean value, int index) throws VelmoraException;

  /**
   * Inserts a byte list item.
   *
   * @param value the value
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putByteAt(byte value, int index) throws VelmoraException;

  /**
   * Inserts a 16-bit list item.
   *
   * @param value the value
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putShortAt(short value, int index) throws VelmoraException;

  /**
   * Inserts a 32-bit list item.
   *
   * @param value the value
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putIntAt(int value, int index) throws VelmoraException;

  /**
   * Inserts a 64-bit list item.
   *
   * @param value the value
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putLongAt(long value, int index) throws VelmoraException;

  /**
   * Inserts a GUID list item.
   *
   * @param value the value
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putGUIDAt(GUID value, int index) throws VelmoraException;

  /**
   * Inserts a double list item.
   *
   * @param value the value
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putDoubleAt(double value, int index) throws VelmoraException;

  /**
   * Inserts a text list item.
   *
   * @param value the value, null for the empty text
   * @param index the position it goes before
   * @throws VelmoraException when the position is past the end
   */
  public native void putStringAt(String value, int index) throws VelmoraException;

  /**
   * The key of a record item.
   *
   * @param index the position
   * @return the key, 0 past the end
   * @throws VelmoraException when the pack is no record
   */
  public native int getIndKey(int index) throws VelmoraException;

  /**
   * Whether a record item has the key.
   *
   * @param key the key
   * @return whether one has
   * @throws VelmoraException when the pack is no record
   */
  public native boolean hasItem(int key) throws VelmoraException;

  /**
   * A record item's size in bytes.
   *
   * @param key the key
   * @return the size
   * @throws VelmoraException when there is no such item
   */
  public native int getItemSize(int key) throws VelmoraException;

  /**
   * A record item's type code.
   *
   * @param key the key
   * @return the code
   * @throws VelmoraException when there is no such item
   */
  public native int getItemType(int key) throws VelmoraException;

  /**
   * A record item's data.
   *
   * @param key the key
   * @param type the type code expected
   * @return the data, null when it is empty or of another type
   * @throws VelmoraException when there is no such item
   */
  public native byte[] getItemData(int key, int type) throws VelmoraException;

  /**
   * A record item as a pack of its own, a copy.
   *
   * @param key the key
   * @return the pack
   * @throws VelmoraException when there is no such item
   */
  public native Pack getPackage(int key) throws VelmoraException;

  /**
   * A record item's boolean.
   *
   * @param key the key
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native boolean getBoolean(int key) throws VelmoraException;

  /**
   * A record item's byte.
   *
   * @param key the key
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native byte getByte(int key) throws VelmoraException;

  /**
   * A record item's 16-bit value.
   *
   * @param key the key
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native short getShort(int key) throws VelmoraException;

  /**
   * A record item's 32-bit value (the first of an array).
   *
   * @param key the key
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native int getInt(int key) throws VelmoraException;

  /**
   * A record item's 32-bit values.
   *
   * @param key the key
   * @return the values
   * @throws VelmoraException when the item is missing or of another type
   */
  public native int[] getIntArray(int key) throws VelmoraException;

  /**
   * A record item's 64-bit value.
   *
   * @param key the key
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native long getLong(int key) throws VelmoraException;

  /**
   * A record item's GUID.
   *
   * @param key the key
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native GUID getGUID(int key) throws VelmoraException;

  /**
   * A record item's double.
   *
   * @param key the key
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native double getDouble(int key) throws VelmoraException;

  /**
   * A record item's text.
   *
   * @param key the key
   * @return the value
   * @throws VelmoraException when the item is missing or of another type
   */
  public native String getString(int key) throws VelmoraException;

  /**
   * Removes a record item.
   *
   * @param key the key
   * @throws VelmoraException when there is no such item
   */
  public native void deleteItem(int key) throws VelmoraException;

  /**
   * Stores raw data under a key.
   *
   * @param key the key
   * @param type the type code
   * @param data the data, null changes nothing
   * @throws VelmoraException when the pack is no record
   */
  public native void putItemData(int key, int type, byte[] data) throws VelmoraException;

  /**
   * Stores a copy of another pack under a key.
   *
   * @param key the key
   * @param pack the pack
   * @throws VelmoraException when the pack is no record
   */
  public native void putPackage(int key, Pack pack) throws VelmoraException;

  /**
   * Stores a boolean under a key.
   *
   * @param key the key
   * @param value the value
   * @throws VelmoraException when the pack is no record
   */
  public native void putBoolean(int key, boolean value) throws VelmoraException;

  /**
   * Stores a byte under a key.
   *
   * @param key the key
   * @param value the value
   * @throws VelmoraException when the pack is no record
   */
  public native void putByte(int key, byte value) throws VelmoraException;

  /**
   * Stores a 16-bit value under a key.
   *
   * @param key the key
   * @param value the value
   * @throws VelmoraException when the pack is no record
   */
  public native void putShort(int key, short value) throws VelmoraException;

  /**
   * Stores a 32-bit value under a key.
   *
   * @param key the key
   * @param value the value
   * @throws VelmoraException when the pack is no record
   */
  public native void putInt(int key, int value) throws VelmoraException;

  /**
   * Stores a 64-bit value under a key.
   *
   * @param key the key
   * @param value the value
   * @throws VelmoraException when the pack is no record
   */
  public native void putLong(int key, long value) throws VelmoraException;

  /**
   * Stores a GUID under a key.
   *
   * @param key the key
   * @param value the value
   * @throws VelmoraException when the pack is no record
   */
  public native void putGUID(int key, GUID value) throws VelmoraException;

  /**
   * Stores a double under a key.
   *
   * @param key the key
   * @param value the value
   * @throws VelmoraException when the pack is no record
   */
  public native void putDouble(int key, double value) throws VelmoraException;

  /**
   * Stores a text under a key.
   *
   * @param key the key
   * @param value the value, null for the empty text
   * @throws VelmoraException when the pack is no record
   */
  public native void putString(int key, String value) throws VelmoraException;

  /**
   * Stores 32-bit values under a key as one item.
   *
   * @param key the key
   * @param values the values, null for none
   * @throws VelmoraException when the pack is no record
   */
  public native void putIntArray(int key, int[] values) throws VelmoraException;

  /**
   * Converts the whole pack's byte order in place.
   *
   * @param toHost true when the bytes are in stream order and go to the host's, false the other way
   * @throws VelmoraException when the pack is closed
   */
  public native void swap(boolean toHost) throws VelmoraException;

  /**
   * The pack's XML form, whose declaration names UTF-16.
   *
   * @return the XML text
   */
  @Override
  public native String toString();
}

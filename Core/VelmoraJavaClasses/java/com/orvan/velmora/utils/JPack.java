package com.orvan.velmora.utils;

import com.orvan.velmora.GUID;
import com.orvan.velmora.VelmoraException;
import java.nio.BufferUnderflowException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * A pack by value: the bytes of one of the system's typed containers, as the calls of the API take and return them.
 * A record pack ("reco") holds items under 32-bit keys, a list pack ("list") items in order; each item has a type
 * code (a {@linkplain #code(String) four-character code}) and data.
 *
 * <p>The bytes are in stream byte order (big-endian), as packs are in files and on the wire. The readers here take
 * them apart in Java; a pack to change is better made a {@link com.orvan.velmora.Pack}. A reader fails with
 * {@link IllegalArgumentException} when the key or index is missing or the item is of another type, and with
 * {@link IllegalStateException} when the bytes are not a whole pack.
 */
public final class JPack {
  /** The type code of a record pack. */
  public static final int RECORD = code("reco");
  /** The type code of a list pack. */
  public static final int LIST = code("list");
  /** The type code of a boolean item. */
  public static final int BOOLEAN = code("Bool");
  /** The type code of a signed 32-bit item. */
  public static final int INT = code("Long");
  /** The type code of a signed 64-bit item. */
  public static final int LONG = code("Lo64");
  /** The type code of a double item. */
  public static final int DOUBLE = code("Dble");
  /** The type code of a GUID item. */
  public static final int GUID_ITEM = code("gUid");
  /** The type code of a text item of UTF-16 code units. */
  public static final int UNICODE_TEXT = code("UChr");
  /** The type code of a text item of single-byte characters. */
  public static final int BYTE_TEXT = code("text");

  private static final int HEADER = 8;

  // Read by name by the bridge.
  private final byte[] coreData;

  /**
   * A pack of these bytes, in stream byte order; the array is kept, not copied.
   *
   * @param coreData the whole pack: its type code, its item count and its items
   */
  public JPack(byte[] coreData) {
    this.coreData = coreData;
  }

  /**
   * The four characters as a type code or key: the first in the most significant byte.
   *
   * @param fourChars four ASCII characters, such as "Name"
   * @return the code
   */
  public static int code(String fourChars) {
    if (fourChars.length() != 4) throw new IllegalArgumentException("not four characters: " + fourChars);
    int value = 0;
    for (int i = 0; i < 4; i++) value = value << 8 | (fourChars.charAt(i) & 0xFF);
    return value;
  }

  /**
   * A copy of the pack's bytes.
   *
   * @return the bytes in stream byte order
   */
  public byte[] getBytes() {
    return coreData == null ? new byte[0] : coreData.clone();
  }

  /**
   * The pack's type code: {@link #RECORD}, {@link #LIST} or the type of a single value.
   *
   * @return the code
   */
  public int getType() {
    return reader(0).getInt();
  }

  /**
   * The number of items of a record or list pack.
   *
   * @return the count
   */
  public int count() {
    requireContainer();
    return reader(4).getInt();
  }

  /**
   * Whether a record pack holds an item under the key.
   *
   * @param key the key
   * @return whether it does
   */
  public boolean has(int key) {
    return locate(key, -1) != null;
  }

  /**
   * The keys of a record pack, in the pack's order.
   *
   * @return the keys
   */
  public int[] keys() {
    requireType(RECORD);
    int[] keys = new int[count()];
    ByteBuffer items = reader(HEADER);
    for (int i = 0; i < keys.length; i++) {
      int size = items.getInt();
      keys[i] = items.getInt();
      skip(items, 4 + padded(size));
    }
    return keys;
  }

  /**
   * The text under the key ("UChr" or "text" item).
   *
   * @param key the key
   * @return the text
   */
  public String getString(int key) {
    return text(item(key, -1));
  }

  /**
   * The text at a position of a list pack.
   *
   * @param index the position, from 0
   * @return the text
   */
  public String getStringAt(int index) {
    return text(itemAt(index));
  }

  /**
   * The signed 32-bit value under the key (the first of an array item).
   *
   * @param key the key
   * @return the value
   */
  public int getInt(int key) {
    return item(key, INT).data.getInt();
  }

  /**
   * The signed 64-bit value under the key.
   *
   * @param key the key
   * @return the value
   */
  public long getLong(int key) {
    return item(key, LONG).data.getLong();
  }

  /**
   * The double under the key.
   *
   * @param key the key
   * @return the value
   */
  public double getDouble(int key) {
    return item(key, DOUBLE).data.getDouble();
  }

  /**
   * The boolean under the key.
   *
   * @param key the key
   * @return the value
   */
  public boolean getBoolean(int key) {
    return item(key, BOOLEAN).data.get() != 0;
  }

  /**
   * The GUID under the key.
   *
   * @param key the key
   * @return the GUID
   */
  public GUID getGUID(int key) {
    ByteBuffer data = item(key, GUID_ITEM).data;
    long first = data.getInt() & 0xFFFFFFFFL;
    int second = data.getShort() & 0xFFFF;
    int third = data.getShort() & 0xFFFF;
    byte[] last = new byte[8];
    data.get(last);
    return new GUID(first, second, third, last[0], last[1], last[2], last[3], last[4], last[5], last[6], last[7]);
  }

  /**
   * The record or list pack under the key, as a pack of its own.
   *
   * @param key the key
   * @return the pack
   */
  public JPack getPack(int key) {
    return pack(item(key, -1));
  }

  /**
   * The record or list pack at a position of a list pack.
   *
   * @param index the position, from 0
   * @return the pack
   */
  public JPack getPackAt(int index) {
    return pack(itemAt(index));
  }

  /**
   * The pack read from its XML form.
   *
   * @param xml the XML text
   * @return the pack
   * @throws VelmoraException when the text is no pack
   */
  public static JPack fromXML(String xml) throws VelmoraException {
    return fromXML1(xml);
  }

  /**
   * The pack's XML form.
   *
   * @return the XML text
   * @throws VelmoraException when the bytes are no pack
   */
  public String toXML() throws VelmoraException {
    return toXML1(this);
  }

  /**
   * Parses the XML form of a pack.
   *
   * @param xml the XML text
   * @return the pack
   * @throws VelmoraException when the text is no pack
   */
  public static native JPack fromXML1(String xml) throws VelmoraException;

  /**
   * The XML form of a pack.
   *
   * @param pack the pack
   * @return the XML text
   * @throws VelmoraException when the bytes are no pack
   */
  public static native String toXML1(JPack pack) throws VelmoraException;

  @Override
  public boolean equals(Object other) {
    return other instanceof JPack && Arrays.equals(coreData, ((JPack) other).coreData);
  }

  @Override
  public int hashCode() {
    return Arrays.hashCode(coreData);
  }

  // ---- Reading

  private static final class Item {
    final int type;
    final ByteBuffer data;

    Item(int type, ByteBuffer data) {
      this.type = type;
      this.data = data;
    }
  }

  private ByteBuffer reader(int from) {
    if (coreData == null || coreData.length < HEADER && from > 0 || coreData.length < 4) {
      throw new IllegalStateException("the bytes are not a whole pack");
    }
    ByteBuffer buffer = ByteBuffer.wrap(coreData).order(ByteOrder.BIG_ENDIAN);
    buffer.position(from);
    return buffer;
  }

  private void requireContainer() {
    int type = getType();
    if (type != RECORD && type != LIST) throw new IllegalArgumentException("not a record or list pack");
  }

  private void requireType(int type) {
    if (getType() != type) throw new IllegalArgumentException(type == RECORD ? "not a record pack" : "not a list pack");
  }

  private static int padded(int size) {
    return (size + 3) & ~3;
  }

  private static void skip(ByteBuffer buffer, int bytes) {
    if (bytes < 0 || bytes > buffer.remaining()) throw new IllegalStateException("the bytes are not a whole pack");
    buffer.position(buffer.position() + bytes);
  }

  // The item under `key` of a record pack, of `type` unless that is -1; null when there is none.
  private Item locate(int key, int type) {
    requireType(RECORD);
    try {
      ByteBuffer items = reader(HEADER);
      for (int i = count(); i > 0; i--) {
        int size = items.getInt();
        int itemKey = items.getInt();
        int itemType = items.getInt();
        if (size < 0 || size > items.remaining()) throw new IllegalStateException("the bytes are not a whole pack");
        if (itemKey == key) {
          if (type != -1 && itemType != type) throw new IllegalArgumentException("the item is of another type");
          return new Item(itemType, slice(items, size));
        }
        skip(items, padded(size));
      }
      return null;
    } catch (BufferUnderflowException e) {
      throw new IllegalStateException("the bytes are not a whole pack", e);
    }
  }

  private Item item(int key, int type) {
    Item found = locate(key, type);
    if (found == null) throw new IllegalArgumentException("no item under the key " + key);
    return found;
  }

  private Item itemAt(int index) {
    requireType(LIST);
    if (index < 0 || index >= count()) throw new IllegalArgumentException("no item at " + index);
    try {
      ByteBuffer items = reader(HEADER);
      for (int i = 0;; i++) {
        int size = items.getInt();
        int type = items.getInt();
        if (size < 0 || size > items.remaining()) throw new IllegalStateException("the bytes are not a whole pack");
        if (i == index) return new Item(type, slice(items, size));
        skip(items, padded(size));
      }
    } catch (BufferUnderflowException e) {
      throw new IllegalStateException("the bytes are not a whole pack", e);
    }
  }

  private static ByteBuffer slice(ByteBuffer items, int size) {
    ByteBuffer data = items.slice().order(ByteOrder.BIG_ENDIAN);
    data.limit(size);
    return data;
  }

  private static String text(Item item) {
    byte[] bytes = new byte[item.data.remaining()];
    item.data.get(bytes);
    if (item.type == UNICODE_TEXT) return new String(bytes, StandardCharsets.UTF_16BE);
    if (item.type == BYTE_TEXT) return new String(bytes, StandardCharsets.ISO_8859_1);
    throw new IllegalArgumentException("the item is no text");
  }

  private static JPack pack(Item item) {
    if (item.type != RECORD && item.type != LIST) throw new IllegalArgumentException("the item is no pack");
    byte[] bytes = new byte[4 + item.data.remaining()];
    ByteBuffer.wrap(bytes).order(ByteOrder.BIG_ENDIAN).putInt(item.type).put(item.data);
    return new JPack(bytes);
  }
}

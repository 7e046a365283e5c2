package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/**
 * The definition of one field of a table: its GUID, name, type and options, as the catalog had it when this object
 * was made ({@link Layout#getFieldDefinition1(GUID)}).
 */
public final class FieldDefinition extends NativeObject {
  /** The type code of a text field. */
  public static final int TYPE_TEXT = 0;
  /** The type code of a boolean field. */
  public static final int TYPE_BOOLEAN = 1;
  /** The type code of a 32-bit integer field. */
  public static final int TYPE_INTEGER = 2;
  /** The type code of a real field. */
  public static final int TYPE_REAL = 3;
  /** The type code of a date field. */
  public static final int TYPE_DATE = 4;
  /** The type code of a binary field. */
  public static final int TYPE_BINARY = 5;
  /** The type code of a picture field. */
  public static final int TYPE_PICTURE = 6;
  /** The type code of a string-enumeration field. */
  public static final int TYPE_STRING_ENUM = 7;
  /** The type code of an audio field. */
  public static final int TYPE_AUDIO = 8;
  /** The type code of a 64-bit integer field. */
  public static final int TYPE_LONG_INTEGER = 9;
  /** The type code of a table field. */
  public static final int TYPE_TABLE = 10;

  private static final int SHORT_ID_KEY = 34;
  private static final int TYPE_KEY = 36;
  private static final int UID_KEY = 44;
  private static final int NAMES_KEY = JPack.code("Nmes");

  // Read by name by the native side's tests.
  private final JPack m_definition;

  // Made by the bridge.
  FieldDefinition(long address, JPack definition) {
    super(address, FieldDefinition::release);
    m_definition = definition;
  }

  private FieldDefinition(Twin twin, long address) {
    super(twin, address);
    m_definition = null;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new FieldDefinition(twin, address).finalizeNative1();
  }

  /**
   * The field's whole definition pack.
   *
   * @return the record pack
   */
  public JPack getDefinitionPack() {
    return m_definition;
  }

  /**
   * The field's GUID.
   *
   * @return the GUID
   */
  public GUID getFieldUID() {
    return m_definition.getGUID(UID_KEY);
  }

  /**
   * The field's number in its table.
   *
   * @return the number
   */
  public int getShortID() {
    return m_definition.getInt(SHORT_ID_KEY);
  }

  /**
   * The field's type: one of the {@code TYPE_} codes.
   *
   * @return the code
   */
  public int getType() {
    return m_definition.getInt(TYPE_KEY);
  }

  /**
   * The name of a field type.
   *
   * @param type a {@code TYPE_} code
   * @return its name, such as "text" or "integer"
   */
  public static String typeName(int type) {
    switch (type) {
      case TYPE_TEXT: return "text";
      case TYPE_BOOLEAN: return "boolean";
      case TYPE_INTEGER: return "integer";
      case TYPE_REAL: return "real";
      case TYPE_DATE: return "date";
      case TYPE_BINARY: return "binary";
      case TYPE_PICTURE: return "picture";
      case TYPE_STRING_ENUM: return "enumeration";
      case TYPE_AUDIO: return "audio";
      case TYPE_LONG_INTEGER: return "64-bit integer";
      case TYPE_TABLE: return "table";
      default: return "type " + type;
    }
  }

  /**
   * The field's name in the user's language (else its default name).
   *
   * @return the name
   */
  public String getName() {
    return getName(Velmora.getLanguageID());
  }

  /**
   * The field's name in a language, else its default name.
   *
   * @param language the language identifier
   * @return the name
   */
  public String getName(int language) {
    JPack names = m_definition.getPack(NAMES_KEY);
    if (names.has(language)) return names.getString(language);
    if (names.has(0)) return names.getString(0);
    int[] languages = names.keys();
    return languages.length > 0 ? names.getString(languages[0]) : "";
  }

  /**
   * The definition's session.
   *
   * @return the session
   * @throws VelmoraException when it cannot be had
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * The layout the definition belongs to.
   *
   * @return the layout
   * @throws VelmoraException when it cannot be had
   */
  public native Layout getLayout1() throws VelmoraException;

  /**
   * The IDs of a string-enumeration field's values, in the order the field gives for a language.
   *
   * @param language the language identifier
   * @return the IDs
   * @throws VelmoraException when they cannot be had
   */
  public native int[] getStringEnumIDs1(int language) throws VelmoraException;

  /**
   * The name of one value of a string-enumeration field.
   *
   * @param id the value's ID
   * @param language the language identifier
   * @return the name
   * @throws VelmoraException when the field has no such value
   */
  public native String getStringEnumName1(int id, int language) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

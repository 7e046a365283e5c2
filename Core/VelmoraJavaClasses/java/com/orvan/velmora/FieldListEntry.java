package com.orvan.velmora;

/**
 * A field that a native module (a filter or other plug-in) can fill: its GUID, its module, its type and names
 * ({@link com.orvan.velmora.modules.NativeModule#getAvailableRecordFields1()}).
 */
public final class FieldListEntry extends NativeObject {
  // Read by name by the native side's tests.
  private final GUID moduleUID;
  private final GUID fieldUID;
  private final int type;
  private final int interpretation;
  private final int flags;
  private final String moduleName;
  private final String name;
  private final String masterCategoryName;

  // Made by the bridge.
  FieldListEntry(long address, GUID moduleUID, GUID fieldUID, int type, int interpretation, int flags,
      String moduleName, String name, String masterCategoryName) {
    super(address, FieldListEntry::release);
    this.moduleUID = moduleUID;
    this.fieldUID = fieldUID;
    this.type = type;
    this.interpretation = interpretation;
    this.flags = flags;
    this.moduleName = moduleName;
    this.name = name;
    this.masterCategoryName = masterCategoryName;
  }

  private FieldListEntry(Twin twin, long address) {
    super(twin, address);
    moduleUID = null;
    fieldUID = null;
    type = 0;
    interpretation = 0;
    flags = 0;
    moduleName = null;
    name = null;
    masterCategoryName = null;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new FieldListEntry(twin, address).finalizeNative1();
  }

  /**
   * The GUID of the module that fills the field.
   *
   * @return the GUID
   */
  public GUID getModuleUID() {
    return moduleUID;
  }

  /**
   * The field's GUID.
   *
   * @return the GUID
   */
  public GUID getFieldUID() {
    return fieldUID;
  }

  /**
   * The field's type code ({@link FieldDefinition#TYPE_TEXT} and the others).
   *
   * @return the code
   */
  public int getType() {
    return type;
  }

  /**
   * How the field's value is to be read.
   *
   * @return the value interpretation
   */
  public int getValueInterpretation() {
    return interpretation;
  }

  /**
   * The field's support flags.
   *
   * @return the flags
   */
  public int getSupportFlags() {
    return flags;
  }

  /**
   * The module's name in the user-interface language.
   *
   * @return the name
   */
  public String getModuleName() {
    return moduleName;
  }

  /**
   * The field's name.
   *
   * @return the name
   */
  public String getName() {
    return name;
  }

  /**
   * The default master category name of the categories field, null for others.
   *
   * @return the name, or null
   */
  public String getMasterCategoryName() {
    return masterCategoryName;
  }

  /**
   * The entry's session.
   *
   * @return the session
   * @throws VelmoraException when it cannot be had
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * The module's name in a language.
   *
   * @param language the language identifier
   * @return the name
   * @throws VelmoraException when it cannot be had
   */
  public native String getModuleName1(int language) throws VelmoraException;

  /**
   * The field's name in a language.
   *
   * @param language the language identifier
   * @return the name
   * @throws VelmoraException when it cannot be had
   */
  public native String getName1(int language) throws VelmoraException;

  /**
   * The IDs of a string-enumeration field's values for a language.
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

  /**
   * The GUIDs of a table field's sub-fields.
   *
   * @return the GUIDs, null for a field that is no table
   * @throws VelmoraException when they cannot be had
   */
  public native GUID[] getTableFieldUIDs1() throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

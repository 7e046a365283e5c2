package com.orvan.velmora;

import java.util.LinkedHashMap;
import java.util.Map;

/**
 * The layout of one table of a catalog: the table's fields. Fields are addressed by GUID everywhere in the API; a
 * layout gives the GUID of a field by its name ({@link #findField(String)}), and the constants of
 * {@link Fields} give those of the standard fields.
 */
public final class Layout extends NativeObject {
  // Read by name by the native side's tests.
  private final String table;

  // Made by the bridge.
  private Layout(long address, String table) {
    super(address, Layout::release);
    this.table = table;
  }

  private Layout(Twin twin, long address) {
    super(twin, address);
    table = null;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new Layout(twin, address).finalizeNative1();
  }

  /**
   * The table's name.
   *
   * @return the name
   */
  public String getTableName() {
    return table;
  }

  /**
   * The fields of the table by their names in the user's language, in the layout's order.
   *
   * @return the GUID of each field under its name
   * @throws VelmoraException when the layout cannot be read
   */
  public Map<String, GUID> getFieldsByName() throws VelmoraException {
    Map<String, GUID> fields = new LinkedHashMap<>();
    for (GUID field : getFieldUIDs1(false)) {
      try (FieldDefinition definition = getFieldDefinition1(field)) {
        fields.putIfAbsent(definition.getName(), field);
      }
    }
    return fields;
  }

  /**
   * The GUID of the field of that name: its name in the user's language, compared exactly first and then without
   * regard to case.
   *
   * @param name the field's name, such as "Asset name"
   * @return the GUID
   * @throws VelmoraException when the layout cannot be read
   * @throws IllegalArgumentException when the table has no field of that name
   */
  public GUID findField(String name) throws VelmoraException {
    Map<String, GUID> fields = getFieldsByName();
    GUID exact = fields.get(name);
    if (exact != null) return exact;
    for (Map.Entry<String, GUID> field : fields.entrySet()) {
      if (field.getKey().equalsIgnoreCase(name)) return field.getValue();
    }
    throw new IllegalArgumentException("The table \"" + table + "\" has no field named \"" + name + "\"");
  }

  /**
   * The catalog of the layout.
   *
   * @return the catalog
   * @throws VelmoraException when it cannot be had
   */
  public native Catalog getCatalog1() throws VelmoraException;

  /**
   * The GUID of the field with a short numeric identifier.
   *
   * @param shortID the field's number in the table
   * @return its GUID
   * @throws VelmoraException when no field has that number
   */
  public native GUID findFieldUID1(int shortID) throws VelmoraException;

  /**
   * The GUIDs of the table's fields.
   *
   * @param withVirtualFields also those of the virtual fields
   * @return the GUIDs
   * @throws VelmoraException when they cannot be had
   */
  public native GUID[] getFieldUIDs1(boolean withVirtualFields) throws VelmoraException;

  /**
   * The GUIDs of the fields that have validators.
   *
   * @return the GUIDs
   * @throws VelmoraException when they cannot be had
   */
  public native GUID[] getFieldUIDsWithValidators1() throws VelmoraException;

  /**
   * Whether the table has the field.
   *
   * @param field the field's GUID
   * @return whether it has
   * @throws VelmoraException when it cannot be asked
   */
  public native boolean hasFieldDefinition1(GUID field) throws VelmoraException;

  /**
   * The definition of a field: its name, type and options.
   *
   * @param field the field's GUID
   * @return the definition
   * @throws VelmoraException when the table has no such field
   */
  public native FieldDefinition getFieldDefinition1(GUID field) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

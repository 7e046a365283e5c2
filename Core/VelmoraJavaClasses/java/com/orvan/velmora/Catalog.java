package com.orvan.velmora;

import com.orvan.velmora.fieldvalue.AssetReference;
import com.orvan.velmora.utils.JPack;
import java.util.ArrayList;
import java.util.List;

/**
 * An open catalog, local or on a server: its name, state and properties, collections over its tables, their layouts,
 * and its maintenance. A catalog's records are the table {@link #RECORDS}, its categories {@link #CATEGORIES}.
 */
public final class Catalog extends NativeObject {
  /** The table of a catalog's asset records. */
  public static final String RECORDS = "AssetRecords";
  /** The table of a catalog's categories. */
  public static final String CATEGORIES = "Categories";
  /** The table that relates records to their categories. */
  public static final String RECORD_CATEGORY_RELATIONS = "RecordCategoryRelations";
  /** The tables every catalog of the system may have, in this order. */
  public static final List<String> STANDARD_TABLES = List.of(RECORDS, CATEGORIES, RECORD_CATEGORY_RELATIONS);

  // Read by name by the native side's tests.
  private final int catalogID;

  // Made by the bridge.
  private Catalog(long address, int catalogID) {
    super(address, Catalog::release);
    this.catalogID = catalogID;
  }

  private Catalog(Twin twin, long address) {
    super(twin, address);
    catalogID = 0;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new Catalog(twin, address).finalizeNative1();
  }

  /**
   * The catalog's identifier on its server (or among the local catalogs).
   *
   * @return the identifier
   */
  public int getID() {
    return catalogID;
  }

  /**
   * The standard tables ({@link #STANDARD_TABLES}) that this catalog has.
   *
   * @return their names
   * @throws VelmoraException when the catalog cannot be asked
   */
  public List<String> getTableNames() throws VelmoraException {
    List<String> names = new ArrayList<>();
    for (String table : STANDARD_TABLES) if (hasTable1(table)) names.add(table);
    return names;
  }

  /**
   * A collection of the records that a query text finds, in the user's language.
   *
   * @param query the query text, such as {@code "Asset name" ? lantern}
   * @return the collection
   * @throws VelmoraException when the query cannot be read or run
   */
  public RecordItemCollection search(String query) throws VelmoraException {
    return newRecordItemCollection1(query, null);
  }

  /**
   * The catalog's session.
   *
   * @return the session
   * @throws VelmoraException when it cannot be had
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * Whether the catalog is on a server.
   *
   * @return whether it is
   * @throws VelmoraException when it cannot be asked
   */
  public native boolean isRemoteCatalog1() throws VelmoraException;

  /**
   * The catalog's name.
   *
   * @return the name
   * @throws VelmoraException when it cannot be had
   */
  public native String getName1() throws VelmoraException;

  /**
   * The catalog's display name in a language.
   *
   * @param language the language identifier
   * @return the name, null when it has none in that language
   * @throws VelmoraException when it cannot be had
   */
  public native String getDisplayName1(int language) throws VelmoraException;

  /**
   * The catalog's description in a language.
   *
   * @param language the language identifier
   * @return the description, null when it has none in that language
   * @throws VelmoraException when it cannot be had
   */
  public native String getDescription1(int language) throws VelmoraException;

  /**
   * The catalog's location.
   *
   * @return the location
   * @throws VelmoraException when it cannot be had
   */
  public native String getLocation1() throws VelmoraException;

  /**
   * The catalog's state: 'ReOn', 'Accs', 'Damg', 'CReb', 'CCom', 'CMig', each the text "1" or "0".
   *
   * @return the record pack
   * @throws VelmoraException when it cannot be had
   */
  public native JPack getCatalogInfo1() throws VelmoraException;

  /**
   * The pack that identifies the catalog, for finding it again ({@link Server#findCatalogID2(JPack)}).
   *
   * @return the reference
   * @throws VelmoraException when it cannot be had
   */
  public native JPack getCatalogReference1() throws VelmoraException;

  /**
   * A collection over a table.
   *
   * @param table the table's name
   * @param all with all its items (else none)
   * @return the collection
   * @throws VelmoraException when the catalog has no such table
   */
  public native ItemCollection newItemCollection1(String table, boolean all) throws VelmoraException;

  /**
   * A collection of a table's items that a query text finds.
   *
   * @param table the table's name
   * @param query the query text; empty or null for an empty collection
   * @param options the parser's options
   * @param locale the locale of the query's words, null for the user's
   * @return the collection
   * @throws VelmoraException when the query cannot be read or run
   */
  public native ItemCollection newItemCollection2(String table, String query, int options, String locale)
      throws VelmoraException;

  /**
   * A collection of the records that a query text finds.
   *
   * @param query the query text
   * @param locale the locale of the query's words, null for the user's
   * @return the collection
   * @throws VelmoraException when the query cannot be read or run
   */
  public native RecordItemCollection newRecordItemCollection1(String query, String locale) throws VelmoraException;

  /**
   * A collection over the records.
   *
   * @param all with all records (else none)
   * @return the collection
   * @throws VelmoraException when it cannot be made
   */
  public native RecordItemCollection newRecordItemCollection2(boolean all) throws VelmoraException;

  /**
   * A new, empty collection of categories.
   *
   * @return the collection
   * @throws VelmoraException when it cannot be made
   */
  public native CategoryItemCollection newCategoryItemCollection1() throws VelmoraException;

  /**
   * A new, empty collection of categories that carries a text.
   *
   * @param path the text
   * @return the collection
   * @throws VelmoraException when it cannot be made
   */
  public native CategoryItemCollection newCategoryItemCollection2(String path) throws VelmoraException;

  /**
   * The collection of all the catalog's categories.
   *
   * @return the collection
   * @throws VelmoraException when it cannot be had
   */
  public native AllCategoriesItemCollection getAllCategoriesItemCollection1() throws VelmoraException;

  /**
   * The catalog's properties.
   *
   * @return the pack
   * @throws VelmoraException when they cannot be had
   */
  public native JPack getPropertiesPack1() throws VelmoraException;

  /**
   * Sets the catalog's properties.
   *
   * @param properties the pack
   * @throws VelmoraException when they cannot be set
   */
  public native void setPropertiesPack1(JPack properties) throws VelmoraException;

  /**
   * The server of a catalog on a server.
   *
   * @return the connection
   * @throws VelmoraException for a local catalog
   */
  public native Server getServer1() throws VelmoraException;

  /**
   * Whether the catalog has a table of that name.
   *
   * @param table the name
   * @return whether it has
   * @throws VelmoraException when it cannot be asked
   */
  public native boolean hasTable1(String table) throws VelmoraException;

  /**
   * The layout of a table: its fields.
   *
   * @param table the table's name ({@link #RECORDS}, {@link #CATEGORIES}, ...)
   * @return the layout
   * @throws VelmoraException when the catalog has no such table
   */
  public native Layout getLayout1(String table) throws VelmoraException;

  /**
   * The catalog's owner: a {@link Server} or a {@link VelmoraSession}.
   *
   * @return the owner
   * @throws VelmoraException when it cannot be had
   */
  public native Object getParent1() throws VelmoraException;

  /**
   * Sends a text message to a server module.
   *
   * @param module the module's identifier
   * @param message the message
   * @param parameter its parameter
   * @return the reply
   * @throws VelmoraException when the module cannot be reached
   */
  public native String sendServerModuleMessage1(String module, String message, String parameter)
      throws VelmoraException;

  /**
   * Sends bytes to a server module.
   *
   * @param module the module's identifier
   * @param data the bytes
   * @return the reply
   * @throws VelmoraException when the module cannot be reached
   */
  public native byte[] sendServerModuleMessage2(String module, byte[] data) throws VelmoraException;

  /**
   * Whether the catalog is read-only.
   *
   * @return whether it is
   * @throws VelmoraException when it cannot be asked
   */
  public native boolean getIsReadOnly1() throws VelmoraException;

  /**
   * Rebuilds the catalog's files.
   *
   * @param repair whether to repair what is damaged
   * @throws VelmoraException when it cannot be rebuilt
   */
  public native void rebuild1(boolean repair) throws VelmoraException;

  /**
   * Compresses the catalog's files.
   *
   * @throws VelmoraException when it cannot be compressed
   */
  public native void compress1() throws VelmoraException;

  /**
   * Backs the catalog up.
   *
   * @param target where the backup goes
   * @throws VelmoraException when it cannot be backed up
   */
  public native void backup1(String target) throws VelmoraException;

  /**
   * Whether category names must be unique.
   *
   * @return whether they must
   * @throws VelmoraException when it cannot be asked
   */
  public native boolean getKeepCategoryNamesUnique1() throws VelmoraException;

  /**
   * The catalog's central asset location.
   *
   * @return its reference, null when the catalog has none
   * @throws VelmoraException when it cannot be had
   */
  public native AssetReference getCentralAssetLocationReference1() throws VelmoraException;

  /**
   * How the catalog uses its central asset location.
   *
   * @return the usage value
   * @throws VelmoraException when it cannot be had
   */
  public native int getCentralAssetLocationUsage1() throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

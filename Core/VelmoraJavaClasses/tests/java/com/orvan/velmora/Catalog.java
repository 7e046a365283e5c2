package com.orvan.velmora;

import com.orvan.velmora.fieldvalue.AssetReference;
import com.orvan.velmora.utils.JPack;

/** The tests' stand-in for the Java API's catalog: what its constructor was given, and the natives. */
public final class Catalog {
  public long m_native;
  public final int catalogID;

  public Catalog(long address, int catalogID) {
    m_native = address;
    this.catalogID = catalogID;
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native boolean isRemoteCatalog1() throws VelmoraException;

  public native String getName1() throws VelmoraException;

  public native String getDisplayName1(int language) throws VelmoraException;

  public native String getDescription1(int language) throws VelmoraException;

  public native String getLocation1() throws VelmoraException;

  public native JPack getCatalogInfo1() throws VelmoraException;

  public native JPack getCatalogReference1() throws VelmoraException;

  public native ItemCollection newItemCollection1(String table, boolean all) throws VelmoraException;

  public native ItemCollection newItemCollection2(String table, String query, int options, String locale)
      throws VelmoraException;

  public native RecordItemCollection newRecordItemCollection1(String query, String locale) throws VelmoraException;

  public native RecordItemCollection newRecordItemCollection2(boolean all) throws VelmoraException;

  public native CategoryItemCollection newCategoryItemCollection1() throws VelmoraException;

  public native CategoryItemCollection newCategoryItemCollection2(String path) throws VelmoraException;

  public native AllCategoriesItemCollection getAllCategoriesItemCollection1() throws VelmoraException;

  public native JPack getPropertiesPack1() throws VelmoraException;

  public native void setPropertiesPack1(JPack properties) throws VelmoraException;

  public native Server getServer1() throws VelmoraException;

  public native boolean hasTable1(String table) throws VelmoraException;

  public native Layout getLayout1(String table) throws VelmoraException;

  public native Object getParent1() throws VelmoraException;

  public native String sendServerModuleMessage1(String module, String message, String parameter)
      throws VelmoraException;

  public native byte[] sendServerModuleMessage2(String module, byte[] data) throws VelmoraException;

  public native boolean getIsReadOnly1() throws VelmoraException;

  public native void rebuild1(boolean repair) throws VelmoraException;

  public native void compress1() throws VelmoraException;

  public native void backup1(String target) throws VelmoraException;

  public native boolean getKeepCategoryNamesUnique1() throws VelmoraException;

  public native AssetReference getCentralAssetLocationReference1() throws VelmoraException;

  public native int getCentralAssetLocationUsage1() throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}

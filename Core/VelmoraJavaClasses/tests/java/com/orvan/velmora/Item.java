package com.orvan.velmora;

import com.orvan.velmora.fieldvalue.*;
import java.util.Date;

/**
 * The tests' stand-in for the Java API's item: what its constructor was given, its natives, a
 * writing helper of its own and a validate that answers what the case put into {@link #answer}
 * (or throws {@link #thrown}), counting its calls.
 */
public class Item {
  public long m_native;
  public final int catalogID;
  public final int itemID;

  public static volatile String[] answer = new String[0];
  public static volatile String thrown;
  public static volatile GUID[] lastFields;
  public static volatile Item lastValidated;
  public static int validationCount;

  public Item(long address, int catalogID, int itemID) {
    m_native = address;
    this.catalogID = catalogID;
    this.itemID = itemID;
  }

  public String[] validate(GUID[] fields) {
    synchronized (Item.class) {
      validationCount++;
    }
    lastFields = fields;
    lastValidated = this;
    if (thrown != null) throw new IllegalStateException(thrown);
    return answer;
  }

  /** Writes a binary value through a method of this class, as the API's helpers do. */
  public void setBinaryValue(GUID field, byte[] value) throws VelmoraException {
    setBinaryValue1(field, value);
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;
  public native int getID1() throws VelmoraException;
  public native ItemCollection getItemCollection1() throws VelmoraException;
  public native void save1() throws VelmoraException;
  public native void deleteItem1(boolean deleteAsset) throws VelmoraException;
  public native boolean hasValue1(GUID field) throws VelmoraException;
  public native void clearValue1(GUID field) throws VelmoraException;
  public native boolean getBooleanValue1(GUID field) throws VelmoraException;
  public native Date getDateValue1(GUID field) throws VelmoraException;
  public native int getIntValue1(GUID field) throws VelmoraException;
  public native long getLongValue1(GUID field) throws VelmoraException;
  public native double getDoubleValue1(GUID field) throws VelmoraException;
  public native String getStringValue1(GUID field) throws VelmoraException;
  public native byte[] getBinaryValue1(GUID field) throws VelmoraException;
  public native StringEnumFieldValue getStringEnumValue1(GUID field) throws VelmoraException;
  public native LabelFieldValue getLabelValue1(GUID field) throws VelmoraException;
  public native RatingFieldValue getRatingValue1(GUID field) throws VelmoraException;
  public native DataSizeFieldValue getDataSizeValue1(GUID field) throws VelmoraException;
  public native LengthInInchFieldValue getLengthInInchValue1(GUID field) throws VelmoraException;
  public native AssetXRefFieldValue getAssetXRefValue1(GUID field) throws VelmoraException;
  public native AssetReference getAssetReferenceValue1(GUID field) throws VelmoraException;
  public native UserUIDFieldValue getUserUIDValue1(GUID field) throws VelmoraException;
  public native ItemCollection getTableValue1(GUID field) throws VelmoraException;
  public native void setBooleanValue1(GUID field, boolean value) throws VelmoraException;
  public native void setDateValue1(GUID field, Date value) throws VelmoraException;
  public native void setIntValue1(GUID field, int value) throws VelmoraException;
  public native void setLongValue1(GUID field, long value) throws VelmoraException;
  public native void setDoubleValue1(GUID field, double value) throws VelmoraException;
  public native void setStringValue1(GUID field, String value) throws VelmoraException;
  public native void setBinaryValue1(GUID field, byte[] value) throws VelmoraException;
  public native void setStringEnumValue1(GUID field, StringEnumFieldValue value) throws VelmoraException;
  public native void setLabelValue1(GUID field, LabelFieldValue value) throws VelmoraException;
  public native void setRatingValue1(GUID field, RatingFieldValue value) throws VelmoraException;
  public native void setDataSizeValue1(GUID field, DataSizeFieldValue value) throws VelmoraException;
  public native void setLengthInInchValue1(GUID field, LengthInInchFieldValue value) throws VelmoraException;
  public native void setAssetXRefValue1(GUID field, AssetXRefFieldValue value) throws VelmoraException;
  public native void setAssetReferenceValue1(GUID field, AssetReference value) throws VelmoraException;
  public native Asset convertAsset1(Asset asset, GUID converter, String parameters) throws VelmoraException;
  public native AssetCollection doAssetAction1(Asset asset, String action) throws VelmoraException;
  public native int[] update1(GUID run, String setName, String templateName, boolean force,
      boolean includeContained, boolean deleteOrphans, GUID[] fields) throws VelmoraException;
  public native void updateAssetReference1(String setName) throws VelmoraException;
  public native void updateAsset1(String setName, GUID[] fields) throws VelmoraException;
  public native String renameAsset1(String name, boolean makeUnique) throws VelmoraException;
  public native Asset[] copyAsset1(Asset target) throws VelmoraException;
  public native Asset[] moveAsset1(Asset target) throws VelmoraException;
  public native Asset checkout1(Asset target) throws VelmoraException;
  public native void undoCheckout1(boolean keepLocalCopy) throws VelmoraException;
  public native int[] checkin1(String setName, Asset asset, String comment, boolean keepCheckedOut,
      boolean keepLocalCopy, boolean deleteOrphans) throws VelmoraException;
  public native boolean isCheckedOut1() throws VelmoraException;
  public native void rollback1(int version) throws VelmoraException;
  public native void logUsage1(int usage, String text) throws VelmoraException;
  public native void updateFormulaFields1(GUID[] fields, boolean stamp) throws VelmoraException;
  public native void finalizeNative1() throws VelmoraException;
}

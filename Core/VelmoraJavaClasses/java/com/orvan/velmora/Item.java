package com.orvan.velmora;

import com.orvan.velmora.fieldvalue.AssetReference;
import com.orvan.velmora.fieldvalue.AssetXRefFieldValue;
import com.orvan.velmora.fieldvalue.DataSizeFieldValue;
import com.orvan.velmora.fieldvalue.LabelFieldValue;
import com.orvan.velmora.fieldvalue.LengthInInchFieldValue;
import com.orvan.velmora.fieldvalue.RatingFieldValue;
import com.orvan.velmora.fieldvalue.StringEnumFieldValue;
import com.orvan.velmora.fieldvalue.UserUIDFieldValue;
import java.util.Date;

/**
 * One record of a catalog's table, as read from a collection: its field values, its save and delete, and the
 * operations on its asset. Fields are named by GUID ({@link Fields}, {@link Layout#findField(String)}). Values set
 * stay with the item until {@link #save1()} stores them.
 *
 * <p>A read of a field without a value fails with {@link com.orvan.velmora.exceptions.NoValueException}, a read of
 * the wrong type with {@link com.orvan.velmora.exceptions.InvalidArgumentException}; {@link #hasValue1(GUID)} asks
 * first.
 *
 * <p>The system asks a Java program to check items through the {@link Validator} set with
 * {@link #setValidator(Validator)}.
 */
public class Item extends NativeObject {
  /** Checks items for the system, on its threads, several at once. */
  @FunctionalInterface
  public interface Validator {
    /**
     * The faults of an item, one text per faulty field: the field's GUID in braces followed by the message
     * ({@link Item#fault(GUID, String)}); an empty array when the item is sound.
     *
     * @param item the item
     * @param fields the fields to check, null for all
     * @return the faults
     */
    String[] validate(Item item, GUID[] fields);
  }

  private static volatile Validator validator;

  // Read by name by the native side's tests.
  private final int catalogID;
  private final int itemID;

  // Made by the bridge.
  Item(long address, int catalogID, int itemID) {
    super(address, Item::release);
    this.catalogID = catalogID;
    this.itemID = itemID;
  }

  private Item(Twin twin, long address) {
    super(twin, address);
    catalogID = 0;
    itemID = 0;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new Item(twin, address).finalizeNative1();
  }

  /**
   * The identifier of the item's catalog.
   *
   * @return the identifier
   */
  public int getCatalogID() {
    return catalogID;
  }

  /**
   * The item's identifier in its table, as it was when this object was made (0 for an item not yet saved).
   *
   * @return the identifier
   */
  public int getItemID() {
    return itemID;
  }

  /**
   * Sets who checks items for the system; null for nobody (every item is sound).
   *
   * @param checker the validator
   */
  public static void setValidator(Validator checker) {
    validator = checker;
  }

  /**
   * One fault for a {@link Validator}'s answer.
   *
   * @param field the faulty field
   * @param message what is wrong with it
   * @return the text
   */
  public static String fault(GUID field, String message) {
    return field + message;
  }

  // Called by the system to have the item checked.
  private String[] validate(GUID[] fields) {
    Validator checker = validator;
    return checker == null ? new String[0] : checker.validate(this, fields);
  }

  /**
   * Sets a binary field; the rights and triggers fields take values only from the XML import.
   *
   * @param field the field
   * @param value the bytes
   * @throws VelmoraException when the field cannot take them
   */
  public void setBinaryValue(GUID field, byte[] value) throws VelmoraException {
    setBinaryValue1(field, value);
  }

  /**
   * The item's session.
   *
   * @return the session
   * @throws VelmoraException when the item is gone
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * The item's identifier within its table.
   *
   * @return the identifier
   * @throws VelmoraException when the item is gone
   */
  public native int getID1() throws VelmoraException;

  /**
   * The collection the item was read from.
   *
   * @return the collection
   * @throws VelmoraException when the item is gone
   */
  public native ItemCollection getItemCollection1() throws VelmoraException;

  /**
   * Stores the item's changed values in the catalog.
   *
   * @throws VelmoraException when the values cannot be stored
   */
  public native void save1() throws VelmoraException;

  /**
   * Deletes the item from the catalog.
   *
   * @param deleteAsset also delete the asset file and its side-car files
   * @throws VelmoraException when it cannot be deleted
   */
  public native void deleteItem1(boolean deleteAsset) throws VelmoraException;

  /**
   * Whether a field holds a value (a table field: whether it has records).
   *
   * @param field the field
   * @return whether it does
   * @throws VelmoraException when the item is gone
   */
  public native boolean hasValue1(GUID field) throws VelmoraException;

  /**
   * Empties a field.
   *
   * @param field the field
   * @throws VelmoraException when the field cannot be changed
   */
  public native void clearValue1(GUID field) throws VelmoraException;

  /**
   * The value of a boolean field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is empty or of another type
   */
  public native boolean getBooleanValue1(GUID field) throws VelmoraException;

  /**
   * The value of a date field, to the second.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is empty or of another type
   */
  public native Date getDateValue1(GUID field) throws VelmoraException;

  /**
   * The value of a 32-bit integer field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is empty or of another type
   */
  public native int getIntValue1(GUID field) throws VelmoraException;

  /**
   * The value of a 64-bit integer field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is empty or of another type
   */
  public native long getLongValue1(GUID field) throws VelmoraException;

  /**
   * The value of a real field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is empty or of another type
   */
  public native double getDoubleValue1(GUID field) throws VelmoraException;

  /**
   * The value of a text field (the categories field of a record: the names of its categories).
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is empty or of another type
   */
  public native String getStringValue1(GUID field) throws VelmoraException;

  /**
   * The bytes of a binary or picture field.
   *
   * @param field the field
   * @return the bytes
   * @throws VelmoraException when the field is empty or of another type
   */
  public native byte[] getBinaryValue1(GUID field) throws VelmoraException;

  /**
   * The value of a string-enumeration field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is of another type
   */
  public native StringEnumFieldValue getStringEnumValue1(GUID field) throws VelmoraException;

  /**
   * The value of a label field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is of another type
   */
  public native LabelFieldValue getLabelValue1(GUID field) throws VelmoraException;

  /**
   * The value of a rating field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is of another type
   */
  public native RatingFieldValue getRatingValue1(GUID field) throws VelmoraException;

  /**
   * The value of a data-size field.
   *
   * @param field the field
   * @return the value, null when the field is empty
   * @throws VelmoraException when the field is of another type
   */
  public native DataSizeFieldValue getDataSizeValue1(GUID field) throws VelmoraException;

  /**
   * The value of a length field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is of another type
   */
  public native LengthInInchFieldValue getLengthInInchValue1(GUID field) throws VelmoraException;

  /**
   * The value of an asset cross-reference field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is of another type
   */
  public native AssetXRefFieldValue getAssetXRefValue1(GUID field) throws VelmoraException;

  /**
   * The value of an asset reference field.
   *
   * @param field the field
   * @return the reference
   * @throws VelmoraException when the field is of another type
   */
  public native AssetReference getAssetReferenceValue1(GUID field) throws VelmoraException;

  /**
   * The value of a user UID field.
   *
   * @param field the field
   * @return the value
   * @throws VelmoraException when the field is of another type
   */
  public native UserUIDFieldValue getUserUIDValue1(GUID field) throws VelmoraException;

  /**
   * The records of a table field's sub-table.
   *
   * @param field the field
   * @return the collection
   * @throws VelmoraException when the field is no table field
   */
  public native ItemCollection getTableValue1(GUID field) throws VelmoraException;

  /**
   * Sets a boolean field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setBooleanValue1(GUID field, boolean value) throws VelmoraException;

  /**
   * Sets a date field.
   *
   * @param field the field
   * @param value the value, rounded to the second
   * @throws VelmoraException when the field or a stored date cannot take it
   */
  public native void setDateValue1(GUID field, Date value) throws VelmoraException;

  /**
   * Sets a 32-bit integer field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setIntValue1(GUID field, int value) throws VelmoraException;

  /**
   * Sets a 64-bit integer field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setLongValue1(GUID field, long value) throws VelmoraException;

  /**
   * Sets a real field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setDoubleValue1(GUID field, double value) throws VelmoraException;

  /**
   * Sets a text field.
   *
   * @param field the field
   * @param value the value, null for the empty text
   * @throws VelmoraException when the field cannot take it
   */
  public native void setStringValue1(GUID field, String value) throws VelmoraException;

  /**
   * Sets a binary field (the rights and triggers fields only from the XML import).
   *
   * @param field the field
   * @param value the bytes
   * @throws VelmoraException when the field cannot take it
   */
  public native void setBinaryValue1(GUID field, byte[] value) throws VelmoraException;

  /**
   * Sets a string-enumeration field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setStringEnumValue1(GUID field, StringEnumFieldValue value) throws VelmoraException;

  /**
   * Sets a label field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setLabelValue1(GUID field, LabelFieldValue value) throws VelmoraException;

  /**
   * Sets a rating field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setRatingValue1(GUID field, RatingFieldValue value) throws VelmoraException;

  /**
   * Sets a data-size field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setDataSizeValue1(GUID field, DataSizeFieldValue value) throws VelmoraException;

  /**
   * Sets a length field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setLengthInInchValue1(GUID field, LengthInInchFieldValue value) throws VelmoraException;

  /**
   * Sets an asset cross-reference field.
   *
   * @param field the field
   * @param value the value
   * @throws VelmoraException when the field cannot take it
   */
  public native void setAssetXRefValue1(GUID field, AssetXRefFieldValue value) throws VelmoraException;

  /**
   * Sets an asset reference field.
   *
   * @param field the field
   * @param value the reference
   * @throws VelmoraException when the field cannot take it
   */
  public native void setAssetReferenceValue1(GUID field, AssetReference value) throws VelmoraException;

  /**
   * Converts the item's asset.
   *
   * @param asset the target
   * @param converter the converter's class ID
   * @param parameters the converter's parameters
   * @return the converted asset
   * @throws VelmoraException when it cannot be converted
   */
  public native Asset convertAsset1(Asset asset, GUID converter, String parameters) throws VelmoraException;

  /**
   * Runs an asset action on the item's asset.
   *
   * @param asset the asset to act on, null for the item's
   * @param action the action's name
   * @return the assets the action made
   * @throws VelmoraException when it cannot be run
   */
  public native AssetCollection doAssetAction1(Asset asset, String action) throws VelmoraException;

  /**
   * Catalogs the item's asset again.
   *
   * @param run the run's GUID, which its events carry
   * @param setName the asset-handling set
   * @param templateName the second name of the run
   * @param force update even unchanged assets
   * @param includeContained also the contained assets
   * @param deleteOrphans delete the contained items no longer contained
   * @param fields the fields to update, null for all
   * @return the items no longer contained, null when they were deleted
   * @throws VelmoraException when the asset cannot be cataloged
   */
  public native int[] update1(
      GUID run, String setName, String templateName, boolean force, boolean includeContained, boolean deleteOrphans, GUID[] fields) throws VelmoraException;

  /**
   * Updates the item's asset reference from its asset.
   *
   * @param setName the asset-handling set
   * @throws VelmoraException when it cannot be updated
   */
  public native void updateAssetReference1(String setName) throws VelmoraException;

  /**
   * Writes the item's values back into its asset.
   *
   * @param setName the asset-handling set
   * @param fields the fields to write, null for all
   * @throws VelmoraException when they cannot be written
   */
  public native void updateAsset1(String setName, GUID[] fields) throws VelmoraException;

  /**
   * Renames the item's asset.
   *
   * @param name the new name
   * @param makeUnique let the store pick a free name
   * @return the name the asset got
   * @throws VelmoraException when it cannot be renamed
   */
  public native String renameAsset1(String name, boolean makeUnique) throws VelmoraException;

  /**
   * Copies the item's asset.
   *
   * @param target where the copy goes
   * @return the new assets
   * @throws VelmoraException when it cannot be copied
   */
  public native Asset[] copyAsset1(Asset target) throws VelmoraException;

  /**
   * Moves the item's asset.
   *
   * @param target where the asset goes
   * @return the moved assets
   * @throws VelmoraException when it cannot be moved
   */
  public native Asset[] moveAsset1(Asset target) throws VelmoraException;

  /**
   * Checks the item's asset out.
   *
   * @param target where the working copy goes
   * @return the working copy
   * @throws VelmoraException when it cannot be checked out
   */
  public native Asset checkout1(Asset target) throws VelmoraException;

  /**
   * Ends a check-out without checking in.
   *
   * @param keepLocalCopy keep the working copy
   * @throws VelmoraException when it cannot be ended
   */
  public native void undoCheckout1(boolean keepLocalCopy) throws VelmoraException;

  /**
   * Checks a new version of the item's asset in.
   *
   * @param setName the asset-handling set
   * @param asset the new version, null for the working copy
   * @param comment the version's comment
   * @param keepCheckedOut stay checked out
   * @param keepLocalCopy keep the working copy
   * @param deleteOrphans delete the contained items no longer contained
   * @return the items no longer contained, in ascending order
   * @throws VelmoraException when it cannot be checked in
   */
  public native int[] checkin1(
      String setName, Asset asset, String comment, boolean keepCheckedOut, boolean keepLocalCopy, boolean deleteOrphans) throws VelmoraException;

  /**
   * Whether the item's asset is checked out.
   *
   * @return whether it is
   * @throws VelmoraException when the item is gone
   */
  public native boolean isCheckedOut1() throws VelmoraException;

  /**
   * Makes an earlier version of the item's asset the current one.
   *
   * @param version the version number
   * @throws VelmoraException when it cannot
   */
  public native void rollback1(int version) throws VelmoraException;

  /**
   * Logs a use of the item's asset.
   *
   * @param usage the usage code
   * @param text a text, null for none
   * @throws VelmoraException when it cannot be logged
   */
  public native void logUsage1(int usage, String text) throws VelmoraException;

  /**
   * Computes the item's formula fields again.
   *
   * @param fields the fields, null for all
   * @param stamp whether to stamp the modification
   * @throws VelmoraException when they cannot be computed
   */
  public native void updateFormulaFields1(GUID[] fields, boolean stamp) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}

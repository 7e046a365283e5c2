package com.orvan.velmora;

/** The tests' stand-in for the multi-catalog collection of records. */
public final class MultiRecordItemCollection extends MultiItemCollection {
  public MultiRecordItemCollection(long address) {
    super(address, "AssetRecords");
  }
}

package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/** The data of a user context as a pack, as the system hands it to Java code. */
public final class UserContextData {
  private final JPack pack;

  /**
   * The data of this pack.
   *
   * @param pack the record pack
   */
  public UserContextData(JPack pack) {
    this.pack = pack;
  }

  /**
   * The data.
   *
   * @return the record pack
   */
  public JPack getPack() {
    return pack;
  }
}

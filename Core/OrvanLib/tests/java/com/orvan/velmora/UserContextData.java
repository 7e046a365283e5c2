package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/** The tests' stand-in for the Java API's user context data: a pack. */
public final class UserContextData {
  public final JPack pack;

  public UserContextData(JPack pack) {
    this.pack = pack;
  }
}

package com.orvan.velmora.exceptions;

import com.orvan.velmora.VelmoraException;

/** A stand-in for one of the Java API's exception classes. */
public class NoValueException extends VelmoraException {
  public NoValueException(String displayText, int number, int nativeNumber, String file, int line, String module,
      String errorMessage, String messageParam) {
    super(displayText, number, nativeNumber, file, line, module, errorMessage, messageParam);
  }
}

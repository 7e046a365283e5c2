package com.orvan.velmora;

/** The tests' stand-in for the Java API's general exception: what a failing native reports. */
public class VelmoraException extends Exception {
  public final String displayText;
  public final int number;
  public final int nativeNumber;
  public final String file;
  public final int line;
  public final String module;
  public final String errorMessage;
  public final String messageParam;

  public VelmoraException(String displayText, int number, int nativeNumber, String file, int line, String module,
      String errorMessage, String messageParam) {
    super(displayText);
    this.displayText = displayText;
    this.number = number;
    this.nativeNumber = nativeNumber;
    this.file = file;
    this.line = line;
    this.module = module;
    this.errorMessage = errorMessage;
    this.messageParam = messageParam;
  }
}

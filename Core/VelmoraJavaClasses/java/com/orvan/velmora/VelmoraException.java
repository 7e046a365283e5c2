package com.orvan.velmora;

/**
 * A failure of a call into the system: the first error that the system recorded during the call, with its number,
 * the module that raised it and its text. The classes of {@code com.orvan.velmora.exceptions} are the failures a
 * program may want to tell apart; every other failure is of this class.
 */
public class VelmoraException extends Exception {
  private static final long serialVersionUID = 1L;

  // Read by name by the native side's tests, as the bridge gives them.
  private final int number;
  private final int nativeNumber;
  private final String file;
  private final int line;
  private final String module;
  private final String errorMessage;
  private final String messageParam;

  /**
   * The failure as the bridge reports it.
   *
   * @param displayText the whole text, message and parameter together, as a user should read it
   * @param number the error number, 0 when no error was recorded
   * @param nativeNumber the error number of the operating system or library underneath, 0 for none
   * @param file the source file that raised the error
   * @param line the line of that file
   * @param module the module that raised the error ("VelmoraClasses", "VelmoraJC", ...)
   * @param errorMessage the module's text of the number
   * @param messageParam the parameter of the text (a name, a path), may be empty
   */
  public VelmoraException(String displayText, int number, int nativeNumber, String file, int line, String module,
      String errorMessage, String messageParam) {
    super(displayText);
    this.number = number;
    this.nativeNumber = nativeNumber;
    this.file = file;
    this.line = line;
    this.module = module;
    this.errorMessage = errorMessage;
    this.messageParam = messageParam;
  }

  /**
   * The error number, which with the module identifies the kind of failure; 0 when no error was recorded.
   *
   * @return the number
   */
  public int getErrorNumber() {
    return number;
  }

  /**
   * The error number of the operating system or library underneath, 0 for none.
   *
   * @return the number
   */
  public int getNativeErrorNumber() {
    return nativeNumber;
  }

  /**
   * The module that raised the error.
   *
   * @return its name
   */
  public String getModuleName() {
    return module;
  }

  /**
   * The source file that raised the error.
   *
   * @return its name
   */
  public String getSourceFile() {
    return file;
  }

  /**
   * The line of the source file that raised the error.
   *
   * @return the line
   */
  public int getSourceLine() {
    return line;
  }

  /**
   * The module's text of the error number, before its parameter is put in.
   *
   * @return the text
   */
  public String getErrorMessage() {
    return errorMessage;
  }

  /**
   * The parameter of the text: the name, path or detail it is about; may be empty.
   *
   * @return the parameter
   */
  public String getMessageParameter() {
    return messageParam;
  }
}

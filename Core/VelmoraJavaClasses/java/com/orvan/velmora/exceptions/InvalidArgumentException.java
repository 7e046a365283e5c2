package com.orvan.velmora.exceptions;

import com.orvan.velmora.VelmoraException;

/** The failure of an argument, or a value, that the call cannot take. */
public class InvalidArgumentException extends VelmoraException {
  private static final long serialVersionUID = 1L;

  /**
   * The failure as the bridge reports it (see {@link VelmoraException}).
   *
   * @param displayText the whole text
   * @param number the error number
   * @param nativeNumber the number of the library underneath, 0 for none
   * @param file the source file that raised the error
   * @param line its line
   * @param module the module that raised the error
   * @param errorMessage the module's text of the number
   * @param messageParam the text's parameter
   */
  public InvalidArgumentException(String displayText, int number, int nativeNumber, String file, int line, String module,
      String errorMessage, String messageParam) {
    super(displayText, number, nativeNumber, file, line, module, errorMessage, messageParam);
  }
}

/*
 * Holds the process-wide register port, built by DefaultCardPort on first use; SetCardPort
 * replaces it and returns the old one.
 */
#include "CardRegisterPort.h"

namespace {

CardRegisterPort& Port() {
  static CardRegisterPort port = DefaultCardPort();
  return port;
}

}  // namespace

const CardRegisterPort& CardPort() { return Port(); }

CardRegisterPort SetCardPort(const CardRegisterPort& port) {
  CardRegisterPort previous = Port();
  Port() = port;
  return previous;
}

#pragma once
// Errors of the board model. States a well-formed board never reaches raise
// these (or the standard ones) with fixed messages; the simulation lets them
// through. Parse errors of stage texts are these too, so a reader of outside
// input can catch std::exception and fall back.
//
//   std::invalid_argument  bad type or orientation names, impossible facings
//   std::out_of_range      a missing list item (no grid row, no ";" in WinOrder)
//   NumberFormatError      a malformed or out-of-range integer
//   NotImplementedError    a station or pusher facing None
//   std::runtime_error     a turntable asked to move a donut that did not arrive

#include <stdexcept>
#include <string>

class NumberFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

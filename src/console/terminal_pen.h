#pragma once

#include <string>

#include "console/text_attribute.h"

namespace merivol {

// The terminal's current graphic rendition, as far as we have set it: either one PC
// attribute or unknown (at start, and after a reset).
class TerminalPen {
 public:
  // Appends the one SGR sequence that makes the terminal draw in `attribute`, naming only
  // the components that change; nothing when it already draws so.
  void change_to(TextAttribute attribute, std::string& out) {
    if (!draws_in(attribute)) send(attribute, out);
  }
  // After the terminal's attributes were reset or may have been changed behind our back.
  void forget() { known_ = false; }

  bool known() const { return known_; }
  // What the terminal draws in; only when known().
  TextAttribute attribute() const { return current_; }
  bool draws_in(TextAttribute attribute) const { return known_ && current_ == attribute; }

 private:
  void send(TextAttribute attribute, std::string& out);

  bool known_ = false;
  TextAttribute current_;
};

}  // namespace merivol

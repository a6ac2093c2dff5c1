#pragma once

namespace merivol {

// Makes what has been drawn on the screen model visible.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void present() = 0;
};

}  // namespace merivol

#pragma once
// A top-level view's controller: the title screen, world select and the
// gameplay controller. The view manager finds one on each of its view objects
// (or their children) and calls it when the view changes.

#include "gameplay/view.h"

class IView {
 public:
  virtual ~IView() = default;
  virtual View view() const = 0;
  virtual void HideView(float transitionTime) = 0;
  virtual void ShowView(float transitionTime) = 0;
};

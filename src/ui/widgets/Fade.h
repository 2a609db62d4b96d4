#pragma once
// Blending a child widget in or out over what lies beneath it, one opacity
// step per clock tick, inside the call.
class QWidget;

namespace qvn::ui {

// Makes the widget visible and shows it at first, first + step, ... up to
// last percent opacity; ends fully opaque.
void FadeIn(QWidget& widget, int first, int last, int step);
// Shows the widget at first, first - step, ... down to last percent, then hides it.
void FadeOut(QWidget& widget, int first, int last, int step);

}  // namespace qvn::ui

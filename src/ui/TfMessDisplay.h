#pragma once
// The message box: one text, the notification sound and an "OK" button.
// Enter, Escape and "OK" close it; the call returns once it is closed.
#include <functional>
#include <string_view>

#include "ui/widgets/TXForm.h"

namespace qvn::ui {

class TLabelX;
class TXUIButton;

class TfMessDisplay : public TXForm {
  Q_OBJECT
 public:
  // playSound plays a named sound of the resource library.
  explicit TfMessDisplay(std::function<void(std::string_view)> playSound, QWidget* parent = nullptr);

  // Shows the text modally (line breaks kept, long lines wrapped, text
  // below the label cut off) and returns when the window is closed.
  void ShowMessageBox(const QString& text);

  TLabelX* lbMess() const { return lbMess_; }
  TXUIButton* btOK() const { return btOK_; }

 private:
  std::function<void(std::string_view)> playSound_;
  TLabelX* lbMess_;
  TXUIButton* btOK_;
};

}  // namespace qvn::ui

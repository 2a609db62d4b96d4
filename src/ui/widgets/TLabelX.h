#pragma once
// The framework's label under the widget set's name; no behaviour of its own.
#include <QLabel>

namespace qvn::ui {

class TLabelX : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
};

}  // namespace qvn::ui

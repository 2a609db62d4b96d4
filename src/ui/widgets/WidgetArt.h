#pragma once
// The widget set's own images (glass button cells, hot-label and back-button
// pictures, caption glyphs), drawn at build time by make_widget_art.py.
#include <QImage>
#include <cstddef>
#include <string_view>

namespace qvn::ui {

struct WidgetArtEntry {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

extern const WidgetArtEntry kWidgetArt[];
extern const std::size_t kWidgetArtCount;

// The named image, decoded once. An unknown name is a resource error: it
// throws std::runtime_error, as a widget cannot be built without its images.
const QImage& WidgetArt(std::string_view name);

}  // namespace qvn::ui

#include "ui/widgets/WidgetArt.h"

#include <map>
#include <stdexcept>
#include <string>

namespace qvn::ui {

const QImage& WidgetArt(std::string_view name) {
  static std::map<std::string, QImage, std::less<>> decoded;
  if (auto it = decoded.find(name); it != decoded.end()) return it->second;
  for (std::size_t i = 0; i < kWidgetArtCount; ++i) {
    const WidgetArtEntry& e = kWidgetArt[i];
    if (name != e.name) continue;
    QImage image = QImage::fromData(e.data, static_cast<int>(e.size), "PNG");
    if (image.isNull()) break;
    return decoded.emplace(std::string(name), image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        .first->second;
  }
  throw std::runtime_error("resource not found: " + std::string(name));
}

}  // namespace qvn::ui

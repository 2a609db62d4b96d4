#include "main/UpdateDetailPage.h"

namespace qvn {
namespace {

std::string Anchor(const std::string& address) {
  return "<a target=\"_blank\" href=\"" + address + "\">" + address + "</a>";
}

}  // namespace

std::vector<std::string> UpdateDetailPageLines(const UpdateDetailFacts& facts, std::string_view fontName) {
  const std::string description =
      facts.description.empty()
          ? "Dieses Update enthält aktuelle Optimierungen sowie Fehlerbereinigungen für " + facts.title + "."
          : facts.description;
  const std::string linkLine = facts.link.empty() ? "(nicht verfügbar)<p>" : Anchor(facts.link) + "<p><p>";
  return {
      "<html><head></head><body bgcolor=\"#FFFFFF\" text=\"#000000\">",
      "<font face=\"" + std::string(fontName) + "\" size=2>",
      "<b>" + facts.title + " - Update #" + facts.updateId + "</b><p>",
      facts.sizeLine + "<p>",
      description + "<p>",
      "Weitere Informationen:<br>",
      linkLine,
      "Hilfe und Support:<br>",
      Anchor(std::string(kSupportAddress)),
      "</body></html>",
  };
}

}  // namespace qvn

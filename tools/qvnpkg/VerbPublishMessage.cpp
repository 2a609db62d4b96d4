// publish message / unpublish message: one service message in the server's
// message list "alerts/messages_DE.dat" with its text in
// "alerts/msgpool/<ID>.mtx". The text is written before the list names it,
// and the list is rewritten whole (other messages keep their order).
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>

#include "ServerTree.h"
#include "Verbs.h"
#include "main/SafeName.h"
#include "base/DateTime.h"
#include "support/IniFile.h"

namespace qvnpkg {

namespace {

constexpr const char* kListPath = "alerts/messages_DE.dat";
constexpr const char* kUsage =
    "usage: qvnpkg publish message --root SRV --id ID --subject TEXT --text FILE [--priority N]"
    " [--to N] [--url URL] [--date YYYY-MM-DD] [--key FILE] [--days N]";

std::string TextPath(const std::string& id) { return "alerts/msgpool/" + id + ".mtx"; }

// The list as it is on the server with the message `id` left out, and the
// message's own section (when given) appended or put in its old place.
std::string RebuildList(const ServerTree& tree, const std::string& id, const IniText* message) {
  const qvn::IniFile list = qvn::IniFile::Load(tree.PathOf(kListPath).string());
  std::string bytes;
  bool placed = false;
  for (const std::string& section : list.SectionNames()) {
    if (section == id) {
      if (message != nullptr) bytes += message->Bytes();
      placed = true;
      continue;
    }
    IniText other;
    other.Section(section);
    for (const std::string& key : list.KeyNames(section)) other.Key(key, list.ReadText(section, key));
    bytes += other.Bytes();
  }
  if (!placed && message != nullptr) bytes += message->Bytes();
  return bytes;
}

bool ValidNumber(const std::string& text) {
  try {
    size_t used = 0;
    (void)std::stoi(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

int RunPublishMessage(const Args& args) {
  Options options({"root", "id", "subject", "text", "priority", "to", "url", "date", "key", "days"},
                  {}, {"root", "id", "subject", "text"});
  if (auto error = options.Parse(args)) return BadUse(*error + "\n" + kUsage);
  ServerTree tree;
  if (auto error = tree.Open(options)) return BadUse(*error);
  const std::string id = options.Get("id");
  if (!qvn::IsSafeLocalName(id) || id.find_first_of("[]=") != std::string::npos) {
    return BadUse("--id needs a message identifier that can name a file");
  }
  for (const char* number : {"priority", "to"}) {
    if (!ValidNumber(options.Get(number, "0"))) return BadUse(std::string("--") + number + " needs a number");
  }
  const auto day = ParseDay(options.Get("date"));
  if (!day) return BadUse("--date needs a date YYYY-MM-DD");
  const auto date = qvn::TryEncodeDate(std::get<0>(*day), std::get<1>(*day), std::get<2>(*day));
  const auto text = ReadBytes(options.Get("text"));
  if (!text) return BadUse("cannot read " + options.Get("text"));

  IniText message;
  message.Section(id);
  message.Key("To", options.Get("to", "0"));
  message.Key("Priority", options.Get("priority", "0"));
  message.Key("Date", std::to_string(static_cast<long>(date->value)));
  message.Key("Subject", options.Get("subject"));
  message.Key("URL", options.Get("url"));
  if (!tree.WriteMetadata(TextPath(id), *text) ||
      !tree.WriteMetadata(kListPath, RebuildList(tree, id, &message))) {
    return 1;
  }
  std::printf("message %s published%s\n", id.c_str(), tree.Signing() ? ", signed" : "");
  return 0;
}

int RunUnpublishMessage(const Args& args) {
  Options options({"root", "id", "key", "days"}, {}, {"root", "id"});
  if (auto error = options.Parse(args)) {
    return BadUse(*error + "\nusage: qvnpkg unpublish message --root SRV --id ID [--key FILE] [--days N]");
  }
  ServerTree tree;
  if (auto error = tree.Open(options)) return BadUse(*error);
  const std::string id = options.Get("id");
  if (!qvn::IsSafeLocalName(id)) return BadUse("--id needs a message identifier that can name a file");
  // The list first: a client must not be offered a message whose text is gone.
  if (!tree.WriteMetadata(kListPath, RebuildList(tree, id, nullptr))) return 1;
  if (!tree.Remove(TextPath(id))) return Failed("cannot remove " + TextPath(id));
  std::printf("message %s removed\n", id.c_str());
  return 0;
}

}  // namespace qvnpkg

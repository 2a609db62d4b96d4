// publish update|client|message and unpublish message: the maker's verbs that
// lay out the update server's tree.
#include "Verbs.h"

namespace qvnpkg {

int RunPublish(const Args& args) {
  const std::string what = args.empty() ? "" : args[0];
  const Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (what == "update") return RunPublishUpdate(rest);
  if (what == "client") return RunPublishClient(rest);
  if (what == "message") return RunPublishMessage(rest);
  return BadUse("usage: qvnpkg publish update|client|message OPTIONS");
}

int RunUnpublish(const Args& args) {
  if (args.empty() || args[0] != "message") return BadUse("usage: qvnpkg unpublish message OPTIONS");
  return RunUnpublishMessage(Args(args.begin() + 1, args.end()));
}

}  // namespace qvnpkg

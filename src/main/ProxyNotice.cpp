#include "main/ProxyNotice.h"

#include <memory>
#include <set>

namespace qvn {

namespace {

std::string Origin(const ProxyProblem& problem) {
  switch (problem.source) {
    case ProxySource::ClientSetting:
      return "the client's setting \"Proxy\"";
    case ProxySource::System:
      return "the system's proxy settings";
    case ProxySource::Environment:
      return "the environment variable " + problem.variable;
    case ProxySource::None:
      break;
  }
  return "an unknown place";
}

}  // namespace

std::string ProxyProblemLine(const ProxyProblem& problem) {
  std::string line = "qvnus: proxy " + problem.address + " (from " + Origin(problem) + ") ";
  switch (problem.kind) {
    case ProxyProblem::Kind::SignInRefused:
      line += "refused the sign-in (HTTP 407: the user name or password is wrong or missing, or no "
              "sign-in method was accepted)";
      break;
    case ProxyProblem::Kind::Unreachable:
      line += "cannot be reached";
      break;
  }
  return line + "; nothing was fetched through it";
}

ProxyResolver::ProblemHandler ProxyProblemWriter(std::FILE* out) {
  auto written = std::make_shared<std::set<std::string>>();
  return [out, written](const ProxyProblem& problem) {
    const std::string line = ProxyProblemLine(problem);
    if (!written->insert(line).second) return;
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
  };
}

}  // namespace qvn

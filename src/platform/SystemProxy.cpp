#include "platform/SystemProxy.h"

#include <proxy.h>

#include <memory>
#include <mutex>

namespace qvn::platform {

namespace {

struct FactoryDeleter {
  void operator()(pxProxyFactory* factory) const { px_proxy_factory_free(factory); }
};
using Factory = std::unique_ptr<pxProxyFactory, FactoryDeleter>;

struct ProxyListDeleter {
  void operator()(char** list) const { px_proxy_factory_free_proxies(list); }
};
using ProxyList = std::unique_ptr<char*, ProxyListDeleter>;

// One factory for the process: it caches the configuration and a downloaded
// auto-configuration script between look-ups.
pxProxyFactory* SharedFactory() {
  static std::once_flag once;
  static Factory factory;
  std::call_once(once, [] { factory.reset(px_proxy_factory_new()); });
  return factory.get();
}

}  // namespace

std::vector<std::string> SystemProxiesFor(std::string_view url) {
  pxProxyFactory* factory = SharedFactory();
  if (factory == nullptr) return {};
  const std::string address(url);
  const ProxyList list(px_proxy_factory_get_proxies(factory, address.c_str()));
  std::vector<std::string> proxies;
  if (!list) return proxies;
  for (char** entry = list.get(); *entry != nullptr; ++entry) proxies.emplace_back(*entry);
  return proxies;
}

}  // namespace qvn::platform

#pragma once
// The sink of a fetch that keeps the whole body in memory: the body grows in
// blocks of 1024 bytes, stops with success once it is longer than a length
// limit, fails beyond the memory cap, and lets the window process pending
// events after every delivery.
#include <cstddef>
#include <string>

#include "support/HttpSession.h"
#include "support/PumpHook.h"

namespace qvn {

class BodySink : public DownloadSink {
 public:
  // limit -1: none. The sink keeps references to body and pump.
  BodySink(std::string& body, long long limit, std::size_t cap, const PumpHook& pump)
      : body_(body), limit_(limit), cap_(cap), pump_(pump) {}

  [[nodiscard]] bool Add(const char* data, std::size_t len) override;
  bool LimitReached() const { return limitReached_; }

 private:
  std::string& body_;
  long long limit_;
  std::size_t cap_;
  const PumpHook& pump_;
  bool limitReached_ = false;
};

}  // namespace qvn

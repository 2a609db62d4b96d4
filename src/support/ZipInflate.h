#pragma once
// Streaming decoders for member data: stored (copied) and deflated (zlib's raw
// inflate). Input arrives in blocks; output leaves through a sink in blocks of
// at most kZipBlockSize bytes, so memory does not depend on the member's size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace qvn {

// Receives decoded bytes; returns false to stop decoding.
using ZipSink = std::function<bool(const unsigned char* data, size_t length)>;

enum class ZipDecodeStatus {
  NeedInput,  // all input consumed, the stream goes on
  Finished,   // the end of the compressed stream was reached
  Stopped,    // the sink asked to stop
  Corrupt,    // the data cannot be decoded
};

class ZipDecoder {
 public:
  virtual ~ZipDecoder() = default;
  // Decodes one block of input; `last` marks the final block of the member.
  virtual ZipDecodeStatus Feed(const unsigned char* data, size_t length, bool last,
                               const ZipSink& sink) = 0;
};

// Large blocks keep the calls per byte (reads, decryption, checksums, writes)
// few; fixed, so memory stays the same whatever the member's size.
inline constexpr size_t kZipBlockSize = 256 * 1024;

// Method 0 (stored) and 8 (deflate); nullptr for any other method.
std::unique_ptr<ZipDecoder> MakeZipDecoder(uint16_t method);

}  // namespace qvn

#include "support/ZipInflate.h"

#include <zlib.h>

#include <vector>

namespace qvn {

namespace {

class StoredDecoder final : public ZipDecoder {
 public:
  ZipDecodeStatus Feed(const unsigned char* data, size_t length, bool last,
                       const ZipSink& sink) override {
    if (length > 0 && !sink(data, length)) return ZipDecodeStatus::Stopped;
    return last ? ZipDecodeStatus::Finished : ZipDecodeStatus::NeedInput;
  }
};

class InflateDecoder final : public ZipDecoder {
 public:
  InflateDecoder() : output_(kZipBlockSize) {
    ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
  }
  ~InflateDecoder() override {
    if (ready_) inflateEnd(&stream_);
  }
  InflateDecoder(const InflateDecoder&) = delete;
  InflateDecoder& operator=(const InflateDecoder&) = delete;

  ZipDecodeStatus Feed(const unsigned char* data, size_t length, bool last,
                       const ZipSink& sink) override {
    if (!ready_) return ZipDecodeStatus::Corrupt;
    if (finished_) return ZipDecodeStatus::Finished;  // bytes after the stream end are ignored
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(length);
    for (;;) {
      stream_.next_out = output_.data();
      stream_.avail_out = static_cast<uInt>(output_.size());
      const int rc = inflate(&stream_, Z_NO_FLUSH);
      const size_t produced = output_.size() - stream_.avail_out;
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return ZipDecodeStatus::Corrupt;
      if (produced > 0 && !sink(output_.data(), produced)) return ZipDecodeStatus::Stopped;
      if (rc == Z_STREAM_END) {
        finished_ = true;
        return ZipDecodeStatus::Finished;
      }
      // No progress possible: all input used and the output block not filled.
      if (stream_.avail_in == 0 && stream_.avail_out != 0) {
        return last ? ZipDecodeStatus::Corrupt : ZipDecodeStatus::NeedInput;
      }
      if (rc == Z_BUF_ERROR && produced == 0) return ZipDecodeStatus::Corrupt;
    }
  }

 private:
  z_stream stream_{};
  std::vector<unsigned char> output_;
  bool ready_ = false;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<ZipDecoder> MakeZipDecoder(uint16_t method) {
  switch (method) {
    case 0: return std::make_unique<StoredDecoder>();
    case 8: return std::make_unique<InflateDecoder>();
    default: return nullptr;
  }
}

}  // namespace qvn

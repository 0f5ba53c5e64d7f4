#pragma once
// Builds EBML elements (the binary layout under Matroska and WebM) into a byte buffer.
#include <cstdint>
#include <string_view>
#include <vector>

namespace recorder {

class EbmlBuffer {
 public:
  void putId(std::uint32_t id);
  void putSize(std::uint64_t size);   // shortest length that holds it
  void putSize8(std::uint64_t size);  // always eight bytes, so it can be patched later
  void putUnsigned(std::uint32_t id, std::uint64_t value);
  void putFloat(std::uint32_t id, double value);
  void putString(std::uint32_t id, std::string_view text);
  void putBinary(std::uint32_t id, const std::uint8_t* data, std::size_t size);
  void putMaster(std::uint32_t id, const EbmlBuffer& children);
  void putRaw(const std::uint8_t* data, std::size_t size);
  void putBigEndian(std::uint64_t value, int bytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  void clear() { bytes_.clear(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace recorder

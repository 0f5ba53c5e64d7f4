#include "recorder/EbmlBuffer.h"

#include <bit>
#include <cstring>

namespace recorder {

void EbmlBuffer::putBigEndian(std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void EbmlBuffer::putId(std::uint32_t id) {
  // IDs keep their length marker, so their bytes are written as they stand.
  int bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
  putBigEndian(id, bytes);
}

void EbmlBuffer::putSize(std::uint64_t size) {
  int bytes = 1;
  // All ones in the value bits means "unknown size", so a length must leave room above the value.
  while (bytes < 8 && size >= (std::uint64_t{1} << (7 * bytes)) - 1) ++bytes;
  putBigEndian(size | (std::uint64_t{1} << (7 * bytes)), bytes);
}

void EbmlBuffer::putSize8(std::uint64_t size) {
  putBigEndian(size | (std::uint64_t{1} << 56), 8);
}

void EbmlBuffer::putUnsigned(std::uint32_t id, std::uint64_t value) {
  int bytes = 1;
  while (bytes < 8 && (value >> (8 * bytes)) != 0) ++bytes;
  putId(id);
  putSize(static_cast<std::uint64_t>(bytes));
  putBigEndian(value, bytes);
}

void EbmlBuffer::putFloat(std::uint32_t id, double value) {
  putId(id);
  putSize(8);
  putBigEndian(std::bit_cast<std::uint64_t>(value), 8);
}

void EbmlBuffer::putString(std::uint32_t id, std::string_view text) {
  putBinary(id, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void EbmlBuffer::putBinary(std::uint32_t id, const std::uint8_t* data, std::size_t size) {
  putId(id);
  putSize(size);
  putRaw(data, size);
}

void EbmlBuffer::putMaster(std::uint32_t id, const EbmlBuffer& children) {
  putBinary(id, children.bytes_.data(), children.bytes_.size());
}

void EbmlBuffer::putRaw(const std::uint8_t* data, std::size_t size) {
  bytes_.insert(bytes_.end(), data, data + size);
}

}  // namespace recorder

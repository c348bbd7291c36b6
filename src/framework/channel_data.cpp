/*
 * Holds byte pieces under a mutex, keyed by (channel id, data id), and hands each piece back at
 * most once.
 */
#include "framework/channel_data.h"

namespace quillmar::framework {

std::uint32_t ChannelDataTable::store(std::uint32_t channel_id, std::vector<std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  // A single counter serves all channels, so a data id is not reused while the counter still has
  // room.
  auto id = next_id_++;
  pieces_[{channel_id, id}] = std::move(bytes);
  return id;
}

std::optional<std::vector<std::uint8_t>> ChannelDataTable::take(std::uint32_t channel_id,
                                                                std::uint32_t data_id) {
  std::lock_guard lock(mutex_);
  auto found = pieces_.find({channel_id, data_id});
  if (found == pieces_.end()) return std::nullopt;
  // The piece is moved out and then erased, so a second take of the same pair returns nullopt.
  auto bytes = std::move(found->second);
  pieces_.erase(found);
  return bytes;
}

}  // namespace quillmar::framework

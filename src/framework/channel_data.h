#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quillmar::framework {

// Bytes sent on a channel wait here until the page fetches them with the channel plugin's
// "fetch"; each piece is handed out once. Managed state.
class ChannelDataTable {
 public:
  std::uint32_t store(std::uint32_t channel_id, std::vector<std::uint8_t> bytes);
  std::optional<std::vector<std::uint8_t>> take(std::uint32_t channel_id, std::uint32_t data_id);

 private:
  std::mutex mutex_;
  std::uint32_t next_id_ = 0;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint8_t>> pieces_;
};

}  // namespace quillmar::framework

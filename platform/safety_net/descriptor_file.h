// The new file's real side: the descriptor of the temporary file the
// atomic writer fills, written through the file library's loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pc/game_folder.h"

namespace pc::safety_net {

class DescriptorFile : public NewFile {
public:
    explicit DescriptorFile(int fd) : fd_(fd) {}
    bool copy_old(int from, std::int64_t length) override;
    bool set_length(std::int64_t length) override;
    bool write_at(std::int64_t offset, std::span<const std::byte> bytes) override;

private:
    int fd_;
};

}  // namespace pc::safety_net

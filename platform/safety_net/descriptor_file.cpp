/*
 * Fills a new file through a descriptor that it uses but never closes.
 */
#include "platform/safety_net/descriptor_file.h"

#include <unistd.h>

#include "files/file_io.h"

namespace pc::safety_net {

bool DescriptorFile::copy_old(int from, std::int64_t length) { return files::copy_keeping_holes(from, fd_, length); }

// Also lengthens: from 100 bytes to 150, the added 50 read as zeros.
bool DescriptorFile::set_length(std::int64_t length) { return ::ftruncate(fd_, static_cast<off_t>(length)) == 0; }

bool DescriptorFile::write_at(std::int64_t offset, std::span<const std::byte> bytes) {
    return files::write_all_at(fd_, bytes, offset);
}

}  // namespace pc::safety_net

#pragma once

#include <memory>
#include <ostream>
#include <streambuf>

namespace cli {

/// @brief A stream buffer that hands its text on to another stream in blocks of 64 KiB, and
/// what is left when flushed: a batch's answers of a few kilobytes each then cost the system
/// one write a block, not one each (a file stream writes any piece of 1 KiB or more at once,
/// and a pipe wakes its reader for each).
///
/// Flush it (std::ostream::flush on a stream over it) before writing to another stream that
/// goes to the same place, stderr beside stdout, so that the two keep their order.
class BlockOutput : public std::streambuf {
 public:
  explicit BlockOutput(std::ostream& target);

 protected:
  int_type overflow(int_type next) override;
  int sync() override;

 private:
  void handOn();

  std::ostream& target_;
  std::unique_ptr<char[]> block_;  ///< not cleared: only the part written to is touched
};

}  // namespace cli

#include "block_output.h"

namespace cli {
namespace {

constexpr std::size_t blockSize = std::size_t{64} * 1024;

}  // namespace

BlockOutput::BlockOutput(std::ostream& target) : target_(target), block_(new char[blockSize]) {
  setp(block_.get(), block_.get() + blockSize);
}

void BlockOutput::handOn() {
  target_.write(pbase(), pptr() - pbase());
  setp(block_.get(), block_.get() + blockSize);
}

BlockOutput::int_type BlockOutput::overflow(int_type next) {
  handOn();
  if (!traits_type::eq_int_type(next, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(next);
    pbump(1);
  }
  return target_ ? traits_type::not_eof(next) : traits_type::eof();
}

int BlockOutput::sync() {
  handOn();
  target_.flush();
  return target_ ? 0 : -1;
}

}  // namespace cli

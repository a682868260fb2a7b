#include <iostream>

#include "translate_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return cli::runTranslateCommand({argv + 1, argv + argc}, std::cout, std::cerr);
}

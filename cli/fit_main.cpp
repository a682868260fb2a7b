#include <iostream>

#include "fit_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return cli::runFitCommand({argv + 1, argv + argc}, std::cout, std::cerr);
}

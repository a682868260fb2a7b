#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

/// Writes `text` byte for byte to the file `name` in the test's temporary folder (replacing
/// one of that name) and returns its path:
///   writeTestFile("set.csv", "file,G,T\n") -> testing::TempDir() + "set.csv"
inline std::string writeTestFile(const std::string& name, const std::string& text) {
  std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// What the fuzz cases of every reader family share: the minimised inputs
// kept in tests/data/fuzz/, and one generator of mutations (bytes flipped,
// cut, dropped and duplicated, marker texts spliced in, huge numbers,
// invalid UTF-8 and lone surrogates, NUL bytes, long lines, deep nesting,
// CR-only and mixed line ends) driven by a seeded generator, so that a
// failure repeats. The fuzz benchmark runs the same generators longer.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The bytes of a file of tests/data/fuzz/; empty when it is missing.
std::string LoadFuzzInput(const std::string& fileName);
// The Windows path of such a file.
std::string FuzzInputPath(const std::string& fileName);

class CFuzzMutator {
public:
  // fragments: the texts the family's readers look for, spliced in whole.
  CFuzzMutator(uint32_t seed, std::vector<std::string> fragments);

  // One to eight edits of the seed text.
  std::string Mutate(const std::string& seed);
  // A number in [0, bound).
  size_t Below(size_t bound);

private:
  void EditOnce(std::string& text);

  std::mt19937 m_random;
  std::vector<std::string> m_fragments;
};

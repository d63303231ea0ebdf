// The colouring formulas of one drawing compiled once into a flat program, so a pixel's values
// come without reading the tokens again.
//
// The compiler reads each formula with the interpreter's own walk (FormulaWalk) and builds a
// graph of operations instead of values:
// - the words are spelt as the operations they stand for (SUMM is (n + im) + re, POT is the
//   potential of ZMAG at the count's scale 2^(n+2), ...), and a piece that occurs more than once,
//   in one formula or across the formulas, is computed once; a word no formula reads is never
//   computed, and a program loads only the pixel's values it reads;
// - an operation whose operands are all constants is computed at compile time, and so are the
//   words fixed for the drawing (MITER, BAIL, E, PI);
// - a piece that reads only the count (ITER with constants, such as LN(ITER+1)*20, or a whole
//   formula such as ITER*8) becomes a table per count, filled at compile time, when the counts
//   that can occur are few enough.
// The graph is then laid out as a sequence of operations on registers, the first formula's
// pieces first. Every value is computed by the same operations (FormulaOperations.h) on the
// same operands as the interpreter computes it, so each result is the interpreter's to the last
// bit, NaNs and infinities included: no arithmetic is regrouped or rewritten. RND is never
// folded, shared or tabled: its draws come in the order the interpreter makes them (the first
// formula's from left to right, then the next formula's).
//
// Use: build one per drawing with the drawing's fixed values; it is then read-only, and any
// number of threads may evaluate it at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formula/Evaluator.h"
#include "formula/FormulaParser.h"
#include "graphics/Palette.h"

namespace formula {

class CompiledFormulas {
 public:
  static constexpr int kMostFormulas = 3;
  // Counts beyond this get no tables: filling them would cost more than most drawings save.
  static constexpr std::uint32_t kMostTabledCounts = 4096;

  // No formulas.
  CompiledFormulas() = default;

  // Compiles formulas[0..count-1] (count at most kMostFormulas) with the fixed values of
  // `fixed`: maxIter, bailout, the potential and decomposition values, and the palette, which
  // is copied. Counts below tabledCounts may be read from tables; a pixel with a higher count
  // is computed in full. May throw std::bad_alloc.
  CompiledFormulas(const FormulaParser* const* formulas, int count, const FormulaInputs& fixed,
                   std::uint32_t tabledCounts);

  int Count() const noexcept { return count_; }

  // values[i] is Evaluate(*formulas[i], inputs) for inputs with the compiled fixed values and
  // the pixel's x, y, zRe, zIm, dzRe, dzIm, iter and random; the other fields of `pixel` are
  // not read.
  void Evaluate(const FormulaInputs& pixel, Extended* values) const noexcept;

  // True when the values depend on the pixel's count alone: no other value of the pixel is
  // read and no RND drawn, so the values of one count hold for every pixel with that count.
  bool ReadsOnlyTheCount() const noexcept;

  // How many operations a pixel with the count runs, and how many tables were filled.
  std::size_t Operations(std::uint32_t iter) const noexcept;
  std::size_t Tables() const noexcept { return tableCount_; }

 private:
  struct Operation {
    std::uint8_t code = 0;
    std::uint16_t target = 0;  // the register written
    std::uint16_t first = 0;   // the register of the first operand, or a table
    std::uint16_t second = 0;  // the register of the second operand
    Extended constant = 0.0L;  // the constant operand of the forms that take one
  };

  struct Result {
    bool constant = true;
    std::uint16_t reg = 0;
    Extended value = 0.0L;
  };

  // Registers 0..5 hold the pixel's x, y, zRe, zIm, count and DIST, loaded where `inputs`
  // (bit i for register i) says the operations read them.
  struct Program {
    std::vector<Operation> operations;
    std::array<Result, kMostFormulas> results{};
    std::uint16_t registers = kInputRegisters;
    std::uint8_t inputs = 0;
  };
  static constexpr std::uint16_t kInputRegisters = 6;
  static constexpr std::uint8_t kDistanceInput = 32;  // the bit of register 5

  // The values fixed for the drawing that operations read.
  struct Fixed {
    Extended bailout = 0.0L;
    std::int16_t potentialMaxColor = 256;
    std::int16_t potentialSlope = 1000;
    std::int16_t decompColors = 256;
    bool hasPalette = false;
    graphics::Palette palette;
  };

  class Builder;
  friend class Builder;

  static Extended DistanceOf(const FormulaInputs& pixel) noexcept;
  static void LoadInputs(const Program& program, const FormulaInputs& pixel,
                         Extended* registers) noexcept;
  static void Run(const Operation* first, const Operation* last, const FormulaInputs& pixel,
                  const Fixed& fixed, const Extended* tables, std::uint32_t tableCounts,
                  Extended* registers) noexcept;

  int count_ = 0;
  Fixed fixed_;
  Program plain_;   // every pixel above the tabled counts
  Program tabled_;  // the counts below tabledCounts_, with the count-only pieces from tables_
  std::uint32_t tabledCounts_ = 0;
  std::size_t tableCount_ = 0;
  std::vector<Extended> tables_;  // table t's value for count n at t * tabledCounts_ + n
};

}  // namespace formula

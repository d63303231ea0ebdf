/*
 * Checks the lookups in the table of fractal types, by number and by name, and those in the table
 * of functions. One test walks all the types for rules that every row must keep, and another
 * samples single rows. The rest pin down what a failed lookup returns, which callers depend on
 * because none of these lookups reports an error separately.
 */
#include "engine/core/FractalTypeTable.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/iterate/FunctionTable.h"

namespace engine {
namespace {

TEST(FractalTypeTable, LabelsArePaddedToTenAndNamesAreUnique) {
  std::set<std::string_view> names;
  for (int type = 1; type <= kFractalTypeCount; ++type) {
    const FractalTypeEntry& entry = FractalType(type);
    SCOPED_TRACE(entry.name);
    // insert reports false for a name already present. A duplicate would also break the way back
    // from name to number.
    EXPECT_TRUE(names.insert(entry.name).second);
    EXPECT_LE(entry.name.size(), 20u);
    EXPECT_EQ(FractalTypeByName(entry.name), type);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(entry.labels[i].empty() || entry.labels[i].size() == 10u);
      if (entry.labels[i].empty()) {
        // A parameter without a label must default to zero.
        EXPECT_EQ(entry.defaultParams[i], 0.0L);
      }
    }
  }
}

TEST(FractalTypeTable, SampleRows) {
  const FractalTypeEntry& julia = FractalType(7);
  EXPECT_EQ(julia.name, "JULIA-POWER");
  EXPECT_EQ(julia.labels[0], "REAL      ");
  EXPECT_EQ(julia.labels[1], "IMAGINARY ");
  EXPECT_EQ(julia.labels[2], "POWER     ");
  EXPECT_EQ(julia.defaultParams[1], -0.043L);
  EXPECT_EQ(FractalType(11).bailout, 100.0L);
  EXPECT_EQ(FractalType(9).xMin, -2.5L);
  EXPECT_EQ(FractalType(16).labels[0], "ROOT      ");
  EXPECT_EQ(FractalType(18).defaultParams[0], 0.4L);
  EXPECT_EQ(FractalType(26).fnCount, 2);
  EXPECT_EQ(FractalType(25).name, "FN(Z*Z)");
}

TEST(FractalTypeTable, NumbersOutsideTheTableGiveTheFirstEntry) {
  for (const int type : {0, -1, kFractalTypeCount + 1, 999, 65535}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(IsValidFractalType(type));
    // Compares addresses: the fallback is the first entry itself, not a copy. 65535 is the largest
    // number the two-byte type field in a value file can hold.
    EXPECT_EQ(&FractalType(type), &FractalType(1));
  }
}

TEST(FractalTypeTable, LookupByNameIsExact) {
  EXPECT_EQ(FractalTypeByName("JULIA"), 5);
  // Types are numbered from 1, so 0 can mean that no name matched.
  EXPECT_EQ(FractalTypeByName("julia"), 0);
  EXPECT_EQ(FractalTypeByName("JULIA "), 0);
  EXPECT_EQ(FractalTypeByName(""), 0);
}

TEST(FunctionTable, CodesAndNames) {
  EXPECT_EQ(FunctionCodeByName("SIN"), 1);
  EXPECT_EQ(FunctionCodeByName("COS"), 0);
  EXPECT_EQ(FunctionCodeByName("FLIP"), 11);
  EXPECT_EQ(FunctionCodeByName("sin"), kIdentFunction) << "callers strip and upper-case first";
  EXPECT_EQ(FunctionNameOfCode(12), "SQRT");
  EXPECT_EQ(FunctionNameOfCode(200), "");
}

}  // namespace
}  // namespace engine

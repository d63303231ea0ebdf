#include "formula/CompiledFormulas.h"

#include <algorithm>

#include <cstring>
#include <stdexcept>

#include "formula/FormulaOperations.h"
#include "formula/FormulaWalk.h"
#include "formula/TokenTable.h"
#include "platform/RealFunctions.h"

namespace formula {

namespace {

namespace op = operation;

// The operation codes. A binary operation comes in three forms: both operands in registers,
// the second a constant (+ kSecondConstant) or the first a constant (+ kFirstConstant).
enum Code : std::uint8_t {
  kConstant,      // the graph's constants; the programs hold them in their operations
  kLoadConstant,  // a constant into a register, where an operation needs one there
  // The pixel's values: in the graph only; a program finds them in registers 0..5.
  kLoadX,
  kLoadY,
  kLoadRe,
  kLoadIm,
  kLoadIter,
  kLoadDistance,  // DIST, computed from the pixel's orbit value and derivative as it is loaded
  kAdd,
  kAddRC,
  kAddCR,
  kSubtract,
  kSubtractRC,
  kSubtractCR,
  kMultiply,
  kMultiplyRC,
  kMultiplyCR,
  kSlash,
  kSlashRC,
  kSlashCR,
  kDiv,
  kDivRC,
  kDivCR,
  kMod,
  kModRC,
  kModCR,
  kPower,
  kPowerRC,
  kPowerCR,
  kMultiplyAdd,  // first * constant + second: a product by a constant used once, and a sum
  kSin,
  kCos,
  kTan,
  kASin,
  kACos,
  kATan,
  kSinh,
  kCosh,
  kTanh,
  kASinh,
  kACosh,
  kATanh,
  kExp,
  kLn,
  kSqrt,
  kSquare,
  kAbs,
  kPos,
  kNeg,
  kSign,
  kTrunc,
  kFrac,
  kMapR,
  kMapG,
  kMapB,
  kRandom,
  kRandomC,
  kZMag,            // of the re and im registers
  kPotentialScale,  // of the pixel's count
  kPotential,       // of the zmag and scale registers
  kFill,            // of the zmag register
  kSmurf,           // of the re register
  kDecomposition,
  kRadius,
  kLookup,  // first: the table
  kSinCos,  // an operation only: target the sine of first, second its cosine
};

constexpr std::uint8_t kSecondConstant = 1;
constexpr std::uint8_t kFirstConstant = 2;

bool IsBinary(std::uint8_t c) noexcept {
  return c >= kAdd && c <= kPowerCR && (c - kAdd) % 3 == 0;
}

// How many operands a graph node's code takes.
int Arity(std::uint8_t c) noexcept {
  if (c <= kLoadDistance || c == kPotentialScale || c == kLookup) return 0;
  if (IsBinary(c) || c == kZMag || c == kPotential || c == kDecomposition || c == kRadius) {
    return 2;
  }
  return 1;
}

std::uint8_t BinaryCode(std::uint8_t tokenCode) noexcept {
  switch (tokenCode) {
    case code::kPlus:
      return kAdd;
    case code::kMinus:
      return kSubtract;
    case code::kTimes:
      return kMultiply;
    case code::kSlash:
      return kSlash;
    case code::kDiv:
      return kDiv;
    case code::kMod:
      return kMod;
    default:
      return kPower;
  }
}

// The function codes other than RND.
std::uint8_t FunctionCode(std::uint8_t tokenCode) noexcept {
  switch (tokenCode) {
    case code::kSin:
      return kSin;
    case code::kCos:
      return kCos;
    case code::kTan:
      return kTan;
    case code::kASin:
      return kASin;
    case code::kACos:
      return kACos;
    case code::kATan:
      return kATan;
    case code::kSinh:
      return kSinh;
    case code::kCosh:
      return kCosh;
    case code::kTanh:
      return kTanh;
    case code::kASinh:
      return kASinh;
    case code::kACosh:
      return kACosh;
    case code::kATanh:
      return kATanh;
    case code::kExp:
      return kExp;
    case code::kLn:
      return kLn;
    case code::kSqrt:
      return kSqrt;
    case code::kSqr:
      return kSquare;
    case code::kAbs:
      return kAbs;
    case code::kPos:
      return kPos;
    case code::kNeg:
      return kNeg;
    case code::kSgn:
      return kSign;
    case code::kTrunc:
      return kTrunc;
    case code::kFrac:
      return kFrac;
    case code::kMapR:
      return kMapR;
    case code::kMapG:
      return kMapG;
    default:
      return kMapB;
  }
}

// What a piece of the graph reads.
constexpr std::uint8_t kReadsCount = 1;
constexpr std::uint8_t kReadsPixel = 2;  // x, y or the orbit value
constexpr std::uint8_t kDraws = 4;       // RND

struct Node {
  std::uint8_t code = kConstant;
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  Extended value = 0.0L;  // a constant's
  std::uint8_t reads = 0;
};

bool SameBits(Extended a, Extended b) noexcept {
  return std::memcmp(&a, &b, platform::kExtendedBytes) == 0;
}

// A program's registers: the pixel's six values, and at most 3 new pieces per token (POT is
// ZMAG, the count's scale and the potential) in 60 slots of 3 formulas.
constexpr std::size_t kMostRegisters = 768;
constexpr std::size_t kFewRegisters = 32;

}  // namespace

// Builds the graph as the walk reads each formula, then lays it out as programs.
class CompiledFormulas::Builder {
 public:
  using Value = std::uint16_t;

  Builder(CompiledFormulas& out, const FormulaInputs& fixed) : out_(out), fixed_(fixed) {
    nodes_.reserve(256);
  }

  Value Number(Extended value) { return Constant(value); }
  Value Missing() { return Constant(0.0L); }

  Value Binary(std::uint8_t tokenCode, Value a, Value b) {
    const std::uint8_t c = BinaryCode(tokenCode);
    if (IsConstant(a) && IsConstant(b)) {
      return Constant(Fold(c + kSecondConstant, nodes_[a].value, nodes_[b].value));
    }
    return Make(c, a, b);
  }

  Value Function(std::uint8_t tokenCode, Value a) {
    if (tokenCode == code::kRnd) {
      // Every RND draws: never folded and never shared.
      return Add(Node{kRandom, a, 0, 0.0L, static_cast<std::uint8_t>(nodes_[a].reads | kDraws)});
    }
    const std::uint8_t c = FunctionCode(tokenCode);
    if (IsConstant(a)) return Constant(Fold(c, nodes_[a].value, 0.0L));
    return Make(c, a, 0);
  }

  Value Word(std::uint8_t tokenCode) {
    switch (tokenCode) {
      case code::kX:
        return Make(kLoadX, 0, 0, kReadsPixel);
      case code::kY:
        return Make(kLoadY, 0, 0, kReadsPixel);
      case code::kZReal:
        return Re();
      case code::kZImag:
        return Im();
      case code::kIter:
        return Count();
      case code::kZMag:
        return ZMag();
      case code::kReal:
        return Make(kAdd, Make(kAdd, Count(), Re()), Constant(7.0L));
      case code::kImag:
        return Make(kAdd, Make(kAdd, Count(), Im()), Constant(7.0L));
      case code::kSumm:
        return Make(kAdd, Make(kAdd, Count(), Im()), Re());
      case code::kMult:
        return Make(kAdd, Count(), Make(kSlash, Re(), Im()));
      case code::kMIter:
        return Constant(fixed_.maxIter);
      case code::kBail:
        return Constant(fixed_.bailout);
      case code::kE:
        return Constant(op::kE);
      case code::kPi:
        return Constant(op::kPi);
      case code::kPot:
        return Make(kPotential, ZMag(), Make(kPotentialScale, 0, 0, kReadsCount));
      case code::kFill:
        return Make(kFill, ZMag(), 0);
      case code::kSmurf:
        return Make(kSmurf, Re(), 0);
      case code::kDecom:
        return Make(kDecomposition, Re(), Im());
      case code::kDist:
        return Make(kLoadDistance, 0, 0, kReadsPixel);
      default:
        return Make(kRadius, Re(), Im());
    }
  }

  void Compile(const FormulaParser* const* formulas, int count, std::uint32_t tabledCounts) {
    std::array<Value, kMostFormulas> roots{};
    for (int i = 0; i < count; ++i) {
      FormulaWalk<Builder> walk(formulas[i]->tokens, *this);
      roots[static_cast<std::size_t>(i)] = walk.Expression();
    }
    out_.plain_ = Program{};
    Layout(roots, count, false, out_.plain_);
    out_.tabledCounts_ = 0;
    if (tabledCounts == 0 || tabledCounts > kMostTabledCounts) return;
    Program tabled;
    Layout(roots, count, true, tabled);
    if (tabledNodes_.empty()) return;
    FillTables(tabledCounts);
    out_.tabled_ = std::move(tabled);
    out_.tabledCounts_ = tabledCounts;
  }

 private:
  bool IsConstant(Value v) const noexcept { return nodes_[v].code == kConstant; }

  Value Add(const Node& node) {
    if (nodes_.size() >= 0xFFFF) throw std::length_error("formula graph");
    nodes_.push_back(node);
    return static_cast<Value>(nodes_.size() - 1);
  }

  Value Constant(Extended value) {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].code == kConstant && SameBits(nodes_[i].value, value)) {
        return static_cast<Value>(i);
      }
    }
    return Add(Node{kConstant, 0, 0, value, 0});
  }

  // The node computing c of the operands, shared with an equal one already built.
  Value Make(std::uint8_t c, Value a, Value b, std::uint8_t ownReads = 0) {
    const int arity = Arity(c);
    if (arity < 2) b = 0;
    if (arity < 1) a = 0;
    std::uint8_t reads = ownReads;
    if (arity >= 1) reads |= nodes_[a].reads;
    if (arity >= 2) reads |= nodes_[b].reads;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const Node& node = nodes_[i];
      if (node.code == c && node.first == a && node.second == b) return static_cast<Value>(i);
    }
    return Add(Node{c, a, b, 0.0L, reads});
  }

  Value Re() { return Make(kLoadRe, 0, 0, kReadsPixel); }
  Value Im() { return Make(kLoadIm, 0, 0, kReadsPixel); }
  Value Count() { return Make(kLoadIter, 0, 0, kReadsCount); }
  Value ZMag() { return Make(kZMag, Re(), Im()); }

  // The value of one operation on constants, computed by the very code the programs run.
  Extended Fold(std::uint8_t c, Extended a, Extended b) const noexcept {
    Operation operation;
    operation.code = c;
    operation.target = 1;
    operation.first = 0;
    operation.constant = b;
    Extended registers[2] = {a, 0.0L};
    const FormulaInputs none;
    Run(&operation, &operation + 1, none, out_.fixed_, nullptr, 0, registers);
    return registers[1];
  }

  // The operations of every formula's graph, the first formula's first; with `tabled`, the
  // pieces that read only the count come from the tables (collected in tabledNodes_).
  void Layout(const std::array<Value, kMostFormulas>& roots, int count, bool tabled,
              Program& program) {
    CountUses(roots, count);
    std::vector<int> registerOf(nodes_.size(), -1);
    for (int i = 0; i < count; ++i) {
      const std::size_t index = static_cast<std::size_t>(i);
      program.results[index] = Emit(roots[index], tabled, program, registerOf);
    }
  }

  // How many pieces of the formulas read each piece.
  void CountUses(const std::array<Value, kMostFormulas>& roots, int count) {
    uses_.assign(nodes_.size(), 0);
    std::vector<bool> seen(nodes_.size(), false);
    std::vector<Value> pending;
    for (int i = 0; i < count; ++i) {
      const Value root = roots[static_cast<std::size_t>(i)];
      ++uses_[root];
      pending.push_back(root);
    }
    while (!pending.empty()) {
      const Value id = pending.back();
      pending.pop_back();
      if (seen[id]) continue;
      seen[id] = true;
      const int arity = nodes_[id].code == kConstant ? 0 : Arity(nodes_[id].code);
      if (arity >= 1) {
        ++uses_[nodes_[id].first];
        pending.push_back(nodes_[id].first);
      }
      if (arity >= 2) {
        ++uses_[nodes_[id].second];
        pending.push_back(nodes_[id].second);
      }
    }
  }

  // A sum whose first side is a product by a constant that nothing else reads and that is not
  // laid out yet, and whose second side is not a constant: one operation computes both, the
  // product rounded as the two would round it.
  bool FusesProduct(const Node& sum, bool tabled, const std::vector<int>& registerOf) const {
    if (sum.code != kAdd || IsConstant(sum.second)) return false;
    const Node& product = nodes_[sum.first];
    return product.code == kMultiply && IsConstant(product.second) && !IsConstant(product.first) &&
           uses_[sum.first] == 1 && registerOf[sum.first] < 0 &&
           !(tabled && product.reads == kReadsCount);
  }

  Result Emit(Value id, bool tabled, Program& program, std::vector<int>& registerOf) {
    const Node node = nodes_[id];
    if (node.code == kConstant) return Result{true, 0, node.value};
    if (node.code >= kLoadX && node.code <= kLoadDistance) {
      const auto input = static_cast<std::uint16_t>(node.code - kLoadX);
      program.inputs = static_cast<std::uint8_t>(program.inputs | (1u << input));
      return Result{false, input, 0.0L};
    }
    if (registerOf[id] >= 0) return Result{false, static_cast<std::uint16_t>(registerOf[id]), 0.0L};
    Operation operation;
    if (tabled && node.reads == kReadsCount && node.code != kLoadIter) {
      std::size_t table = 0;
      while (table < tabledNodes_.size() && tabledNodes_[table] != id) ++table;
      if (table == tabledNodes_.size()) tabledNodes_.push_back(id);
      operation.code = kLookup;
      operation.first = static_cast<std::uint16_t>(table);
    } else if (FusesProduct(node, tabled, registerOf)) {
      // The operands in the order the two operations would take them.
      const Node& product = nodes_[node.first];
      const Result factor = Emit(product.first, tabled, program, registerOf);
      const Result addend = Emit(node.second, tabled, program, registerOf);
      operation.code = kMultiplyAdd;
      operation.first = InRegister(factor, program);
      operation.constant = nodes_[product.second].value;
      operation.second = InRegister(addend, program);
    } else {
      operation.code = node.code;
      const int arity = Arity(node.code);
      Result a;
      Result b;
      if (arity >= 1) a = Emit(node.first, tabled, program, registerOf);
      if (arity >= 2) b = Emit(node.second, tabled, program, registerOf);
      if (IsBinary(node.code) && a.constant && !b.constant) {
        operation.code = static_cast<std::uint8_t>(node.code + kFirstConstant);
        operation.constant = a.value;
        operation.second = b.reg;
      } else if (IsBinary(node.code) && b.constant) {
        operation.code = static_cast<std::uint8_t>(node.code + kSecondConstant);
        operation.first = InRegister(a, program);
        operation.constant = b.value;
      } else if (node.code == kRandom && a.constant) {
        operation.code = kRandomC;
        operation.constant = a.value;
      } else {
        if (arity >= 1) operation.first = InRegister(a, program);
        if (arity >= 2) operation.second = InRegister(b, program);
      }
    }
    operation.target = NewRegister(program);
    const int partner = operation.code == kSin || operation.code == kCos
                            ? SineCosinePartner(id, tabled, registerOf)
                            : -1;
    if (partner >= 0) {
      // The sine and the cosine of one operand, both read: one operation computes the two.
      const std::uint16_t other = NewRegister(program);
      const bool sine = operation.code == kSin;
      operation.second = sine ? other : operation.target;
      operation.target = sine ? operation.target : other;
      operation.code = kSinCos;
      registerOf[static_cast<std::size_t>(partner)] = other;
      program.operations.push_back(operation);
      registerOf[id] = sine ? operation.target : operation.second;
      return Result{false, static_cast<std::uint16_t>(registerOf[id]), 0.0L};
    }
    program.operations.push_back(operation);
    registerOf[id] = operation.target;
    return Result{false, operation.target, 0.0L};
  }

  // The COS of a SIN node's operand (or the SIN of a COS node's) that the formulas read and
  // that is not laid out yet, else -1.
  int SineCosinePartner(Value id, bool tabled, const std::vector<int>& registerOf) const {
    const Node& node = nodes_[id];
    const std::uint8_t wanted = node.code == kSin ? kCos : kSin;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const Node& other = nodes_[i];
      if (other.code == wanted && other.first == node.first && uses_[i] > 0 && registerOf[i] < 0 &&
          !(tabled && other.reads == kReadsCount)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  static std::uint16_t NewRegister(Program& program) {
    if (program.registers >= kMostRegisters) throw std::length_error("formula registers");
    return program.registers++;
  }

  // An operand the operation needs in a register (the graph folds constant operands, so this
  // loads a constant only for a graph built otherwise).
  static std::uint16_t InRegister(const Result& operand, Program& program) {
    if (!operand.constant) return operand.reg;
    Operation load;
    load.code = kLoadConstant;
    load.constant = operand.value;
    load.target = NewRegister(program);
    program.operations.push_back(load);
    return load.target;
  }

  // Each table's value for every count, by a program of the tabled pieces alone.
  void FillTables(std::uint32_t counts) {
    Program program;
    std::vector<int> registerOf(nodes_.size(), -1);
    std::vector<Result> results;
    for (const Value id : tabledNodes_) results.push_back(Emit(id, false, program, registerOf));
    out_.tables_.assign(results.size() * counts, 0.0L);
    std::vector<Extended> registers(program.registers);
    FormulaInputs pixel;
    for (std::uint32_t n = 0; n < counts; ++n) {
      pixel.iter = static_cast<std::uint16_t>(n);
      LoadInputs(program, pixel, registers.data());
      Run(program.operations.data(), program.operations.data() + program.operations.size(), pixel,
          out_.fixed_, nullptr, 0, registers.data());
      for (std::size_t t = 0; t < results.size(); ++t) {
        out_.tables_[t * counts + n] =
            results[t].constant ? results[t].value : registers[results[t].reg];
      }
    }
    out_.tableCount_ = results.size();
  }

  CompiledFormulas& out_;
  const FormulaInputs& fixed_;
  std::vector<Node> nodes_;
  std::vector<Value> tabledNodes_;
  std::vector<int> uses_;
};

CompiledFormulas::CompiledFormulas(const FormulaParser* const* formulas, int count,
                                   const FormulaInputs& fixed, std::uint32_t tabledCounts) {
  count_ = count < 0 ? 0 : count > kMostFormulas ? kMostFormulas : count;
  fixed_.bailout = fixed.bailout;
  fixed_.potentialMaxColor = fixed.potentialMaxColor;
  fixed_.potentialSlope = fixed.potentialSlope;
  fixed_.decompColors = fixed.decompColors;
  fixed_.hasPalette = fixed.palette != nullptr;
  if (fixed.palette != nullptr) fixed_.palette = *fixed.palette;
  Builder builder(*this, fixed);
  builder.Compile(formulas, count_, tabledCounts);
}

void CompiledFormulas::Run(const Operation* first, const Operation* last,
                           const FormulaInputs& pixel, const Fixed& fixed, const Extended* tables,
                           std::uint32_t tableCounts, Extended* r) noexcept {
  const graphics::Palette* palette = fixed.hasPalette ? &fixed.palette : nullptr;
  for (const Operation* o = first; o != last; ++o) {
    const Operation& p = *o;
    Extended& out = r[p.target];
    switch (p.code) {
      case kLoadConstant:
        out = p.constant;
        break;
      case kAdd:
        out = r[p.first] + r[p.second];
        break;
      case kAddRC:
        out = r[p.first] + p.constant;
        break;
      case kAddCR:
        out = p.constant + r[p.second];
        break;
      case kSubtract:
        out = r[p.first] - r[p.second];
        break;
      case kSubtractRC:
        out = r[p.first] - p.constant;
        break;
      case kSubtractCR:
        out = p.constant - r[p.second];
        break;
      case kMultiply:
        out = r[p.first] * r[p.second];
        break;
      case kMultiplyRC:
        out = r[p.first] * p.constant;
        break;
      case kMultiplyCR:
        out = p.constant * r[p.second];
        break;
      case kSlash:
        out = op::ProtectedDivide(r[p.first], r[p.second]);
        break;
      case kSlashRC:
        out = op::ProtectedDivide(r[p.first], p.constant);
        break;
      case kSlashCR:
        out = op::ProtectedDivide(p.constant, r[p.second]);
        break;
      case kDiv:
        out = op::IntegerDivide(r[p.first], r[p.second]);
        break;
      case kDivRC:
        out = op::IntegerDivide(r[p.first], p.constant);
        break;
      case kDivCR:
        out = op::IntegerDivide(p.constant, r[p.second]);
        break;
      case kMod:
        out = op::IntegerModulo(r[p.first], r[p.second]);
        break;
      case kModRC:
        out = op::IntegerModulo(r[p.first], p.constant);
        break;
      case kModCR:
        out = op::IntegerModulo(p.constant, r[p.second]);
        break;
      case kPower:
        out = op::Power(r[p.first], r[p.second]);
        break;
      case kPowerRC:
        out = op::Power(r[p.first], p.constant);
        break;
      case kPowerCR:
        out = op::Power(p.constant, r[p.second]);
        break;
      case kMultiplyAdd: {
        const Extended product = r[p.first] * p.constant;
        out = product + r[p.second];
        break;
      }
      case kSin:
        out = std::sin(r[p.first]);
        break;
      case kCos:
        out = std::cos(r[p.first]);
        break;
      case kSinCos:
        platform::RealSinCos(r[p.first], out, r[p.second]);
        break;
      case kTan:
        out = platform::RealTan(r[p.first]);
        break;
      case kASin:
        out = platform::RealArcSin(r[p.first]);
        break;
      case kACos:
        out = platform::RealArcCos(r[p.first]);
        break;
      case kATan:
        out = std::atan(r[p.first]);
        break;
      case kSinh:
        out = platform::RealSinh(r[p.first]);
        break;
      case kCosh:
        out = platform::RealCosh(r[p.first]);
        break;
      case kTanh:
        out = platform::RealTanh(r[p.first]);
        break;
      case kASinh:
        out = platform::RealArSinh(r[p.first]);
        break;
      case kACosh:
        out = platform::RealArCosh(r[p.first]);
        break;
      case kATanh:
        out = platform::RealArTanh(r[p.first]);
        break;
      case kExp:
        out = std::exp(r[p.first]);
        break;
      case kLn:
        out = op::Ln(r[p.first]);
        break;
      case kSqrt:
        out = op::Sqrt(r[p.first]);
        break;
      case kSquare:
        out = op::Square(r[p.first]);
        break;
      case kAbs:
        out = std::fabs(r[p.first]);
        break;
      case kPos:
        out = platform::RealAbs(r[p.first]);
        break;
      case kNeg:
        out = platform::RealNegAbs(r[p.first]);
        break;
      case kSign:
        out = op::Sign(r[p.first]);
        break;
      case kTrunc:
        out = std::trunc(r[p.first]);
        break;
      case kFrac:
        out = op::Frac(r[p.first]);
        break;
      case kMapR:
        out = op::MapLevel(palette, 0, r[p.first]);
        break;
      case kMapG:
        out = op::MapLevel(palette, 1, r[p.first]);
        break;
      case kMapB:
        out = op::MapLevel(palette, 2, r[p.first]);
        break;
      case kRandom:
        out = op::RandomTimes(r[p.first], pixel.random);
        break;
      case kRandomC:
        out = op::RandomTimes(p.constant, pixel.random);
        break;
      case kZMag:
        out = op::ZMag(r[p.first], r[p.second]);
        break;
      case kPotentialScale:
        out = op::PotentialScale(pixel.iter);
        break;
      case kPotential:
        out = op::Potential(r[p.first], r[p.second], fixed.potentialMaxColor, fixed.potentialSlope);
        break;
      case kFill:
        out = op::Fill(r[p.first]);
        break;
      case kSmurf:
        out = op::Smurf(r[p.first], fixed.bailout);
        break;
      case kDecomposition:
        out = op::Decomposition(r[p.first], r[p.second], fixed.decompColors);
        break;
      case kRadius:
        out = op::Radius(r[p.first], r[p.second]);
        break;
      case kLookup:
        out = tables[static_cast<std::size_t>(p.first) * tableCounts + pixel.iter];
        break;
      default:
        out = 0.0L;
        break;
    }
  }
}

// Out of line, so that the loads of the other values stay inline where DIST is not read.
[[gnu::noinline]] Extended CompiledFormulas::DistanceOf(const FormulaInputs& pixel) noexcept {
  return op::Distance(pixel.zRe, pixel.zIm, pixel.dzRe, pixel.dzIm);
}

void CompiledFormulas::LoadInputs(const Program& program, const FormulaInputs& pixel,
                                  Extended* registers) noexcept {
  const std::uint8_t inputs = program.inputs;
  if ((inputs & 1u) != 0) registers[0] = pixel.x;
  if ((inputs & 2u) != 0) registers[1] = pixel.y;
  if ((inputs & 4u) != 0) registers[2] = pixel.zRe;
  if ((inputs & 8u) != 0) registers[3] = pixel.zIm;
  if ((inputs & 16u) != 0) registers[4] = pixel.iter;
  if ((inputs & kDistanceInput) != 0) registers[5] = DistanceOf(pixel);
}

void CompiledFormulas::Evaluate(const FormulaInputs& pixel, Extended* values) const noexcept {
  const bool fromTables = pixel.iter < tabledCounts_;
  const Program& program = fromTables ? tabled_ : plain_;
  const Operation* first = program.operations.data();
  const Operation* last = first + program.operations.size();
  const auto finish = [&](const Extended* registers) {
    for (int i = 0; i < count_; ++i) {
      const Result& result = program.results[static_cast<std::size_t>(i)];
      values[i] = result.constant ? result.value : registers[result.reg];
    }
  };
  // Most programs need few registers; the large file is only touched by the long ones.
  if (program.registers <= kFewRegisters) {
    Extended registers[kFewRegisters];
    LoadInputs(program, pixel, registers);
    Run(first, last, pixel, fixed_, tables_.data(), tabledCounts_, registers);
    finish(registers);
  } else {
    Extended registers[kMostRegisters];
    LoadInputs(program, pixel, registers);
    Run(first, last, pixel, fixed_, tables_.data(), tabledCounts_, registers);
    finish(registers);
  }
}

bool CompiledFormulas::ReadsOnlyTheCount() const noexcept {
  constexpr std::uint8_t kCountInput = 16;  // the bit of register 4
  if ((plain_.inputs & ~kCountInput) != 0) return false;
  return std::none_of(plain_.operations.begin(), plain_.operations.end(),
                      [](const Operation& operation) {
                        return operation.code == kRandom || operation.code == kRandomC;
                      });
}

std::size_t CompiledFormulas::Operations(std::uint32_t iter) const noexcept {
  return (iter < tabledCounts_ ? tabled_ : plain_).operations.size();
}

}  // namespace formula
